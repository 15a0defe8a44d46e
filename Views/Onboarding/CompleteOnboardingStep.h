#pragma once

#include "Core/ControlTarget.h"
#include "Core/ModifierKey.h"
#include "Core/ThreeFingerActivation.h"
#include "Core/ThreeFingerGestureAction.h"
#include "Views/Onboarding/OnboardingPage.h"
#include "Views/Onboarding/OnboardingPictures.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace tavirel {

class OnboardingButton;
class OnboardingHeroImage;
class OnboardingLabel;
class OnboardingPageTitle;
class OnboardingPlainButton;
class TavirelModel;
class ZeriLabel;
class ZeriSwitch;

// The tour's last page: the setup is done, the three gestures as they are configured now, the
// start-at-login switch and "Start Using Tavirel". When the login item could not be changed, the
// model's error text shows under the switch.
class CompleteOnboardingStep final : public OnboardingPage {
    Q_OBJECT

public:
    struct SummaryRow {
        QString label;
        QString value;
        QString systemImage;
        bool operator==(const SummaryRow&) const = default;
    };
    static std::array<SummaryRow, 3> summary(ControlTarget controlTarget, ModifierKey modifierKey,
                                             ControlTarget modifierTarget, ThreeFingerActivation activation,
                                             ThreeFingerAction action);

    static constexpr const char* eyebrow = "SETUP COMPLETE";
    static constexpr const char* title = "You’re ready to turn.";
    // Where the program waits: in the desktop's system tray, or, on a desktop without one, in the
    // background, where a second start opens its popup.
    static constexpr const char* detail = "Tavirel is configured and waiting in your system tray.";
    static constexpr const char* footnote = "You can change any of this from the system tray.";
    static constexpr const char* noTrayDetail = "Tavirel is configured and keeps working in the background.";
    static constexpr const char* noTrayFootnote = "Start Tavirel again to open its popup and change any of this.";
    static constexpr const char* switchTitle = "Launch Tavirel at login";

    CompleteOnboardingStep(TavirelModel& model, std::function<void()> onBack, std::function<void()> onFinish,
                           const OnboardingPictures& pictures, bool hasTray = true, QWidget* parent = nullptr);
    ~CompleteOnboardingStep() override;

    std::array<SummaryRow, 3> shownSummary() const;
    OnboardingPageTitle* pageTitle() const { return title_; }
    ZeriSwitch* launchSwitch() const { return switch_; }
    // The model's launch-at-login error, shown under the switch; hidden when there is none.
    OnboardingLabel* errorLabel() const { return error_; }
    OnboardingPlainButton* backButton() const { return back_; }
    OnboardingButton* finishButton() const { return finish_; }
    OnboardingLabel* footnoteLabel() const { return footnote_; }
    QList<OnboardingLabel*> summaryValueLabels() const { return values_; }

private:
    void refresh();

    TavirelModel& model_;
    std::unique_ptr<OnboardingHeroImage> hero_;
    OnboardingPageTitle* title_;
    QList<OnboardingLabel*> labels_;
    QList<OnboardingLabel*> values_;
    QList<ZeriLabel*> symbols_;
    ZeriSwitch* switch_;
    OnboardingLabel* error_;
    OnboardingPlainButton* back_;
    OnboardingButton* finish_;
    OnboardingLabel* footnote_;
};

} // namespace tavirel
