#pragma once

#include "Platform/Session/PrivacyAccess.h"

namespace tavirel {

// The desktop's answer: Input Monitoring is held when a touchpad event node can be read; Accessibility
// when input can be synthesised (XTest on the display, or /dev/uinput writable). A pane is a help
// panel with the commands to run.
class LinuxPrivacyAccess final : public PrivacyAccess {
public:
    struct Probes {
        std::function<QStringList()> touchpadNodes;
        std::function<bool(const QString&)> isReadable;
        std::function<bool()> canSynthesize;
        std::function<void(PrivacyPane)> presentHelp;
        // Whether the touchpad rule is installed in one of udev's rule folders.
        std::function<bool()> isTouchpadRuleInstalled;
    };
    // Unset probes use the real ones (libudev, open(2), the session's key events, the help panel
    // with the help that fits the touchpad's state now, udev's rule folders).
    explicit LinuxPrivacyAccess(Probes probes = { });

    bool isAccessibilityTrusted() override;
    bool isInputMonitoringTrusted() override;
    TouchpadAccess touchpadAccess() override;
    bool requestAccessibility(bool prompt) override;
    bool requestInputMonitoring() override;
    bool openSettingsAddress(const QUrl& address) override;

    // Shows the permission's help panel (HelpPanels) without blocking.
    static void showHelpPanel(PrivacyPane pane, TouchpadAccess touchpad = TouchpadAccess::unreadable);
    // Whether a file of the rule's name is in /etc, /run or /usr/lib's udev rule folders.
    static bool touchpadRuleInstalled();

private:
    Probes probes_;
};

} // namespace tavirel
