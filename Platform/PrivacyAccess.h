#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tavirel {

// The two permissions the program needs and the places where the user grants them.
enum class PrivacyPane { inputMonitoring, accessibility };

// Permission checks, requests and their settings panes. No request ever raises the program's own
// privileges: granting is left to the user, guided by a help panel. Main thread.
class PrivacyAccess {
public:
    virtual ~PrivacyAccess() = default;

    virtual bool isAccessibilityTrusted() = 0;
    virtual bool isInputMonitoringTrusted() = 0;
    // Both answer whether the permission is held; `prompt` lets the system guide the user when not.
    virtual bool requestAccessibility(bool prompt) = 0;
    virtual bool requestInputMonitoring() = 0;
    // Opens the settings pane an address names; false when it names none.
    virtual bool openSettingsAddress(const QUrl& address) = 0;

    // The addresses of the two panes; opening one shows its help panel.
    static constexpr const char* inputMonitoringAddress = "tavirel-settings:privacy/input-monitoring";
    static constexpr const char* accessibilityAddress = "tavirel-settings:privacy/accessibility";
    static std::optional<PrivacyPane> paneForAddress(const QUrl& address);

    // The rule that lets the user at the seat read touchpads; resources/60-tavirel-touchpad.rules.
    static QString touchpadRule();
    static QString title(PrivacyPane pane);
    // What the help panel says: why, and the exact commands that grant the permission.
    static QString helpText(PrivacyPane pane);

    static std::shared_ptr<PrivacyAccess> system();
};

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

// For tests and the UI lab: answers what it is told and records the rest.
class MemoryPrivacyAccess final : public PrivacyAccess {
public:
    bool isAccessibilityTrusted() override { return accessibilityTrusted; }
    bool isInputMonitoringTrusted() override { return inputMonitoringTrusted; }
    bool requestAccessibility(bool prompt) override
    {
        accessibilityRequests.push_back(prompt);
        return accessibilityTrusted;
    }
    bool requestInputMonitoring() override
    {
        ++inputMonitoringRequests;
        return inputMonitoringTrusted;
    }
    bool openSettingsAddress(const QUrl& address) override
    {
        openedAddresses.push_back(address);
        return paneForAddress(address).has_value();
    }

    bool accessibilityTrusted = false;
    bool inputMonitoringTrusted = false;
    std::vector<bool> accessibilityRequests;
    int inputMonitoringRequests = 0;
    std::vector<QUrl> openedAddresses;
};

} // namespace tavirel
