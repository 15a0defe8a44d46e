/*
 * Finds touchpads through libudev and watches for them being plugged in or out. createDeviceList
 * enumerates input devices tagged as touchpads and keeps their /dev/input/event nodes. Each node
 * LibevdevEventSource accepts is wrapped in an EvdevMultitouchDevice, not yet started.
 * observeDevices builds one udev monitor on first use and watches its socket with a
 * QSocketNotifier. On each touchpad add or remove, it calls the observers through the base class's
 * notifier.
 */
#include "Platform/Touchpad/LinuxMultitouchDevices.h"

#include "Platform/Touchpad/EvdevMultitouchDevice.h"
#include "Platform/Touchpad/LibevdevEventSource.h"

#include <QSocketNotifier>

#include <libudev.h>

#include <string_view>

namespace tavirel {

namespace {

bool isTouchpadEventNode(udev_device* device)
{
    const char* node = udev_device_get_devnode(device);
    const char* touchpad = udev_device_get_property_value(device, "ID_INPUT_TOUCHPAD");
    // Only nodes under /dev/input/event with the property set to "1" pass; devices without a node,
    // or with another kind of node, are left out.
    return node && std::string_view(node).starts_with("/dev/input/event") && touchpad
        && std::string_view(touchpad) == "1";
}

// One deleter serves every udev handle type, picked by overload, so each UdevPtr drops its own
// kind of reference.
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
    // A failure before the scan returns an empty list; devices that cannot be created or opened
    // are only skipped.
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
            // The slot holds Hotplug weakly: the notifier it lives in belongs to Hotplug, so a
            // strong copy would keep Hotplug alive through itself.
            std::weak_ptr<Hotplug> weak = hotplug;
            // With the notifier as context object, the lambda is disconnected when the notifier is
            // destroyed.
            QObject::connect(hotplug->notifier.get(), &QSocketNotifier::activated, hotplug->notifier.get(), [weak] {
                auto strong = weak.lock();
                if (!strong)
                    return;
                bool changed = false;
                // All pending devices are taken in one wake-up, so several changes at once notify
                // the observers only once.
                while (UdevPtr<udev_device> device { udev_monitor_receive_device(strong->monitor.get()) }) {
                    const char* action = udev_device_get_action(device.get());
                    const std::string_view what = action ? action : "";
                    // Only additions and removals of touchpad event nodes count; other actions and
                    // other input devices are ignored.
                    if ((what == "add" || what == "remove") && isTouchpadEventNode(device.get()))
                        changed = true;
                }
                if (changed)
                    strong->notify();
            });
        }
        // Kept even when the monitor could not be set up, so later calls only add an observer.
        hotplug_ = std::move(hotplug);
    }
    return addObserver(std::move(onChange));
}

MultitouchDevices& MultitouchDevices::system()
{
    // Built on first use and lives until the program ends.
    static LinuxMultitouchDevices devices;
    return devices;
}

} // namespace tavirel
