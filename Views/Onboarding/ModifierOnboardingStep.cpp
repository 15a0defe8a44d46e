/*
 * Builds the modifier practice page and keeps it in step with the model. The static content
 * function turns a key, a target, the two percentages and the completion flag into the detail, the
 * status, the symbol name and the percentage shown. shownContent feeds it the model's current
 * values. The constructor stacks the hero, dial, beam and keycap on a stage and builds two pickers
 * whose writes go only to the model. It then connects each model change that touches the page to
 * refresh. refresh pushes the new content into the title, dial, keycap and both pickers and then
 * updates the footer, so the pickers always end up showing the model's value.
 */
#include "Views/Onboarding/ModifierOnboardingStep.h"

#include "Core/OnboardingControlChoicePolicy.h"
#include "Stores/TavirelModel.h"
#include "Views/Kit/ZeriGlassSegmentedPicker.h"
#include "Views/Kit/ZeriTextStyle.h"
#include "Views/Onboarding/ModifierConnectionBeam.h"
#include "Views/Onboarding/ModifierKeycap.h"
#include "Views/Onboarding/OnboardingControlSurface.h"
#include "Views/Onboarding/OnboardingDivider.h"
#include "Views/Onboarding/OnboardingHeroImage.h"
#include "Views/Onboarding/OnboardingLabel.h"
#include "Views/Onboarding/OnboardingNavigation.h"
#include "Views/Onboarding/OnboardingPageTitle.h"
#include "Views/Onboarding/OnboardingPlainButton.h"
#include "Views/Onboarding/OnboardingSuccessLabel.h"
#include "Views/Onboarding/OnboardingPalette.h"
#include "Views/Onboarding/OnboardingStage.h"
#include "Platform/Locale/TextFromUtf8.h"
#include "Views/Onboarding/OnboardingTiltedDialHUD.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tavirel {

namespace {

// The platform's default spacing between the items of a row.
constexpr int defaultSpacing = 8;

// Both row titles use this font, so the two rows look alike.
QFont rowTitleFont()
{
    return zeriFont(ZeriTextStyle::body, QFont::DemiBold);
}

} // namespace

// For a key titled K with the volume target, before completion, the detail is "Hold K, then rotate
// to control " followed by the lowercased target title and a full stop, and the status is "Hold K,
// then rotate". Once complete, the status becomes "K + rotate recognized". Any target other than
// volume takes brightnessPercent.
ModifierOnboardingStep::Content ModifierOnboardingStep::content(ModifierKey key, ControlTarget modifierTarget,
                                                                int volumePercent, int brightnessPercent, bool complete)
{
    const QString keyTitle = textFromUtf8(tavirel::title(key));
    return {
        QStringLiteral("Hold ") + keyTitle + QStringLiteral(", then rotate to control ")
            + textFromUtf8(tavirel::title(modifierTarget)).toLower() + QLatin1Char('.'),
        complete ? keyTitle + QStringLiteral(" + rotate recognized") : QStringLiteral("Hold ") + keyTitle + QStringLiteral(", then rotate"),
        textFromUtf8(systemImageName(modifierTarget)),
        modifierTarget == ControlTarget::volume ? volumePercent : brightnessPercent,
    };
}

ModifierOnboardingStep::ModifierOnboardingStep(TavirelModel& model, bool complete, std::function<void()> onBack,
                                               std::function<void()> onContinue, std::function<void()> onSkipPractice,
                                               const OnboardingPictures& pictures, QWidget* parent)
    : OnboardingPracticePage(model, complete, std::move(onBack), std::move(onContinue), std::move(onSkipPractice), parent)
{
    // The content is computed once here to seed the dial and the title; refresh recomputes it at
    // the end of the constructor.
    const Content shown = shownContent();
    hero_ = std::make_unique<OnboardingHeroImage>(QStringLiteral("volume-hero-clean"), 790, 354, pictures);
    dial_ = std::make_unique<OnboardingTiltedDialHUD>(shown.systemImage, shown.percentage);
    beam_ = std::make_unique<ModifierConnectionBeam>();
    keycap_ = std::make_unique<ModifierKeycap>(model.modifierKey());
    auto* stage = new OnboardingStage(hero_->boxSize());
    stage->addLayer(hero_.get());
    // The offsets place the dial, the beam and the keycap left to right at almost the same height,
    // with the beam bridging the other two; only the dial's layer is passed to cacheLayer.
    stage->cacheLayer(stage->addLayer(dial_.get(), QPointF(0, -20)));
    stage->addLayer(beam_.get(), QPointF(205, -18));
    stage->addLayer(keycap_.get(), QPointF(290, -12));

    title_ = new OnboardingPageTitle(QString::fromLatin1(eyebrow), QString::fromLatin1(title), shown.detail);

    auto* rows = new QWidget;
    rows->setFixedWidth(700);
    auto* rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(10);

    auto* keyRow = new QHBoxLayout;
    keyRow->setSpacing(defaultSpacing);
    auto* keyTitle = new OnboardingLabel(QStringLiteral("Modifier key"), rowTitleFont(), OnboardingPalette::primary());
    keyTitle->setFixedWidth(120);
    keyRow->addWidget(keyTitle);
    std::vector<ZeriGlassSegmentedPicker::Segment> keys;
    // There is one segment for each ModifierKey case, and its id is the enum's integer value, so
    // the value the picker writes casts straight back to the key.
    for (ModifierKey key : allCases<ModifierKey>())
        keys.push_back({ static_cast<int>(key), QString::fromStdString(displayLabel(key)), std::nullopt });
    keyPicker_ = new ZeriGlassSegmentedPicker(static_cast<int>(model.modifierKey()), std::move(keys));
    keyPicker_->setAccessibleName(QStringLiteral("Modifier key"));
    // Only the model is written here; the picker's shown selection is set from the model in
    // refresh.
    connect(keyPicker_, &ZeriGlassSegmentedPicker::selectionWritten, this, [this](const QVariant& value) {
        model_.setModifierKey(static_cast<ModifierKey>(value.toInt()));
    });
    keyRow->addWidget(keyPicker_, 1);
    rowsLayout->addLayout(keyRow);
    rowsLayout->addWidget(new OnboardingDivider(0.5));

    auto* targetRow = new QHBoxLayout;
    targetRow->setSpacing(defaultSpacing);
    auto* targetTexts = new QWidget;
    targetTexts->setFixedWidth(170);
    auto* targetTextsLayout = new QVBoxLayout(targetTexts);
    targetTextsLayout->setContentsMargins(0, 0, 0, 0);
    targetTextsLayout->setSpacing(2);
    targetTextsLayout->addWidget(new OnboardingLabel(QStringLiteral("Second control"), rowTitleFont(), OnboardingPalette::primary()));
    targetTextsLayout->addWidget(new OnboardingLabel(QStringLiteral("Change anytime in Settings"),
                                                     zeriFont(ZeriTextStyle::caption), OnboardingPalette::secondary()));
    targetRow->addWidget(targetTexts);
    std::vector<ZeriGlassSegmentedPicker::Segment> targets;
    // Only the targets the tour offers become segments, and each one carries its symbol name.
    for (ControlTarget target : OnboardingControlChoicePolicy::availableTargets)
        targets.push_back({ static_cast<int>(target), textFromUtf8(tavirel::title(target)), textFromUtf8(systemImageName(target)) });
    targetPicker_ = new ZeriGlassSegmentedPicker(static_cast<int>(model.modifierTarget()), std::move(targets));
    targetPicker_->setAccessibleName(QStringLiteral("Second control"));
    connect(targetPicker_, &ZeriGlassSegmentedPicker::selectionWritten, this, [this](const QVariant& value) {
        model_.setModifierTarget(static_cast<ControlTarget>(value.toInt()));
    });
    targetRow->addWidget(targetPicker_, 1);
    rowsLayout->addLayout(targetRow);
    auto* surface = new OnboardingControlSurface(rows);

    // status_, navigation_ and skip_ belong to the base page, which has already built them at this
    // point.
    layOutColumn(11, { stage, title_, surface, centredRow(18, { status_, navigation_ }), skip_ });

    connect(&model, &TavirelModel::modifierKeyChanged, this, &ModifierOnboardingStep::refresh);
    connect(&model, &TavirelModel::modifierTargetChanged, this, &ModifierOnboardingStep::refresh);
    connect(&model, &TavirelModel::volumePercentChanged, this, &ModifierOnboardingStep::refresh);
    connect(&model, &TavirelModel::brightnessPercentChanged, this, &ModifierOnboardingStep::refresh);
    // Sound availability changes the dial's unavailable text, even though the content does not
    // depend on it.
    connect(&model, &TavirelModel::soundOutputAvailableChanged, this, &ModifierOnboardingStep::refresh);
    // The first refresh brings every part, the footer included, in line with the model.
    refresh();
}

ModifierOnboardingStep::~ModifierOnboardingStep() = default;

ModifierOnboardingStep::Content ModifierOnboardingStep::shownContent() const
{
    return content(model_.modifierKey(), model_.modifierTarget(), model_.volumePercent(), model_.brightnessPercent(),
                   complete_);
}

void ModifierOnboardingStep::appear()
{
    // The modifier is switched on first and the target is then passed through the policy; both
    // setters go to the model, whose change signals reach refresh.
    model_.setModifierEnabled(true);
    model_.setModifierTarget(OnboardingControlChoicePolicy::modifierTarget(model_.modifierTarget()));
}

void ModifierOnboardingStep::refresh()
{
    const Content shown = shownContent();
    title_->setDetail(shown.detail);
    dial_->setSystemImage(shown.systemImage);
    dial_->setPercentage(shown.percentage);
    // The text depends on two things: whether the target is volume and whether sound output is
    // available.
    dial_->setUnavailableText(OnboardingTiltedDialHUD::unavailableText(
        model_.modifierTarget() == ControlTarget::volume, model_.soundOutputAvailable()));
    // setKey ignores the same key, so a refresh caused by another signal, such as a volume change,
    // does not restart the keycap's replacement.
    keycap_->setKey(model_.modifierKey());
    keyPicker_->setSelection(static_cast<int>(model_.modifierKey()));
    targetPicker_->setSelection(static_cast<int>(model_.modifierTarget()));
    refreshFooter();
}

} // namespace tavirel
