/*
 * Builds the volume and brightness practice page: a picture with a tilted dial and a swinging
 * rotation-gesture tile, the title, a picker for the default control, and the base page's footer.
 * The static content function turns the model's target, percentages and completion into the title,
 * dial symbol and value, status text and picker state. refresh pushes that into the widgets on
 * each model signal. guideVisibility_ is an animated value, and each change of it runs
 * updateGuideLayer, which fades and shrinks the guide and stops its swing once it is fully hidden.
 */
#include "Views/Onboarding/VolumeOnboardingStep.h"

#include "Core/OnboardingControlChoicePolicy.h"
#include "Platform/Appearance/AccessibilityOptions.h"
#include "Stores/TavirelModel.h"
#include "Views/Kit/ZeriGlassSegmentedPicker.h"
#include "Views/Kit/ZeriTextStyle.h"
#include "Views/Onboarding/OnboardingControlSurface.h"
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
#include "Views/Onboarding/RotationGestureGuide.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tavirel {

VolumeOnboardingStep::Content VolumeOnboardingStep::content(ControlTarget target, int volumePercent,
                                                            int brightnessPercent, bool complete)
{
    // The dial shows brightness only for the brightness target and volume for any other. For
    // example, brightness target, volume 40, brightness 70 gives 70. The picker stays enabled only
    // until the gesture is complete.
    return {
        QStringLiteral("Turn to change ") + textFromUtf8(title(target)).toLower() + QLatin1Char('.'),
        textFromUtf8(systemImageName(target)),
        target == ControlTarget::brightness ? brightnessPercent : volumePercent,
        complete ? QStringLiteral("Nice — gesture recognized") : QStringLiteral("Turn two fingers to continue"),
        !complete,
        complete,
    };
}

VolumeOnboardingStep::VolumeOnboardingStep(TavirelModel& model, bool complete, std::function<void()> onBack,
                                           std::function<void()> onContinue, std::function<void()> onSkipPractice,
                                           const OnboardingPictures& pictures, QWidget* parent)
    : OnboardingPracticePage(model, complete, std::move(onBack), std::move(onContinue), std::move(onSkipPractice), parent)
    , guideVisibility_(complete ? 0.0 : 1.0, [this] { updateGuideLayer(); })
{
    const Content shown = shownContent();
    hero_ = std::make_unique<OnboardingHeroImage>(QStringLiteral("volume-hero-clean"), 790, 354, pictures);
    dial_ = std::make_unique<OnboardingTiltedDialHUD>(shown.systemImage, shown.percentage);
    guide_ = std::make_unique<RotationGestureGuide>(pictures, zeriAnimationScheduler());
    stage_ = new OnboardingStage(hero_->boxSize());
    stage_->addLayer(hero_.get());
    // Only the dial layer is cached. The guide layer is left uncached because its tile repaints on
    // every swing tick.
    stage_->cacheLayer(stage_->addLayer(dial_.get(), QPointF(0, -20)));
    guideLayer_ = stage_->addLayer(guide_.get(), QPointF(-300, 80));
    // Applies the starting visibility to the new layer at once, so the first paint already has the
    // right opacity and scale.
    updateGuideLayer();

    title_ = new OnboardingPageTitle(QString::fromLatin1(eyebrow), shown.title, QString::fromLatin1(detail));

    auto* choice = new QWidget;
    auto* choiceLayout = new QHBoxLayout(choice);
    choiceLayout->setContentsMargins(0, 0, 0, 0);
    choiceLayout->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new OnboardingLabel(QStringLiteral("Default control"), zeriSystemFont(14, QFont::DemiBold),
                                         OnboardingPalette::primary()));
    texts->addWidget(new OnboardingLabel(QStringLiteral("Change anytime in Settings"), zeriFont(ZeriTextStyle::caption),
                                         OnboardingPalette::secondary()));
    choiceLayout->addLayout(texts);
    std::vector<ZeriGlassSegmentedPicker::Segment> segments;
    // Only the targets the choice policy offers become segments, each with its title, its symbol
    // and the enum's integer as its value.
    for (ControlTarget target : OnboardingControlChoicePolicy::availableTargets)
        segments.push_back({ static_cast<int>(target), textFromUtf8(title(target)), textFromUtf8(systemImageName(target)) });
    picker_ = new ZeriGlassSegmentedPicker(static_cast<int>(model.controlTarget()), std::move(segments));
    picker_->setAccessibleName(QStringLiteral("Default control"));
    picker_->setFixedWidth(280);
    // This only writes the model. refresh moves the picker's selection when the model signals the
    // change.
    connect(picker_, &ZeriGlassSegmentedPicker::selectionWritten, this, [this](const QVariant& value) {
        model_.setControlTarget(static_cast<ControlTarget>(value.toInt()));
    });
    choiceLayout->addWidget(picker_);
    auto* surface = new OnboardingControlSurface(choice);

    layOutColumn(11, { stage_, title_, centredRow(18, { status_, surface }), navigation_, skip_ });

    connect(&model, &TavirelModel::controlTargetChanged, this, &VolumeOnboardingStep::refresh);
    connect(&model, &TavirelModel::volumePercentChanged, this, &VolumeOnboardingStep::refresh);
    connect(&model, &TavirelModel::brightnessPercentChanged, this, &VolumeOnboardingStep::refresh);
    // Sound output availability feeds the dial's unavailable text, so its change needs a refresh
    // too.
    connect(&model, &TavirelModel::soundOutputAvailableChanged, this, &VolumeOnboardingStep::refresh);
    refresh();
}

VolumeOnboardingStep::~VolumeOnboardingStep() = default;

VolumeOnboardingStep::Content VolumeOnboardingStep::shownContent() const
{
    return content(model_.controlTarget(), model_.volumePercent(), model_.brightnessPercent(), complete_);
}

void VolumeOnboardingStep::appear()
{
    // On appearing, the model's target is passed through the policy's primaryTarget, which may
    // replace the model's target.
    model_.setControlTarget(OnboardingControlChoicePolicy::primaryTarget(model_.controlTarget()));
    if (!complete_)
        guide_->shown(AccessibilityOptions::shared().reduceMotion());
}

void VolumeOnboardingStep::completionChanged(std::optional<ZeriTransition> transition)
{
    const double visibility = complete_ ? 0.0 : 1.0;
    // With a transition the guide fades to its new visibility; without one it jumps there. Either
    // way updateGuideLayer runs.
    if (transition)
        guideVisibility_.animateTo(visibility, *transition);
    else
        guideVisibility_.jumpTo(visibility);
    if (!complete_)
        guide_->shown(AccessibilityOptions::shared().reduceMotion());
}

void VolumeOnboardingStep::updateGuideLayer()
{
    const double v = guideVisibility_.value();
    OnboardingStage::Layer& layer = stage_->layer(guideLayer_);
    layer.opacity = std::clamp(v, 0.0, 1.0);
    // Scale runs from guideScaleHidden at v = 0 to 1 at v = 1; at v = 0.5 it lies halfway between
    // them.
    layer.scale = guideScaleHidden + (1 - guideScaleHidden) * v;
    stage_->layerChanged(guideLayer_);
    // Gone for good: the tile stops swinging.
    if (v <= 0 && !guideVisibility_.isAnimating())
        guide_->hidden();
}

void VolumeOnboardingStep::refresh()
{
    const Content shown = shownContent();
    title_->setTitle(shown.title);
    dial_->setSystemImage(shown.systemImage);
    dial_->setPercentage(shown.percentage);
    // The first argument is true for every target except brightness.
    dial_->setUnavailableText(OnboardingTiltedDialHUD::unavailableText(
        model_.controlTarget() != ControlTarget::brightness, model_.soundOutputAvailable()));
    picker_->setSelection(static_cast<int>(model_.controlTarget()));
    // The picker is disabled once the gesture is complete, so the chosen control stays fixed.
    picker_->setEnabled(shown.pickerEnabled);
    refreshFooter();
}

} // namespace tavirel
