#include "Views/Popover/NowCardView.h"

#include "Stores/TavirelModel.h"
#include "Views/Kit/ZeriGlassButton.h"
#include "Views/Kit/ZeriSlider.h"
#include "Views/Kit/ZeriSwitch.h"
#include "Views/Kit/ZeriTextStyle.h"
#include "Views/Popover/NowCardModel.h"
#include "Views/Kit/ZeriText.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace tavirel {

NowCardView::NowCardView(TavirelModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , heading_(new ZeriText({ }, zeriFont(ZeriTextStyle::headline)))
    , level_(new ZeriText({ }, zeriFont(ZeriTextStyle::title3, QFont::DemiBold)))
    , slider_(new ZeriSlider(0, 100, 1))
    , mute_(new ZeriGlassButton)
    , overlaySwitch_(new ZeriSwitch(ZeriControlSize::small))
    , sliderOpacity_(1.0, [self = QPointer<NowCardView>(this)] {
        if (self)
            self->slider_->setOpacity(self->sliderOpacity_.value());
    })
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0); // the main page's frame around the rows insets them
    column->setSpacing(10);

    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(heading_, 0, Qt::AlignBaseline);
    titleRow->addStretch(1);
    titleRow->addWidget(level_, 0, Qt::AlignBaseline);
    column->addLayout(titleRow);

    slider_->setFixedHeight(NowCardModel::sliderHeight);
    slider_->installEventFilter(this);
    column->addWidget(slider_);
    // The slider shows the model's level, not its own: after a write the model's re-read (or, when
    // the write failed, its unchanged level) is what stays on screen.
    connect(slider_, &ZeriSlider::valueEdited, this, [this](double value) {
        setCurrentPercent(NowCardModel::percentForSliderValue(value), !slider_->isDragging());
        refresh();
    });

    mute_->setControlSize(ZeriControlSize::small);
    connect(mute_, &QAbstractButton::clicked, this, [this] { model_.toggleMute(); });
    auto* overlayLabel = new ZeriText(QStringLiteral("Overlay"), zeriFont(ZeriTextStyle::subheadline), ZeriColor::secondary());
    // The switch's title is not shown; it names the switch for assistive technology.
    overlaySwitch_->setAccessibleName(QStringLiteral("Show floating overlay"));
    connect(overlaySwitch_, &ZeriSwitch::edited, this, [this](bool on) { model_.setShowOverlay(on); });
    auto* controls = new QHBoxLayout;
    controls->addWidget(mute_, 0, Qt::AlignVCenter);
    controls->addStretch(1);
    controls->addWidget(overlayLabel, 0, Qt::AlignVCenter);
    controls->addWidget(overlaySwitch_, 0, Qt::AlignVCenter);
    column->addLayout(controls);

    for (auto signal : { &TavirelModel::volumePercentChanged, &TavirelModel::brightnessPercentChanged })
        connect(&model_, signal, this, &NowCardView::refresh);
    connect(&model_, &TavirelModel::isMutedChanged, this, &NowCardView::refresh);
    connect(&model_, &TavirelModel::soundOutputAvailableChanged, this, &NowCardView::refresh);
    connect(&model_, &TavirelModel::showOverlayChanged, this, &NowCardView::refresh);
    connect(&model_, &TavirelModel::controlTargetChanged, this, &NowCardView::refresh);

    refresh();
}

int NowCardView::currentPercent() const
{
    return NowCardModel::currentPercent(model_.controlTarget(), model_.volumePercent(), model_.brightnessPercent());
}

void NowCardView::setCurrentPercent(int percent, bool stepped)
{
    switch (NowCardModel::levelCommand(model_.controlTarget())) {
    case NowCardLevelCommand::setVolume:
        model_.setVolumePercent(percent);
        break;
    case NowCardLevelCommand::setBrightness:
        if (stepped)
            model_.stepBrightnessPercent(percent);
        else
            model_.setBrightnessPercent(percent);
        break;
    case NowCardLevelCommand::none:
        break;
    }
}

void NowCardView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!levelHold_)
        levelHold_ = std::make_unique<TavirelModel::LevelHold>(model_);
}

void NowCardView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    levelHold_.reset();
}

// A key steps from the value the slider shows: that value is read again first, so that a change made
// elsewhere since the last poll is not stepped back over.
bool NowCardView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == slider_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (ZeriSliderModel::valueForKey(key->key(), slider_->value(), slider_->lower(), slider_->upper(), slider_->step()))
            rereadShownLevel();
    }
    return QWidget::eventFilter(watched, event);
}

void NowCardView::rereadShownLevel()
{
    switch (NowCardModel::levelCommand(model_.controlTarget())) {
    case NowCardLevelCommand::setVolume:
        model_.refreshVolume();
        break;
    case NowCardLevelCommand::setBrightness:
        model_.refreshBrightness();
        break;
    case NowCardLevelCommand::none:
        break;
    }
}

void NowCardView::refresh()
{
    const ControlTarget target = model_.controlTarget();
    const int percent = currentPercent();
    heading_->setText(NowCardModel::heading(target));
    level_->setText(NowCardModel::levelText(target, percent, model_.soundOutputAvailable()));
    slider_->setValue(percent);
    // Without a sound server there is no level to set: the controls rest instead of springing back.
    const bool enabled = NowCardModel::levelControlsEnabled(target, model_.soundOutputAvailable());
    slider_->setEnabled(enabled);
    mute_->setEnabled(enabled);

    // Changes caused by the mute state ease in and out over 0.16 s; a new target shows at once.
    const double opacity = NowCardModel::sliderOpacity(target, model_.isMuted());
    if (shownTarget_ == target)
        sliderOpacity_.animateTo(opacity, ZeriTransition::easeInOut(NowCardModel::opacityTransitionSeconds));
    else
        sliderOpacity_.jumpTo(opacity);
    shownTarget_ = target;
    slider_->setOpacity(sliderOpacity_.value());

    const std::optional<NowCardMuteButton> mute = NowCardModel::muteButton(target, model_.isMuted());
    mute_->setVisible(mute.has_value());
    if (mute) {
        mute_->setText(mute->title);
        mute_->setSymbol(mute->systemImage);
    }
    overlaySwitch_->setOn(model_.showOverlay());
}

} // namespace tavirel
