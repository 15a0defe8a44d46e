#include "Platform/Touchpad/LinuxMultitouchDevices.h"

#include "Platform/Touchpad/EvdevMultitouchDevice.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <libevdev/libevdev.h>
#include <libudev.h>
#include <linux/input.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string_view>

namespace tavirel {

namespace {

constexpr uint16_t stateCodes[] = { ABS_MT_TRACKING_ID, ABS_MT_POSITION_X, ABS_MT_POSITION_Y, ABS_MT_TOUCH_MAJOR,
    ABS_MT_TOUCH_MINOR, ABS_MT_PRESSURE, ABS_MT_TOOL_TYPE };
constexpr uint16_t axisCodes[] = { ABS_MT_SLOT, ABS_MT_POSITION_X, ABS_MT_POSITION_Y, ABS_MT_TOUCH_MAJOR,
    ABS_MT_TOUCH_MINOR, ABS_MT_PRESSURE, ABS_MT_TOOL_TYPE };

bool isTouchpadEventNode(udev_device* device)
{
    const char* node = udev_device_get_devnode(device);
    const char* touchpad = udev_device_get_property_value(device, "ID_INPUT_TOUCHPAD");
    return node && std::string_view(node).starts_with("/dev/input/event") && touchpad
        && std::string_view(touchpad) == "1";
}

// An opened event node read through libevdev.
class LibevdevEventSource final : public EvdevEventSource {
public:
    static std::unique_ptr<LibevdevEventSource> open(const char* path)
    {
        // Read-only and never grabbed: the desktop keeps receiving the touchpad as before.
        const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return nullptr;
        libevdev* device = nullptr;
        if (libevdev_new_from_fd(fd, &device) < 0) {
            ::close(fd);
            return nullptr;
        }
        auto source = std::unique_ptr<LibevdevEventSource>(new LibevdevEventSource(fd, device));
        if (!source->axes_.isUsable())
            return nullptr;
        // Event times on the same clock as Uptime.
        libevdev_set_clock_id(device, CLOCK_MONOTONIC);
        return source;
    }

    ~LibevdevEventSource() override
    {
        libevdev_free(device_);
        ::close(fd_);
    }

    int fd() const override { return fd_; }
    const EvdevTouchpadAxes& axes() const override { return axes_; }

    Read next(EvdevEvent& event) override
    {
        input_event raw { };
        int rc = libevdev_next_event(device_, LIBEVDEV_READ_FLAG_NORMAL, &raw);
        if (rc == LIBEVDEV_READ_STATUS_SUCCESS) {
            event = convert(raw);
            return Read::event;
        }
        if (rc == LIBEVDEV_READ_STATUS_SYNC) {
            event = convert(raw);
            // libevdev reads the device's state back; its delta is not needed, the reader takes the
            // whole state afterwards.
            input_event ignored { };
            while (
                (rc = libevdev_next_event(device_, LIBEVDEV_READ_FLAG_SYNC, &ignored)) == LIBEVDEV_READ_STATUS_SYNC) { }
            return rc == -EAGAIN ? Read::dropped : Read::gone;
        }
        if (rc == -EAGAIN || rc == -EINTR)
            return Read::again;
        return Read::gone;
    }

    void appendCurrentState(std::vector<EvdevEvent>& events, double time) override
    {
        const int slotCount = libevdev_get_num_slots(device_);
        for (int slot = 0; slot < slotCount; ++slot) {
            events.push_back({ time, EV_ABS, ABS_MT_SLOT, slot });
            for (uint16_t code : stateCodes) {
                if (libevdev_has_event_code(device_, EV_ABS, code))
                    events.push_back(
                        { time, EV_ABS, code, libevdev_get_slot_value(device_, static_cast<unsigned>(slot), code) });
            }
        }
        if (slotCount > 0)
            events.push_back({ time, EV_ABS, ABS_MT_SLOT, libevdev_get_current_slot(device_) });
    }

private:
    LibevdevEventSource(int fd, libevdev* device)
        : fd_(fd)
        , device_(device)
    {
        for (uint16_t code : axisCodes) {
            const input_absinfo* info
                = libevdev_has_event_code(device, EV_ABS, code) ? libevdev_get_abs_info(device, code) : nullptr;
            if (info)
                *axes_.axisFor(code) = { true, info->minimum, info->maximum, info->resolution };
        }
    }

    static EvdevEvent convert(const input_event& raw)
    {
        return { static_cast<double>(raw.input_event_sec) + static_cast<double>(raw.input_event_usec) * 1e-6, raw.type,
            raw.code, raw.value };
    }

    int fd_;
    libevdev* device_;
    EvdevTouchpadAxes axes_;
};

struct UdevDeleter {
    void operator()(udev* context) const { udev_unref(context); }
    void operator()(udev_enumerate* enumerate) const { udev_enumerate_unref(enumerate); }
    void operator()(udev_device* device) const { udev_device_unref(device); }
    void operator()(udev_monitor* monitor) const { udev_monitor_unref(monitor); }
};
template <typename T> using UdevPtr = std::unique_ptr<T, UdevDeleter>;

} // namespace

// The udev monitor, watched on the main thread while observers exist.
struct LinuxMultitouchDevices::Hotplug {
    UdevPtr<udev> context;
    UdevPtr<udev_monitor> monitor;
    std::unique_ptr<QSocketNotifier> notifier;
    std::function<void()> notify;
};

LinuxMultitouchDevices::LinuxMultitouchDevices() = default;

LinuxMultitouchDevices::~LinuxMultitouchDevices() = default;

std::vector<std::shared_ptr<MultitouchDevice>> LinuxMultitouchDevices::createDeviceList()
{
    std::vector<std::shared_ptr<MultitouchDevice>> devices;
    UdevPtr<udev> context(udev_new());
    if (!context)
        return devices;
    UdevPtr<udev_enumerate> enumerate(udev_enumerate_new(context.get()));
    if (!enumerate)
        return devices;
    udev_enumerate_add_match_subsystem(enumerate.get(), "input");
    udev_enumerate_add_match_property(enumerate.get(), "ID_INPUT_TOUCHPAD", "1");
    if (udev_enumerate_scan_devices(enumerate.get()) < 0)
        return devices;
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.get()))
    {
        UdevPtr<udev_device> device(udev_device_new_from_syspath(context.get(), udev_list_entry_get_name(entry)));
        if (!device || !isTouchpadEventNode(device.get()))
            continue;
        // A node that cannot be opened (no permission) or decoded (no multitouch slots) is no source.
        if (auto source = LibevdevEventSource::open(udev_device_get_devnode(device.get())))
            devices.push_back(std::make_shared<EvdevMultitouchDevice>(std::move(source), Uptime::system()));
    }
    return devices;
}

std::unique_ptr<MultitouchDevices::Observation> LinuxMultitouchDevices::observeDevices(std::function<void()> onChange)
{
    if (!hotplug_) {
        auto hotplug = std::make_shared<Hotplug>();
        hotplug->context.reset(udev_new());
        if (hotplug->context)
            hotplug->monitor.reset(udev_monitor_new_from_netlink(hotplug->context.get(), "udev"));
        if (hotplug->monitor
            && udev_monitor_filter_add_match_subsystem_devtype(hotplug->monitor.get(), "input", nullptr) >= 0
            && udev_monitor_enable_receiving(hotplug->monitor.get()) >= 0) {
            hotplug->notifier
                = std::make_unique<QSocketNotifier>(udev_monitor_get_fd(hotplug->monitor.get()), QSocketNotifier::Read);
            hotplug->notify = observerNotifier();
            std::weak_ptr<Hotplug> weak = hotplug;
            QObject::connect(hotplug->notifier.get(), &QSocketNotifier::activated, hotplug->notifier.get(), [weak] {
                auto strong = weak.lock();
                if (!strong)
                    return;
                bool changed = false;
                while (UdevPtr<udev_device> device { udev_monitor_receive_device(strong->monitor.get()) }) {
                    const char* action = udev_device_get_action(device.get());
                    const std::string_view what = action ? action : "";
                    if ((what == "add" || what == "remove") && isTouchpadEventNode(device.get()))
                        changed = true;
                }
                if (changed)
                    strong->notify();
            });
        }
        hotplug_ = std::move(hotplug);
    }
    return addObserver(std::move(onChange));
}

MultitouchDevices& MultitouchDevices::system()
{
    static LinuxMultitouchDevices devices;
    return devices;
}

} // namespace tavirel
