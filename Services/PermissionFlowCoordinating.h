#pragma once

#include "Services/PermissionPane.h"

#include <QRectF>

namespace tavirel {

// How the popover's permissions card and the tour start and end a permission hand-off.
class PermissionFlowCoordinating {
public:
    virtual ~PermissionFlowCoordinating() = default;
    // Opens a hand-off for `pane`; the guide's panel shows beside `sourceFrameInScreen`.
    virtual void start(PermissionPane pane, const QRectF& sourceFrameInScreen) = 0;
    // Ends the open hand-off without any relaunch.
    virtual void cancel() = 0;
};

} // namespace tavirel
