#pragma once

#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>
#include <vector>

namespace tavirel {

// A display is named by its connector ("eDP-1", "HDMI-2"): the name the X server gives the output,
// which stays the same across restarts of the program and of the display server.
using DisplayID = QString;

// One screen of the desktop as the windowing toolkit lists it.
struct DisplayScreen {
    std::optional<DisplayID> id; // empty when the toolkit gives the screen no connector name
    QRect frame;                 // in the desktop's device-independent coordinates, y pointing down
};

// The display list, the built-in test and the pointer position. Main thread only.
class Displays {
public:
    virtual ~Displays() = default;

    // Every screen, the primary one first.
    virtual std::vector<DisplayScreen> screens() const = 0;
    // The pointer, in the coordinates of the screens' frames.
    virtual QPoint pointerLocation() const = 0;
    // The display holding the primary screen; an empty id when there is no screen at all.
    virtual DisplayID mainDisplayID() const = 0;
    // A laptop's own panel: its connector is embedded DisplayPort, LVDS or DSI.
    virtual bool isBuiltin(const DisplayID& display) const { return isBuiltinConnector(display); }

    static bool isBuiltinConnector(const QString& connectorName);
    // Whether `point` lies in `frame`: left and top edges inside, right and bottom edges outside,
    // so that a point on the border of two side-by-side screens belongs to exactly one of them.
    static bool frameContains(const QRect& frame, const QPoint& point);
};

} // namespace tavirel
