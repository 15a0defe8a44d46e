/*
 * Builds the tour's first page as one column: the hero picture on its own stage, the title block,
 * the primary button and the plain skip button. Each button passes its click to the callback it
 * was given. The callbacks are captured by value and checked before each call, so an empty one
 * makes its button do nothing.
 */
#include "Views/Onboarding/WelcomeOnboardingStep.h"

#include "Views/Onboarding/OnboardingButton.h"
#include "Views/Onboarding/OnboardingHeroImage.h"
#include "Views/Onboarding/OnboardingPageTitle.h"
#include "Views/Onboarding/OnboardingPalette.h"
#include "Views/Onboarding/OnboardingPlainButton.h"
#include "Views/Onboarding/OnboardingStage.h"
#include "Views/Kit/ZeriTextStyle.h"


namespace tavirel {

WelcomeOnboardingStep::WelcomeOnboardingStep(std::function<void()> onContinue, std::function<void()> onSkip,
                                             const OnboardingPictures& pictures, QWidget* parent)
    : OnboardingPage(parent)
    , hero_(std::make_unique<OnboardingHeroImage>(QStringLiteral("welcome-hero"), 820, 342, pictures))
{
    // The stage is sized from the hero's box, so the picture sets the height of the column's top
    // row.
    auto* stage = new OnboardingStage(hero_->boxSize());
    stage->addLayer(hero_.get());
    title_ = new OnboardingPageTitle(QString::fromUtf8(eyebrow), QString::fromUtf8(title), QString::fromUtf8(detail),
                                     titleWidth);
    getStarted_ = new OnboardingButton(QStringLiteral("Get Started"), OnboardingButtonStyle::primary);
    getStarted_->setDefaultAction(true);
    getStarted_->setFocusPolicy(Qt::StrongFocus);
    connect(getStarted_, &QAbstractButton::clicked, this, [onContinue] {
        if (onContinue)
            onContinue();
    });
    skip_ = new OnboardingPlainButton(QStringLiteral("Skip Tour"), zeriSystemFont(15, QFont::Medium),
                                      OnboardingPalette::blue());
    connect(skip_, &QAbstractButton::clicked, this, [onSkip] {
        if (onSkip)
            onSkip();
    });

    layOutColumn(16, { stage, title_, getStarted_, skip_ }, 12);
    // Focus given to the page is passed on to the primary button.
    setFocusProxy(getStarted_);
}

WelcomeOnboardingStep::~WelcomeOnboardingStep() = default;

void WelcomeOnboardingStep::showEvent(QShowEvent* event)
{
    OnboardingPage::showEvent(event);
    // This runs after the base class has handled the show, and on every show rather than only the
    // first, so coming back to the page puts the focus on the button again.
    getStarted_->setFocus(Qt::OtherFocusReason);
}

} // namespace tavirel
