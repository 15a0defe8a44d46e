/*
 * Guides the person towards a permission by opening its help panel near the asking control. It
 * remembers the panel and pane it opened, so it can close that panel when asked or on destruction.
 * Input Monitoring counts as granted only once registered and readable.
 */
#include "Platform/Session/LinuxPrivacyGuide.h"

#include "Platform/Session/HelpPanels.h"

#include <QWidget>

namespace tavirel {

LinuxPrivacyGuide::LinuxPrivacyGuide(PrivacyAccess& access)
    : access_(access)
{
    HelpPanels::watchInput();
}

LinuxPrivacyGuide::~LinuxPrivacyGuide()
{
    closePanel();
}

void LinuxPrivacyGuide::authorize(PrivacyPane pane, const QRectF& sourceFrameInScreen)
{
    const QString helpText = PrivacyAccess::helpText(
        pane, pane == PrivacyPane::inputMonitoring ? access_.touchpadAccess() : TouchpadAccess::readable);
    // A panel of another permission left open stays: this guide follows the one asked for now.
    panelPane_ = pane;
    panel_ = HelpPanels::show(pane, helpText, sourceFrameInScreen);
}

void LinuxPrivacyGuide::closePanel()
{
    if (panel_)
        HelpPanels::close(panelPane_);
    panel_.clear();
}

bool LinuxPrivacyGuide::isGranted(PrivacyPane pane)
{
    if (pane == PrivacyPane::inputMonitoring)
        return inputMonitoringRegistered_ && access_.isInputMonitoringTrusted();
    return access_.isAccessibilityTrusted();
}

bool LinuxPrivacyGuide::isPanelOpen() const
{
    return panel_ && panel_->isVisible();
}

} // namespace tavirel
