/*
 * Opens a touchpad event node read-only and checks its slot count with the kernel before libevdev
 * allocates for it; after that the node is read through libevdev. The constructor copies the
 * multitouch axes libevdev reports. next() turns each libevdev read into an event, a drop, an
 * empty queue or the device's end. appendCurrentState replays libevdev's per-slot state as events.
 * libevdev's error messages go to a Complaints object owned by the source, which limits them per
 * device.
 */
#include "Platform/Touchpad/LibevdevEventSource.h"

#include "Platform/Log/Log.h"

#include <fcntl.h>
#include <libevdev/libevdev.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

namespace tavirel {

namespace {

constexpr const char* touchpadLog = "Touchpad";

constexpr uint16_t slotStateCodes[] = { ABS_MT_TRACKING_ID, ABS_MT_POSITION_X, ABS_MT_POSITION_Y, ABS_MT_TOUCH_MAJOR,
    ABS_MT_TOUCH_MINOR, ABS_MT_PRESSURE, ABS_MT_TOOL_TYPE };
constexpr uint16_t touchpadAxisCodes[] = { ABS_MT_SLOT, ABS_MT_POSITION_X, ABS_MT_POSITION_Y, ABS_MT_TOUCH_MAJOR,
    ABS_MT_TOUCH_MINOR, ABS_MT_PRESSURE, ABS_MT_TOOL_TYPE };

EvdevEvent evdevEventFrom(const input_event& raw)
{
    // Seconds and microseconds become one double: 5 s and 250000 µs give 5.25.
    return { static_cast<double>(raw.input_event_sec) + static_cast<double>(raw.input_event_usec) * 1e-6, raw.type,
        raw.code, raw.value };
}

void logFromLibevdev(const libevdev*, libevdev_log_priority, void* data, const char*, int, const char*,
    const char* format, va_list args)
{
    // data is the Complaints pointer given at registration. The source owns it, and it is
    // destroyed only after libevdev_free in the destructor.
    static_cast<LibevdevEventSource::Complaints*>(data)->say(format, args);
}

} // namespace

std::optional<QString> LibevdevEventSource::slotCountRefusal(int minimum, int maximum)
{
    // libevdev counts the slots as maximum + 1; the minimum is 0 on every real device.
    const long long count = static_cast<long long>(maximum) + 1;
    // The count is worked out in a wider type so a maximum of INT_MAX cannot overflow. (0, 9)
    // gives 10 and passes. (0, 64) gives 65 and is refused with the count. (0, -1), or a minimum
    // above the maximum, is refused with the range.
    if (minimum <= maximum && count >= 0 && count <= largestSlotCount)
        return std::nullopt;
    if (count <= 0 || minimum > maximum)
        return QStringLiteral("it declares multitouch slots from %1 to %2").arg(minimum).arg(maximum);
    return QStringLiteral("it declares %1 multitouch slots, and a touchpad has at most %2").arg(count).arg(largestSlotCount);
}

void LibevdevEventSource::Complaints::say(const char* format, va_list args)
{
    // fetch_add gives each message its own number across threads: numbers 0 to 4 are logged,
    // number 5 logs the notice, and later ones log nothing.
    const int seen = count.fetch_add(1);
    if (seen > complaintsShown)
        return;
    if (seen == complaintsShown) {
        Log::warning(touchpadLog, QStringLiteral("%1: more complaints about its events are not shown").arg(path));
        return;
    }
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    Log::warning(touchpadLog, QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(text).trimmed()));
}

std::unique_ptr<LibevdevEventSource> LibevdevEventSource::open(const char* path)
{
    // Read-only and never grabbed: the desktop keeps receiving the touchpad as before.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    // The slot count is asked of the kernel first: libevdev would allocate for whatever it declares.
    input_absinfo slotAxis { };
    // Without a slot axis the ioctl fails and this check is skipped; isUsable() then refuses the
    // node below.
    if (::ioctl(fd, EVIOCGABS(ABS_MT_SLOT), &slotAxis) == 0) {
        if (const auto refusal = slotCountRefusal(slotAxis.minimum, slotAxis.maximum)) {
            Log::warning(touchpadLog, QStringLiteral("Touchpad %1 is not read: %2.").arg(QString::fromLocal8Bit(path), *refusal));
            ::close(fd);
            return nullptr;
        }
    }
    auto complaints = std::make_unique<Complaints>();
    complaints->path = QString::fromLocal8Bit(path);
    libevdev* device = libevdev_new();
    if (!device) {
        ::close(fd);
        return nullptr;
    }
    libevdev_set_device_log_function(device, logFromLibevdev, LIBEVDEV_LOG_ERROR, complaints.get());
    if (libevdev_set_fd(device, fd) < 0) {
        libevdev_free(device);
        ::close(fd);
        return nullptr;
    }
    auto source = std::unique_ptr<LibevdevEventSource>(new LibevdevEventSource(fd, device, std::move(complaints)));
    // Returning null here destroys the source, whose destructor frees the device and closes the
    // descriptor.
    if (!source->axes_.isUsable())
        return nullptr;
    // Event times on the same clock as Uptime.
    libevdev_set_clock_id(device, CLOCK_MONOTONIC);
    return source;
}

LibevdevEventSource::LibevdevEventSource(int fd, libevdev* device, std::unique_ptr<Complaints> complaints)
    : fd_(fd)
    , device_(device)
    , complaints_(std::move(complaints))
{
    for (uint16_t code : touchpadAxisCodes) {
        const input_absinfo* info
            = libevdev_has_event_code(device, EV_ABS, code) ? libevdev_get_abs_info(device, code) : nullptr;
        if (info)
            *axes_.axisFor(code) = { true, info->minimum, info->maximum, info->resolution };
    }
}

LibevdevEventSource::~LibevdevEventSource()
{
    libevdev_free(device_);
    ::close(fd_);
}

EvdevEventSource::Read LibevdevEventSource::next(EvdevEvent& event)
{
    input_event raw { };
    int rc = libevdev_next_event(device_, LIBEVDEV_READ_FLAG_NORMAL, &raw);
    if (rc == LIBEVDEV_READ_STATUS_SUCCESS) {
        event = evdevEventFrom(raw);
        return Read::event;
    }
    if (rc == LIBEVDEV_READ_STATUS_SYNC) {
        // The event from a sync status carries the time at which events were dropped, and the
        // reader resyncs at that time.
        event = evdevEventFrom(raw);
        // libevdev reads the device's state back; its delta is not needed, the reader takes the
        // whole state afterwards.
        input_event ignored { };
        // Reading with the sync flag empties libevdev's sync queue. -EAGAIN afterwards means the
        // queue was emptied and normal reading can go on; anything else ends the device.
        while ((rc = libevdev_next_event(device_, LIBEVDEV_READ_FLAG_SYNC, &ignored)) == LIBEVDEV_READ_STATUS_SYNC) { }
        return rc == -EAGAIN ? Read::dropped : Read::gone;
    }
    if (rc == -EAGAIN || rc == -EINTR)
        return Read::again;
    return Read::gone;
}

void LibevdevEventSource::appendCurrentState(std::vector<EvdevEvent>& events, double time)
{
    const int slotCount = libevdev_get_num_slots(device_);
    for (int slot = 0; slot < slotCount; ++slot) {
        // Each slot is selected before its values. A device with two slots and tracking id, X and
        // Y gives 2 × (1 + 3) + 1 = 9 events, counting the final reselection.
        events.push_back({ time, EV_ABS, ABS_MT_SLOT, slot });
        for (uint16_t code : slotStateCodes) {
            if (libevdev_has_event_code(device_, EV_ABS, code))
                events.push_back({ time, EV_ABS, code, libevdev_get_slot_value(device_, static_cast<unsigned>(slot), code) });
        }
    }
    if (slotCount > 0)
        events.push_back({ time, EV_ABS, ABS_MT_SLOT, libevdev_get_current_slot(device_) });
}

} // namespace tavirel
