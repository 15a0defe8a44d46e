#pragma once

#include "Core/ControlTarget.h"
#include "Core/ModifierKey.h"
#include "Views/Kit/ZeriAnimation.h"
#include "Views/Onboarding/OnboardingPracticePage.h"
#include "Views/Onboarding/OnboardingPictures.h"

#include <functional>
#include <memory>
#include <optional>

namespace tavirel {

class ModifierConnectionBeam;
class ModifierKeycap;
class OnboardingHeroImage;
class OnboardingPageTitle;
class OnboardingTiltedDialHUD;
class TavirelModel;
class ZeriGlassSegmentedPicker;

// The modifier practice page: a keycap of the chosen key, linked by a beam to a dial of the second
// control, the two pickers (key and second control) and the practice's status.
class ModifierOnboardingStep final : public OnboardingPracticePage {
    Q_OBJECT

public:
    struct Content {
        QString detail;
        QString status;
        QString systemImage;
        int percentage;
        bool operator==(const Content&) const = default;
    };
    static Content content(ModifierKey key, ControlTarget modifierTarget, int volumePercent, int brightnessPercent,
                           bool complete);

    static constexpr const char* eyebrow = "ADD A MODIFIER";
    static constexpr const char* title = "Hold a key. Turn a second control.";

    ModifierOnboardingStep(TavirelModel& model, bool complete, std::function<void()> onBack,
                           std::function<void()> onContinue, std::function<void()> onSkipPractice,
                           const OnboardingPictures& pictures, QWidget* parent = nullptr);
    ~ModifierOnboardingStep() override;

    // The page came on screen: the modifier is switched on and its target made one the tour can
    // practise (actions becomes brightness; the others are written back as they are).
    void appear() override;

    Content shownContent() const;
    OnboardingPageTitle* pageTitle() const { return title_; }
    ZeriGlassSegmentedPicker* keyPicker() const { return keyPicker_; }
    ZeriGlassSegmentedPicker* targetPicker() const { return targetPicker_; }
    OnboardingTiltedDialHUD& dial() const { return *dial_; }
    ModifierKeycap& keycap() const { return *keycap_; }

protected:
    QString statusText() const override { return shownContent().status; }
    void refresh() override;

private:
    std::unique_ptr<OnboardingHeroImage> hero_;
    std::unique_ptr<OnboardingTiltedDialHUD> dial_;
    std::unique_ptr<ModifierConnectionBeam> beam_;
    std::unique_ptr<ModifierKeycap> keycap_;
    OnboardingPageTitle* title_;
    ZeriGlassSegmentedPicker* keyPicker_;
    ZeriGlassSegmentedPicker* targetPicker_;
};

} // namespace tavirel
