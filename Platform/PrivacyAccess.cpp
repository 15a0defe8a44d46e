/*
 * Maps the two settings addresses to permission panes and builds the help text for granting each.
 * LinuxPrivacyAccess answers checks through its probe functions, filling any the caller left unset
 * with the real ones. Requests never change permissions: a missing Accessibility permission with
 * prompting, or an opened settings address, ends in presentHelp.
 */
#include "Platform/PrivacyAccess.h"

#include "Platform/KeyEvents.h"
#include "Platform/PrivacyAccessTouchpadNodes.h"

#include <QApplication>
#include <QMessageBox>

namespace tavirel {

std::optional<PrivacyPane> PrivacyAccess::paneForAddress(const QUrl& address)
{
    // Each address is compared as a parsed QUrl against the constant; an address matching neither
    // yields no pane.
    if (address == QUrl(QString::fromLatin1(inputMonitoringAddress)))
        return PrivacyPane::inputMonitoring;
    if (address == QUrl(QString::fromLatin1(accessibilityAddress)))
        return PrivacyPane::accessibility;
    return std::nullopt;
}

QString PrivacyAccess::touchpadRule()
{
    // A udev rule for touchpad event nodes; the uaccess tag lets the user at the seat open them,
    // which isReadable then sees.
    return QStringLiteral(
        R"(ACTION!="remove", SUBSYSTEM=="input", KERNEL=="event*", ENV{ID_INPUT_TOUCHPAD}=="1", TAG+="uaccess")");
}

QString PrivacyAccess::title(PrivacyPane pane)
{
    return pane == PrivacyPane::inputMonitoring ? QStringLiteral("Input Monitoring") : QStringLiteral("Accessibility");
}

QString PrivacyAccess::helpText(PrivacyPane pane)
{
    // The touchpad rule is spliced in at %1; it holds no single quote, so the echo's single quotes
    // keep it whole.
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

LinuxPrivacyAccess::LinuxPrivacyAccess(Probes probes)
    : probes_(std::move(probes))
{
    if (!probes_.touchpadNodes)
        probes_.touchpadNodes = touchpadEventNodes;
    if (!probes_.isReadable)
        probes_.isReadable = isEventNodeReadable;
    if (!probes_.canSynthesize)
        probes_.canSynthesize = [] { return KeyEvents::system()->canSynthesize(); };
    if (!probes_.presentHelp)
        probes_.presentHelp = showHelpPanel;
}

bool LinuxPrivacyAccess::isAccessibilityTrusted()
{
    return probes_.canSynthesize();
}

bool LinuxPrivacyAccess::isInputMonitoringTrusted()
{
    // Held as soon as one touchpad node is readable; with no nodes at all it is not held.
    for (const QString& node : probes_.touchpadNodes())
        if (probes_.isReadable(node))
            return true;
    return false;
}

bool LinuxPrivacyAccess::requestAccessibility(bool prompt)
{
    const bool trusted = isAccessibilityTrusted();
    // The help panel opens only when the permission is missing and the caller asked for prompting.
    if (!trusted && prompt)
        probes_.presentHelp(PrivacyPane::accessibility);
    return trusted;
}

bool LinuxPrivacyAccess::requestInputMonitoring()
{
    // There is no system prompt to raise; the pane that the caller opens next carries the guidance.
    return isInputMonitoringTrusted();
}

bool LinuxPrivacyAccess::openSettingsAddress(const QUrl& address)
{
    const auto pane = paneForAddress(address);
    if (!pane)
        return false;
    probes_.presentHelp(*pane);
    return true;
}

void LinuxPrivacyAccess::showHelpPanel(PrivacyPane pane)
{
    // Widgets need a QApplication; with only a core application nothing is shown.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    auto* box = new QMessageBox(QMessageBox::Information, title(pane), helpText(pane), QMessageBox::Close);
    // Plain text so the rule's quotes show literally, and selectable so the commands can be
    // copied.
    box->setTextFormat(Qt::PlainText);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

} // namespace tavirel
