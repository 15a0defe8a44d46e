#pragma once

#include "Core/ThreeFingerActivation.h"
#include "Core/ThreeFingerGestureAction.h"
#include "Services/PermissionPane.h"
#include "Views/Kit/ZeriAnimation.h"
#include "Views/Onboarding/OnboardingPracticePage.h"
#include "Views/Onboarding/OnboardingPictures.h"

#include <functional>
#include <memory>
#include <optional>
#include <tuple>

class QComboBox;
class QHBoxLayout;

namespace tavirel {

class OnboardingHeroImage;
class OnboardingPageTitle;
class TavirelModel;
class ThreeFingerActionHUD;
class ZeriGlassSegmentedPicker;

// The three-finger page: choose whether a click or a tap fires the gesture and which action it
// performs, grant the permissions that action needs, then try it on the touchpad. The glyph of the
// chosen action floats over the page's picture.
class ThreeFingerOnboardingStep final : public OnboardingPracticePage {
    Q_OBJECT

public:
    struct Content {
        QString status;
        bool showsAccessibility;
        bool permissionReady;
        bool operator==(const Content&) const = default;
    };
    static Content content(ThreeFingerActivation activation, ThreeFingerAction action, bool inputMonitoringGranted,
                           bool accessibilityGranted, bool complete);
    // "Allow Touchpad Access" while not granted, "Touchpad Access — Allowed" once granted.
    static QString permissionText(const QString& name, bool granted);

    // In place of the Input Monitoring control while no touchpad is connected.
    static constexpr const char* noTouchpadLabel = "No touchpad connected";
    static constexpr const char* eyebrow = "THREE-FINGER ACTION";
    static constexpr const char* title = "Make three fingers yours.";
    static constexpr const char* detail = "Choose how it feels, allow access, then try your action.";

    ThreeFingerOnboardingStep(TavirelModel& model, bool complete, bool inputMonitoringGranted, bool accessibilityGranted,
                              std::function<void(PermissionPane)> onRequestPermission, std::function<void()> onBack,
                              std::function<void()> onContinue, std::function<void()> onSkipPractice,
                              const OnboardingPictures& pictures, QWidget* parent = nullptr);
    ~ThreeFingerOnboardingStep() override;

    // The page came on screen: the three-finger gesture is switched on, so it can be tried.
    void appear() override;
    void setPermissions(bool inputMonitoringGranted, bool accessibilityGranted);

    Content shownContent() const;
    OnboardingPageTitle* pageTitle() const { return title_; }
    ZeriGlassSegmentedPicker* triggerPicker() const { return triggerPicker_; }
    QComboBox* actionPicker() const { return actionPicker_; }
    ThreeFingerActionHUD& actionHUD() const { return *hud_; }
    // The permission row's controls as they are shown now: an Allow button or an Allowed label per
    // permission, in order.
    QList<QWidget*> permissionControls() const;

protected:
    QString statusText() const override { return shownContent().status; }
    void refresh() override;

private:
    void rebuildPermissions();

    bool inputMonitoringGranted_;
    bool accessibilityGranted_;
    std::function<void(PermissionPane)> onRequestPermission_;
    std::unique_ptr<OnboardingHeroImage> hero_;
    std::unique_ptr<ThreeFingerActionHUD> hud_;
    OnboardingPageTitle* title_;
    ZeriGlassSegmentedPicker* triggerPicker_;
    QWidget* permissions_;
    QHBoxLayout* permissionsLayout_;
    QComboBox* actionPicker_;
    // What the permission row was last built for.
    std::optional<std::tuple<bool, bool, bool, bool>> permissionsShown_;
};

} // namespace tavirel
