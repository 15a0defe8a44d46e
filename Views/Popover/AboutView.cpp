/*
 * Shows the program's identity and one status line in the popover. The constructor lays out a
 * fixed column, then connects the view to every model change so that refresh() rebuilds the status
 * line from the model. refresh() goes through the static status(), which reads no model and can be
 * called on its own. showEvent and hideEvent limit a LevelHold to the time the page is visible.
 */
#include "Views/Popover/AboutView.h"

#include "Platform/Appearance/SymbolCatalog.h"
#include "Platform/Locale/TextFromUtf8.h"
#include "Stores/TavirelModel.h"
#include "Views/Kit/ZeriLabel.h"
#include "Views/Kit/ZeriText.h"
#include "Views/Kit/ZeriTextStyle.h"
#include "Views/Popover/NowCardModel.h"
#include "Views/Popover/ObserveEveryChange.h"
#include "Views/Popover/PopoverDivider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tavirel {

AboutView::Status AboutView::status(bool isEnabled, ControlTarget target, std::optional<int> volumePercent,
    int brightnessPercent, bool isMuted)
{
    const bool volume = target == ControlTarget::volume;
    // With the volume target and no output, the line is the level card's text alone. Otherwise it
    // is the target's title, the level and a percent sign: volume 35 and muted gives "Volume 35%
    // (muted)", while brightness 60 gives the title followed by " 60%", and the mute flag is then
    // ignored.
    const QString levelText = volume && !volumePercent ? NowCardModel::noSoundOutputText
        : textFromUtf8(title(target)) + QLatin1Char(' ') + QString::number(volume ? *volumePercent : brightnessPercent)
            + QLatin1Char('%') + (volume && isMuted ? QStringLiteral(" (muted)") : QString());
    return { isEnabled ? QStringLiteral("Enabled") : QStringLiteral("Disabled"),
        isEnabled ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("pause.circle"), levelText };
}

AboutView::AboutView(TavirelModel& model, const QString& marketingVersion, QWidget* parent)
    : QWidget(parent)
    , model_(model)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(18);

    auto* icon = new QLabel(this);
    // The pixmap is requested at 82 by 82, and the label is fixed to that size with scaled
    // contents, so the icon fills exactly that square.
    icon->setPixmap(SymbolCatalog::applicationIcon().pixmap(82, 82));
    icon->setFixedSize(82, 82);
    icon->setScaledContents(true);
    icon->setAccessibleName(QStringLiteral("Tavirel"));
    column->addWidget(icon, 0, Qt::AlignHCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    auto* name = new ZeriText(QStringLiteral("Tavirel"), zeriFont(ZeriTextStyle::title2, QFont::DemiBold));
    texts->addWidget(name, 0, Qt::AlignHCenter);
    version_ = new ZeriText(versionText(marketingVersion), zeriFont(ZeriTextStyle::caption), ZeriColor::tertiary());
    texts->addWidget(version_, 0, Qt::AlignHCenter);
    auto* line = new ZeriText(tagline, zeriFont(ZeriTextStyle::body), ZeriColor::secondary());
    line->setAlignment(Qt::AlignHCenter);
    line->setWrapping(true);
    texts->addWidget(line);
    column->addLayout(texts);

    column->addWidget(new PopoverDivider(Qt::Horizontal, this));

    auto* statusRow = new QHBoxLayout;
    state_ = new ZeriLabel(QString(), QString(), zeriFont(ZeriTextStyle::body), this);
    statusRow->addWidget(state_);
    statusRow->addStretch(1);
    level_ = new ZeriText(QString(), zeriFont(ZeriTextStyle::body), ZeriColor::secondary(), this);
    statusRow->addWidget(level_);
    column->addLayout(statusRow);
    column->addStretch(1);

    // Connected before the first refresh, which fills the labels that were created empty above.
    observeEveryChange(model_, *this);
    refresh();
}

void AboutView::refresh()
{
    const Status s = status(model_.isEnabled(), model_.controlTarget(),
        model_.soundOutputAvailable() ? std::optional<int>(model_.volumePercent()) : std::nullopt, model_.brightnessPercent(),
        model_.isMuted());
    state_->setSymbol(s.symbol);
    state_->setText(s.title);
    level_->setText(s.levelText);
}

void AboutView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Levels read at this moment, not the last ones the model heard of, and followed while the page
    // shows: taking the hold reads both again.
    if (!levelHold_)
        levelHold_ = std::make_unique<TavirelModel::LevelHold>(model_);
}

void AboutView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Dropping the hold stops the following of outside level changes until the next show.
    levelHold_.reset();
}

} // namespace tavirel
