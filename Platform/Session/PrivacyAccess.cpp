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

namespace {

// The rule that gives the user at the seat write access to /dev/uinput, and where it goes.
constexpr const char* uinputRule
    = R"(KERNEL=="uinput", SUBSYSTEM=="misc", OPTIONS+="static_node=uinput", TAG+="uaccess")";
constexpr const char* uinputRulePath = "/etc/udev/rules.d/60-tavirel-uinput.rules";

// The steps that install a udev rule and apply it, one command each. `asRoot` goes before each command
// that needs root: "sudo " for a user with sudo, nothing where the whole runs as root. The rule is
// written through tee, so that sudo needs no shell of its own for the redirection.
QStringList udevRuleSteps(PrivacyPane pane, const QString& asRoot)
{
    const bool touchpad = pane == PrivacyPane::inputMonitoring;
    QStringList steps { QStringLiteral("echo '%1' | %2tee %3")
                            .arg(touchpad ? PrivacyAccess::touchpadRule() : QString::fromLatin1(uinputRule), asRoot,
                                QString::fromLatin1(touchpad ? PrivacyAccess::touchpadRulePath : uinputRulePath)) };
    if (!touchpad)
        steps << asRoot + QStringLiteral("modprobe uinput");
    steps << asRoot + QStringLiteral("udevadm control --reload");
    steps << asRoot + (touchpad ? QStringLiteral("udevadm trigger --subsystem-match=input")
                                : QStringLiteral("udevadm trigger --subsystem-match=misc"));
    return steps;
}

} // namespace

QString PrivacyAccess::touchpadRuleCommand()
{
    return sudoCommands(PrivacyPane::inputMonitoring);
}

QString PrivacyAccess::sudoCommands(PrivacyPane pane)
{
    // The touchpad's steps stay one line, so that they are copied whole; Key Control's read line by line.
    const QString sudo = QStringLiteral("sudo ");
    return pane == PrivacyPane::inputMonitoring ? udevRuleSteps(pane, sudo).join(QStringLiteral(" && "))
                                                : udevRuleSteps(pane, sudo).join(QLatin1Char('\n'));
}

QString PrivacyAccess::rootCommand(PrivacyPane pane)
{
    return udevRuleSteps(pane, QString()).join(QStringLiteral(" && "));
}

QString PrivacyAccess::suCommand(const QString& command)
{
    // Inside single quotes nothing is special but the quote itself, which ends them: '\'' puts one back.
    QString quoted = command;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QStringLiteral("su - -c '%1'").arg(quoted);
}

QString PrivacyAccess::helpText(PrivacyPane pane, TouchpadAccess touchpad)
{
    // Every command comes with sudo and as root through su: a Debian installed with a root password gives
    // its user no sudo.
    const QString withoutSudo = QStringLiteral("If you cannot use sudo, run this instead; su asks for root's password:");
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
                              "%2\n\n"
                              "%3\n\n"
                              "Tavirel notices the change by itself.")
            .arg(touchpadRuleCommand(), withoutSudo, suCommand(rootCommand(pane)));
    }
    return QStringLiteral(
        "Tavirel types shortcuts and the play/pause key for you. On X11 it uses the X server's XTest extension "
        "where the server has one; under Wayland, and on an X server without XTest, it writes to /dev/uinput "
        "instead. These commands give the user at this computer write access to /dev/uinput, on X11 and Wayland "
        "alike. Run them in a terminal:\n\n"
        "%1\n\n"
        "%2\n\n"
        "%3\n\n"
        "Tavirel notices the change by itself.")
        .arg(sudoCommands(pane), withoutSudo, suCommand(rootCommand(pane)));
}

std::shared_ptr<PrivacyAccess> PrivacyAccess::system()
{
    return std::make_shared<LinuxPrivacyAccess>();
}

} // namespace tavirel
