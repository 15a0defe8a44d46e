#pragma once

#include "Views/Onboarding/OnboardingPage.h"
#include "Views/Onboarding/OnboardingPictures.h"

#include <functional>
#include <memory>

namespace tavirel {

class OnboardingButton;
class OnboardingHeroImage;
class OnboardingPageTitle;
class OnboardingPlainButton;

// The tour's first page: a large picture, the greeting and two buttons, "Get Started" (which holds
// the keyboard focus and the default action) and "Skip Tour". It reads no model and stores nothing.
class WelcomeOnboardingStep final : public OnboardingPage {
    Q_OBJECT

public:
    WelcomeOnboardingStep(std::function<void()> onContinue, std::function<void()> onSkip,
                          const OnboardingPictures& pictures, QWidget* parent = nullptr);
    ~WelcomeOnboardingStep() override;

    static constexpr const char* eyebrow = "WELCOME TO TAVIREL";
    static constexpr const char* title = "Turn your touchpad into something magical.";
    static constexpr const char* detail = "Rotate with two fingers. Click with three. Feel every move.";
    static constexpr double titleWidth = 670;

    OnboardingPageTitle* pageTitle() const { return title_; }
    OnboardingButton* getStartedButton() const { return getStarted_; }
    OnboardingPlainButton* skipButton() const { return skip_; }
    OnboardingHeroImage& hero() const { return *hero_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<OnboardingHeroImage> hero_;
    OnboardingPageTitle* title_;
    OnboardingButton* getStarted_;
    OnboardingPlainButton* skip_;
};

} // namespace tavirel
