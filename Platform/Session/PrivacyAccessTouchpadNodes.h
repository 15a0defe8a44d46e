#pragma once

#include <QStringList>

namespace tavirel {

// The event nodes (/dev/input/event*) of the touchpads libudev knows (ID_INPUT_TOUCHPAD=1), in the
// order udev lists them. Empty when there are none or udev cannot be asked.
QStringList touchpadEventNodes();

// Whether the node can be opened for reading now (the touchpad rule grants this to the seat's user).
bool isEventNodeReadable(const QString& node);

} // namespace tavirel
