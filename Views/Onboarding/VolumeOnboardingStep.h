#pragma once

#include "Core/ControlTarget.h"
#include "Views/Kit/ZeriAnimation.h"
#include "Views/Onboarding/OnboardingPracticePage.h"
#include "Views/Onboarding/OnboardingPictures.h"

#include <functional>
#include <memory>
#include <optional>

namespace tavirel {

class OnboardingHeroImage;
class OnboardingPageTitle;
class OnboardingStage;
class OnboardingTiltedDialHUD;
class RotationGestureGuide;
class TavirelModel;
class ZeriGlassSegmentedPicker;

// The zeri practice page: a tilted dial follows the live level of the rotation's main target while
// a hint tile shows the two-finger turn; once the tour has counted enough turning, the user may pick
// the default control (volume or brightness) and go on. The page counts nothing itself: it is told
// whether the practice is complete.
class VolumeOnboardingStep final : public OnboardingPracticePage {
    Q_OBJECT

public:
    // What the page shows for the model's values.
    struct Content {
        QString title;
        QString systemImage;
        int percentage;
        QString status;
        bool guideShown;
        bool pickerEnabled;
        bool operator==(const Content&) const = default;
    };
    static Content content(ControlTarget target, int volumePercent, int brightnessPercent, bool complete);

    static constexpr const char* eyebrow = "TRY THE ZERI";
    static constexpr const char* detail = "Place two fingers on your touchpad and rotate. Go slowly for precision.";
    static constexpr double guideScaleHidden = 0.88;

    VolumeOnboardingStep(TavirelModel& model, bool complete, std::function<void()> onBack,
                         std::function<void()> onContinue, std::function<void()> onSkipPractice,
                         const OnboardingPictures& pictures, QWidget* parent = nullptr);
    ~VolumeOnboardingStep() override;

    // The page came on screen: the main target is made one the tour can practise (actions becomes
    // volume; the others are written back as they are), and the hint tile starts moving.
    void appear() override;

    Content shownContent() const;
    OnboardingPageTitle* pageTitle() const { return title_; }
    ZeriGlassSegmentedPicker* picker() const { return picker_; }
    OnboardingTiltedDialHUD& dial() const { return *dial_; }
    RotationGestureGuide& guide() const { return *guide_; }
    // How much of the hint tile shows, 0 gone … 1 fully there.
    double guideVisibility() const { return guideVisibility_.value(); }

protected:
    QString statusText() const override { return shownContent().status; }
    void refresh() override;
    // The hint tile leaves (or comes back) on the completion's curve.
    void completionChanged(std::optional<ZeriTransition> transition) override;

private:
    void updateGuideLayer();

    std::unique_ptr<OnboardingHeroImage> hero_;
    std::unique_ptr<OnboardingTiltedDialHUD> dial_;
    std::unique_ptr<RotationGestureGuide> guide_;
    OnboardingStage* stage_;
    int guideLayer_;
    ZeriAnimatedValue guideVisibility_;
    OnboardingPageTitle* title_;
    ZeriGlassSegmentedPicker* picker_;
};

} // namespace tavirel
