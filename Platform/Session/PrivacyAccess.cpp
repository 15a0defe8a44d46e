#include "Platform/Session/PrivacyAccess.h"

#include "Platform/Keys/KeyEvents.h"
#include "Platform/Session/PrivacyAccessTouchpadNodes.h"

#include <QApplication>
#include <QMessageBox>
#include "Platform/Session/LinuxPrivacyAccess.h"

namespace tavirel {

std::optional<PrivacyPane> PrivacyAccess::paneForAddress(const QUrl& address)
{
    if (address == QUrl(QString::fromLatin1(inputMonitoringAddress)))
        return PrivacyPane::inputMonitoring;
    if (address == QUrl(QString::fromLatin1(accessibilityAddress)))
        return PrivacyPane::accessibility;
    return std::nullopt;
}

QString PrivacyAccess::touchpadRule()
{
    return QStringLiteral(
        R"(ACTION!="remove", SUBSYSTEM=="input", KERNEL=="event*", ENV{ID_INPUT_TOUCHPAD}=="1", TAG+="uaccess")");
}

QString PrivacyAccess::title(PrivacyPane pane)
{
    return pane == PrivacyPane::inputMonitoring ? QStringLiteral("Touchpad Access") : QStringLiteral("Key Control");
}

QString PrivacyAccess::touchpadRuleCommand()
{
    return QStringLiteral("echo '%1' | sudo tee %2 && sudo udevadm control --reload && "
                          "sudo udevadm trigger --subsystem-match=input")
        .arg(touchpadRule(), QString::fromLatin1(touchpadRulePath));
}

QString PrivacyAccess::helpText(PrivacyPane pane, TouchpadAccess touchpad)
{
    if (pane == PrivacyPane::inputMonitoring) {
        switch (touchpad) {
        case TouchpadAccess::readable:
            return QStringLiteral("Tavirel can read your touchpad: there is nothing to grant.");
        case TouchpadAccess::noTouchpad:
            return QStringLiteral("No touchpad is connected to this computer, so there is nothing to grant. "
                                  "Tavirel starts the gestures by itself when a touchpad is connected.");
        case TouchpadAccess::unreadableRuleInstalled:
            return QStringLiteral("Tavirel's touchpad rule is installed, but your touchpad still cannot be read: "
                                  "the rule reaches a touchpad when it is connected. Unplug the touchpad and plug "
                                  "it in again, or log out and back in (for a built-in touchpad). Tavirel notices "
                                  "the change by itself.");
        case TouchpadAccess::unreadable:
            break;
        }
        return QStringLiteral("Tavirel reads your touchpad to follow two-finger rotation, and your touchpad cannot "
                              "be read yet. Install Tavirel's touchpad rule with this one command in a terminal:\n\n"
                              "%1\n\n"
                              "Tavirel notices the change by itself.")
            .arg(touchpadRuleCommand());
    }
    return QStringLiteral(
        "Tavirel types shortcuts and the play/pause key for you. On X11 this needs the X server's XTest "
        "extension; on Wayland it needs write access to /dev/uinput. To give the user at this computer "
        "that access, run in a terminal:\n\n"
        "echo 'KERNEL==\"uinput\", SUBSYSTEM==\"misc\", OPTIONS+=\"static_node=uinput\", TAG+=\"uaccess\"' "
        "| sudo tee /etc/udev/rules.d/60-tavirel-uinput.rules\n"
        "sudo modprobe uinput\n"
        "sudo udevadm control --reload\n"
        "sudo udevadm trigger --subsystem-match=misc\n\n"
        "Tavirel notices the change by itself.");
}

std::shared_ptr<PrivacyAccess> PrivacyAccess::system()
{
    return std::make_shared<LinuxPrivacyAccess>();
}

} // namespace tavirel
