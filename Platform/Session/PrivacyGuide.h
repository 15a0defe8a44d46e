#pragma once

#include "Platform/Session/PrivacyAccess.h"

#include <QRectF>

namespace tavirel {

// The guide through one privacy permission at a time: a help panel that tells the user the exact
// commands that grant it, and the state of each permission. Main thread only.
class PrivacyGuide {
public:
    virtual ~PrivacyGuide() = default;

    // Shows the pane's help panel near `sourceFrameInScreen` (desktop coordinates) and makes it the
    // active window; the guide follows that pane from now on (a panel left open for another pane
    // stays open).
    virtual void authorize(PrivacyPane pane, const QRectF& sourceFrameInScreen) = 0;
    // Closes the help panel of the pane followed, when one is open.
    virtual void closePanel() = 0;
    // Whether the pane's permission is held now. Input Monitoring reads as not held until its
    // status is registered.
    virtual bool isGranted(PrivacyPane pane) = 0;
    virtual void registerInputMonitoringStatus() = 0;
    // The help panel is open, whatever window is active (it may be behind other windows).
    virtual bool isPanelOpen() const = 0;
};

} // namespace tavirel
