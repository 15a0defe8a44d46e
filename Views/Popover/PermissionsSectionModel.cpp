#include "Views/Popover/PermissionsSectionModel.h"

namespace tavirel::PermissionsSectionModel {

Content content(const Inputs& in)
{
    Content result;
    if (in.permissionsSatisfied) {
        result.granted = true;
        return result;
    }
    if (!in.backgroundControlReady)
        result.requests.push_back({ PermissionPane::inputMonitoring, QStringLiteral("Grant Input Monitoring"),
            QStringLiteral("Lets the zeri work while other apps are active.") });
    if (in.needsAccessibilityPermission && !in.accessibilityTrusted)
        result.requests.push_back({ PermissionPane::accessibility, QStringLiteral("Grant Accessibility"),
            in.controlTarget == ControlTarget::brightness ? QStringLiteral("Required for brightness control.")
                                                          : QStringLiteral("Required for the Play/Pause media key.") });
    result.hint = in.rawTrackpadReady
        ? QStringLiteral("Background control is active. The Input Monitoring grant may update after a relaunch.")
        : QStringLiteral("Tap Grant, then drag the Tavirel icon into the Settings list.");
    return result;
}

QRectF sourceFrame(const QPointF& pointer)
{
    return { pointer.x() - 16, pointer.y() - 16, 32, 32 };
}

} // namespace tavirel::PermissionsSectionModel
