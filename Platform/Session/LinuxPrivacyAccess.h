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
    };
    // Unset probes use the real ones (libudev, open(2), the session's key events, a message box).
    explicit LinuxPrivacyAccess(Probes probes = { });

    bool isAccessibilityTrusted() override;
    bool isInputMonitoringTrusted() override;
    bool requestAccessibility(bool prompt) override;
    bool requestInputMonitoring() override;
    bool openSettingsAddress(const QUrl& address) override;

    // Shows the help panel without blocking; plain text, closes and frees itself.
    static void showHelpPanel(PrivacyPane pane);

private:
    Probes probes_;
};

} // namespace tavirel
