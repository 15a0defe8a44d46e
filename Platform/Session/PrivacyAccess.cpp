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
    return pane == PrivacyPane::inputMonitoring ? QStringLiteral("Input Monitoring") : QStringLiteral("Accessibility");
}

QString PrivacyAccess::helpText(PrivacyPane pane)
{
    if (pane == PrivacyPane::inputMonitoring)
        return QStringLiteral(
                   "Tavirel reads your touchpad to follow two-finger rotation. To let the user at this computer "
                   "read touchpads, install the touchpad rule and reload udev in a terminal:\n\n"
                   "echo '%1' | sudo tee /etc/udev/rules.d/60-tavirel-touchpad.rules\n"
                   "sudo udevadm control --reload\n"
                   "sudo udevadm trigger --subsystem-match=input\n\n"
                   "Tavirel notices the change by itself.")
            .arg(touchpadRule());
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
