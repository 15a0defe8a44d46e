#include "Platform/Display/Displays.h"

namespace tavirel {

bool Displays::isBuiltinConnector(const QString& connectorName)
{
    // X drivers spell them "eDP-1", "eDP1", "LVDS-1", "DSI-1"; a few older ones in other letter cases.
    for (const char* prefix : { "eDP", "LVDS", "DSI" })
        if (connectorName.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
            return true;
    return false;
}

bool Displays::frameContains(const QRect& frame, const QPoint& point)
{
    const qint64 x = point.x(), y = point.y();
    return x >= frame.x() && x < qint64(frame.x()) + frame.width() && y >= frame.y()
        && y < qint64(frame.y()) + frame.height();
}

} // namespace tavirel
