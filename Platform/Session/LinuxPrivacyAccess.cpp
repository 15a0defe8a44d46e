/*
 * Answers the desktop's permission questions through replaceable probes: the constructor fills
 * each unset probe with the real one, and every query goes through probes_, so a test can replace
 * any of them. Input Monitoring holds when any touchpad event node can be read, and Accessibility
 * when key events can be synthesised. Requests and settings addresses open a help panel instead of
 * a system prompt. The constructor also starts HelpPanels' input watch.
 */
#include "Platform/Session/LinuxPrivacyAccess.h"
#include "Platform/Session/HelpPanels.h"
#include "Platform/Session/PrivacyAccess.h"
#include "Platform/Keys/KeyEvents.h"
#include "Platform/Session/PrivacyAccessTouchpadNodes.h"
#include <QFileInfo>

namespace tavirel {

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
        probes_.presentHelp = [this](PrivacyPane pane) {
            showHelpPanel(pane, pane == PrivacyPane::inputMonitoring ? touchpadAccess() : TouchpadAccess::readable);
        };
    if (!probes_.isTouchpadRuleInstalled)
        probes_.isTouchpadRuleInstalled = touchpadRuleInstalled;
    HelpPanels::watchInput();
}

bool LinuxPrivacyAccess::isAccessibilityTrusted()
{
    return probes_.canSynthesize();
}

bool LinuxPrivacyAccess::isInputMonitoringTrusted()
{
    return touchpadAccess() == TouchpadAccess::readable;
}

// Example: no nodes gives noTouchpad; with two nodes where only the second is readable, the loop
// returns readable on reaching it; with none readable and the rule file found, the result is
// unreadableRuleInstalled.
TouchpadAccess LinuxPrivacyAccess::touchpadAccess()
{
    const QStringList nodes = probes_.touchpadNodes();
    if (nodes.isEmpty())
        return TouchpadAccess::noTouchpad;
    for (const QString& node : nodes)
        if (probes_.isReadable(node))
            return TouchpadAccess::readable;
    return probes_.isTouchpadRuleInstalled() ? TouchpadAccess::unreadableRuleInstalled : TouchpadAccess::unreadable;
}

bool LinuxPrivacyAccess::touchpadRuleInstalled()
{
    const QString name = QFileInfo(QString::fromLatin1(touchpadRulePath)).fileName();
    // Only the presence of a file of that name is checked, not its contents; the first folder that
    // has it ends the search.
    for (const char* folder : { "/etc/udev/rules.d", "/run/udev/rules.d", "/usr/lib/udev/rules.d", "/lib/udev/rules.d" })
        if (QFileInfo::exists(QString::fromLatin1(folder) + QLatin1Char('/') + name))
            return true;
    return false;
}

bool LinuxPrivacyAccess::requestAccessibility(bool prompt)
{
    const bool trusted = isAccessibilityTrusted();
    // The result is the state before the panel opens; showing help does not change it.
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
    // Addresses that name no pane return false and open nothing.
    if (!pane)
        return false;
    probes_.presentHelp(*pane);
    return true;
}

void LinuxPrivacyAccess::showHelpPanel(PrivacyPane pane, TouchpadAccess touchpad)
{
    HelpPanels::show(pane, helpText(pane, touchpad));
}

} // namespace tavirel
