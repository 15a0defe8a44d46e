#include "Platform/Session/LinuxPrivacyAccess.h"
#include "Platform/Session/PrivacyAccess.h"
#include "Platform/Keys/KeyEvents.h"
#include "Platform/Session/PrivacyAccessTouchpadNodes.h"
#include <QApplication>
#include <QMessageBox>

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
        probes_.presentHelp = showHelpPanel;
}

bool LinuxPrivacyAccess::isAccessibilityTrusted()
{
    return probes_.canSynthesize();
}

bool LinuxPrivacyAccess::isInputMonitoringTrusted()
{
    for (const QString& node : probes_.touchpadNodes())
        if (probes_.isReadable(node))
            return true;
    return false;
}

bool LinuxPrivacyAccess::requestAccessibility(bool prompt)
{
    const bool trusted = isAccessibilityTrusted();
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
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    auto* box = new QMessageBox(QMessageBox::Information, title(pane), helpText(pane), QMessageBox::Close);
    box->setTextFormat(Qt::PlainText);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

} // namespace tavirel
