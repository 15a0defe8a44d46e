/*
 * Builds the tour's last page and keeps it in step with the model. The constructor lays out a hero
 * picture, the title, three summary rows, the start-at-login switch with its error label, the Back
 * and finish buttons and a footnote, then connects seven model signals to refresh(). refresh()
 * recomputes the rows through the static summary() and copies every text, the switch state and the
 * error from the model, so the page holds no settings of its own. Its only write to the model is
 * the switch's edit of launch-at-login.
 */
#include "Views/Onboarding/CompleteOnboardingStep.h"

#include "Stores/TavirelModel.h"
#include "Views/Kit/GlassSurfaceLook.h"
#include "Views/Kit/ZeriLabel.h"
#include "Views/Kit/ZeriSwitch.h"
#include "Views/Kit/ZeriTextStyle.h"
#include "Views/Onboarding/OnboardingButton.h"
#include "Views/Onboarding/OnboardingControlSurface.h"
#include "Views/Onboarding/OnboardingDivider.h"
#include "Views/Onboarding/OnboardingHeroImage.h"
#include "Views/Onboarding/OnboardingLabel.h"
#include "Views/Onboarding/OnboardingPageTitle.h"
#include "Views/Onboarding/OnboardingPalette.h"
#include "Views/Onboarding/OnboardingPlainButton.h"
#include "Views/Onboarding/OnboardingStage.h"
#include "Platform/Locale/TextFromUtf8.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QPainter>

namespace tavirel {

namespace {

constexpr int summaryWidth = 700;
constexpr int summaryRowHeight = 43;
constexpr QSize switchBox(730, 46);

// The faint rounded box around the start-at-login switch.
class SwitchBox final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts the 1-pixel outline on pixel centres inside the widget, rather
        // than half clipped at the edges. The fill and the outline share the same path with radius
        // 12.
        const QPainterPath path = zeriContinuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12);
        painter.fillPath(path, OnboardingPalette::white(0.045));
        painter.setPen(QPen(OnboardingPalette::white(0.10), 1));
        painter.drawPath(path);
    }
};

} // namespace

std::array<CompleteOnboardingStep::SummaryRow, 3> CompleteOnboardingStep::summary(ControlTarget controlTarget,
                                                                                  ModifierKey modifierKey,
                                                                                  ControlTarget modifierTarget,
                                                                                  ThreeFingerActivation activation,
                                                                                  ThreeFingerAction action)
{
    // The rows come in a fixed order: two-finger rotate, modifier plus rotate, then the
    // three-finger gesture. refresh() fills row widget i from entry i. The second label joins the
    // key's display label with " + rotate", so a key shown as X reads "X + rotate".
    return { {
        { QStringLiteral("Two-finger rotate"), textFromUtf8(tavirel::title(controlTarget)),
            textFromUtf8(systemImageName(controlTarget)) },
        { QString::fromStdString(displayLabel(modifierKey)) + QStringLiteral(" + rotate"),
            textFromUtf8(tavirel::title(modifierTarget)), textFromUtf8(systemImageName(modifierTarget)) },
        { textFromUtf8(gestureDescription(activation)), textFromUtf8(tavirel::title(action)),
            textFromUtf8(systemImageName(action)) },
    } };
}

CompleteOnboardingStep::CompleteOnboardingStep(TavirelModel& model, std::function<void()> onBack,
                                               std::function<void()> onFinish, const OnboardingPictures& pictures,
                                               bool hasTray, QWidget* parent)
    : OnboardingPage(parent), model_(model)
{
    // hero_ keeps the hero image; the stage is handed only the raw pointer as a layer.
    hero_ = std::make_unique<OnboardingHeroImage>(QStringLiteral("complete-hero"), 560, 230, pictures);
    auto* stage = new OnboardingStage(hero_->boxSize());
    stage->addLayer(hero_.get());

    title_ = new OnboardingPageTitle(QString::fromLatin1(eyebrow), QString::fromUtf8(title),
                                     QString::fromLatin1(hasTray ? detail : noTrayDetail));

    auto* rows = new QWidget;
    rows->setFixedWidth(summaryWidth);
    auto* rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(0);
    // Three rows, with a divider before every row but the first, so two dividers in all. The
    // symbol, label and value widgets are appended in row order, which refresh() indexes 0 to 2.
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            rowsLayout->addWidget(new OnboardingDivider(0.45));
        auto* row = new QWidget;
        row->setFixedHeight(summaryRowHeight);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(12);
        // The widgets start with empty text; the refresh() at the end of the constructor fills
        // them.
        auto* symbol = new ZeriLabel(QString(), QString(), zeriFont(ZeriTextStyle::body));
        symbol->setColor(ZeriColor::accent());
        symbol->setPalette(OnboardingPalette::palette());
        symbol->setFixedWidth(24);
        auto* label = new OnboardingLabel(QString(), zeriSystemFont(15, QFont::Medium), OnboardingPalette::primary());
        auto* value = new OnboardingLabel(QString(), zeriFont(ZeriTextStyle::body), OnboardingPalette::secondary(),
                                          Qt::AlignRight | Qt::AlignVCenter);
        rowLayout->addWidget(symbol);
        rowLayout->addWidget(label);
        rowLayout->addStretch(1);
        rowLayout->addWidget(value);
        rowsLayout->addWidget(row);
        symbols_ << symbol;
        labels_ << label;
        values_ << value;
    }
    auto* summarySurface = new OnboardingControlSurface(rows);

    auto* box = new SwitchBox;
    box->setFixedSize(switchBox);
    auto* boxLayout = new QHBoxLayout(box);
    boxLayout->setContentsMargins(16, 0, 16, 0);
    boxLayout->addWidget(new OnboardingLabel(QString::fromLatin1(switchTitle), zeriSystemFont(15, QFont::Medium),
                                             OnboardingPalette::primary()));
    boxLayout->addStretch(1);
    switch_ = new ZeriSwitch(ZeriControlSize::regular);
    switch_->setAccessibleName(QString::fromLatin1(switchTitle));
    // Set here and again by every refresh(), so after any launch-at-login signal the switch shows
    // the model's value rather than just the click. A refused change then shows the model's error
    // text below.
    switch_->setOn(model.launchAtLogin());
    connect(switch_, &ZeriSwitch::edited, this, [this](bool on) { model_.setLaunchAtLogin(on); });
    boxLayout->addWidget(switch_);

    // The refusal names a path and the command that mends it: as long as it takes, wrapped within the
    // switch's box, never past the canvas, and selectable so that the command need not be typed again.
    error_ = new OnboardingLabel(QString(), zeriFont(ZeriTextStyle::caption), OnboardingPalette::color(ZeriColor::orange()),
                                 Qt::AlignCenter, true);
    error_->setWrapWidth(switchBox.width());
    error_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    back_ = new OnboardingPlainButton(QStringLiteral("Back"), zeriFont(ZeriTextStyle::body), OnboardingPalette::blue());
    // Both buttons check their callback, so a null one makes the click do nothing.
    connect(back_, &QAbstractButton::clicked, this, [onBack] {
        if (onBack)
            onBack();
    });
    finish_ = new OnboardingButton(QStringLiteral("Start Using Tavirel"), OnboardingButtonStyle::primary);
    finish_->setDefaultAction(true);
    connect(finish_, &QAbstractButton::clicked, this, [onFinish] {
        if (onFinish)
            onFinish();
    });
    // hasTray chooses both the detail and the footnote, so a desktop without a tray gets the
    // background wording in both places.
    footnote_ = new OnboardingLabel(QString::fromLatin1(hasTray ? footnote : noTrayFootnote),
                                    zeriFont(ZeriTextStyle::caption), OnboardingPalette::secondary(), Qt::AlignCenter);
    // The widgets stack top to bottom in this order with spacing 8; Back and finish share one
    // centred row with spacing 18.
    layOutColumn(8, { stage, title_, summarySurface, box, error_, centredRow(18, { back_, finish_ }), footnote_ });

    // Each of these signals runs the whole refresh(), which rewrites all three rows, the switch
    // and the error label, whatever changed.
    connect(&model, &TavirelModel::controlTargetChanged, this, &CompleteOnboardingStep::refresh);
    connect(&model, &TavirelModel::modifierTargetChanged, this, &CompleteOnboardingStep::refresh);
    connect(&model, &TavirelModel::modifierKeyChanged, this, &CompleteOnboardingStep::refresh);
    connect(&model, &TavirelModel::threeFingerActivationChanged, this, &CompleteOnboardingStep::refresh);
    connect(&model, &TavirelModel::threeFingerActionChanged, this, &CompleteOnboardingStep::refresh);
    connect(&model, &TavirelModel::launchAtLoginChanged, this, &CompleteOnboardingStep::refresh);
    connect(&model, &TavirelModel::launchAtLoginErrorChanged, this, &CompleteOnboardingStep::refresh);
    refresh();
}

CompleteOnboardingStep::~CompleteOnboardingStep() = default;

std::array<CompleteOnboardingStep::SummaryRow, 3> CompleteOnboardingStep::shownSummary() const
{
    return summary(model_.controlTarget(), model_.modifierKey(), model_.modifierTarget(), model_.threeFingerActivation(),
                   model_.threeFingerAction());
}

void CompleteOnboardingStep::refresh()
{
    const auto rows = shownSummary();
    for (int i = 0; i < 3; ++i) {
        const SummaryRow& row = rows[static_cast<size_t>(i)];
        symbols_[i]->setSymbol(row.systemImage);
        labels_[i]->setText(row.label);
        values_[i]->setText(row.value);
    }
    switch_->setOn(model_.launchAtLogin());
    const std::optional<QString>& error = model_.launchAtLoginError();
    // The label shows whenever the model holds an error and hides otherwise; when it is hidden,
    // its text is cleared to empty.
    error_->setText(error.value_or(QString()));
    error_->setVisible(error.has_value());
}

} // namespace tavirel
