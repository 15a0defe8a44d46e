/*
 * Lists touchpad event nodes through libudev and tests whether a node can be opened. Each udev
 * object created here is released before the function returns, whatever the outcome.
 */
#include "Platform/Session/PrivacyAccessTouchpadNodes.h"

#include <QFile>

#include <fcntl.h>
#include <libudev.h>
#include <unistd.h>

namespace tavirel {

QStringList touchpadEventNodes()
{
    QStringList nodes;
    udev* context = udev_new();
    if (!context)
        return nodes;
    udev_enumerate* enumerate = udev_enumerate_new(context);
    if (enumerate) {
        udev_enumerate_add_match_subsystem(enumerate, "input");
        udev_enumerate_add_match_property(enumerate, "ID_INPUT_TOUCHPAD", "1");
        udev_enumerate_scan_devices(enumerate);
        udev_list_entry* entry = nullptr;
        udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate))
        {
            udev_device* device = udev_device_new_from_syspath(context, udev_list_entry_get_name(entry));
            if (!device)
                continue;
            const char* node = udev_device_get_devnode(device);
            // Only devices that have a device node and whose sysname starts with "event" are kept,
            // so other nodes that match the same properties are skipped.
            if (node && QByteArray(udev_device_get_sysname(device)).startsWith("event"))
                nodes << QFile::decodeName(node);
            udev_device_unref(device);
        }
        udev_enumerate_unref(enumerate);
    }
    udev_unref(context);
    return nodes;
}

bool isEventNodeReadable(const QString& node)
{
    // O_NONBLOCK keeps the open from waiting on the device, and the descriptor is closed at once,
    // since only the permission to open it is being tested.
    const int fd = ::open(QFile::encodeName(node).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace tavirel
