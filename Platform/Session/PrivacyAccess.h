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

// Whether the touchpads can be read (Input Monitoring), and when not, what stands in the way.
enum class TouchpadAccess {
    readable,                // a touchpad can be read
    noTouchpad,              // none is connected: there is nothing to grant
    unreadable,              // one is connected and the touchpad rule is not installed
    unreadableRuleInstalled, // the rule is installed but has not reached the touchpad yet
};

// Permission checks, requests and their settings panes. No request ever raises the program's own
// privileges: granting is left to the user, guided by a help panel. Main thread.
class PrivacyAccess {
public:
    virtual ~PrivacyAccess() = default;

    virtual bool isAccessibilityTrusted() = 0;
    virtual bool isInputMonitoringTrusted() = 0;
    virtual TouchpadAccess touchpadAccess() = 0;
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
    static constexpr const char* touchpadRulePath = "/etc/udev/rules.d/60-tavirel-touchpad.rules";
    // The one terminal command that installs the rule and applies it to the touchpads present.
    static QString touchpadRuleCommand();
    // The commands that grant a permission, typed by a user with sudo: the touchpad rule's one command,
    // or Key Control's lines that give the user at the seat write access to /dev/uinput.
    static QString sudoCommands(PrivacyPane pane);
    // The same steps as one shell command to be run as root, without sudo.
    static QString rootCommand(PrivacyPane pane);
    // The line that runs `command` as root through su, for a user whom sudo does not serve (a Debian
    // installed with a root password gives its user none): `su - -c '<command>'`, the command quoted
    // for any POSIX shell. The login form, since a plain su keeps the user's PATH, which lacks
    // /usr/sbin (modprobe).
    static QString suCommand(const QString& command);
    // The permission's name wherever a person reads it (the permissions card, the tour, the help
    // panel): what it lets Tavirel do here, "Touchpad Access" and "Key Control".
    static QString title(PrivacyPane pane);
    // What the help panel says: why, and the exact commands that grant the permission; for Input
    // Monitoring, what fits the touchpad's state.
    static QString helpText(PrivacyPane pane, TouchpadAccess touchpad = TouchpadAccess::unreadable);

    static std::shared_ptr<PrivacyAccess> system();
};

} // namespace tavirel
