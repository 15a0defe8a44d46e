#include "Views/Onboarding/OnboardingTestSupport.h"

#include "Views/Onboarding/CompleteOnboardingStep.h"
#include "Views/Onboarding/ModifierOnboardingStep.h"
#include "Views/Onboarding/OnboardingHeader.h"
#include "Views/Onboarding/ThreeFingerOnboardingStep.h"
#include "Views/Onboarding/VolumeOnboardingStep.h"
#include "Views/Onboarding/WelcomeOnboardingStep.h"

using namespace tavirel;

namespace {

class OnboardingViewTest : public test::OnboardingTest { };

const char* stepName(OnboardingStep step)
{
    switch (step) {
    case OnboardingStep::welcome:
        return "welcome";
    case OnboardingStep::volume:
        return "volume";
    case OnboardingStep::modifier:
        return "modifier";
    case OnboardingStep::threeFinger:
        return "three-finger";
    case OnboardingStep::complete:
        return "complete";
    }
    return "";
}

} // namespace

TEST_F(OnboardingViewTest, RendersEveryStepAtTheDesignSize)
{
    makeView();
    for (OnboardingStep step : allCases<OnboardingStep>()) {
        view->tour().navigate(step);
        settle();
        const QImage image = grab();
        save(image, QStringLiteral("onboarding-%1-%2").arg(rawValue(step)).arg(QString::fromLatin1(stepName(step))));
        EXPECT_EQ(image.size(), QSize(1180, 820));
    }
}
