/*
 * Turns the listed touchpads into one frame stream. start() publishes this backend in a
 * process-wide weak slot and registers a static callback on each device; that callback forwards
 * every frame to whichever backend the slot names. stop() unregisters only the armed devices and
 * clears the slot only while it still names this backend.
 */
#include "Services/MultitouchSupportBackend.h"

#include <atomic>

namespace tavirel {

namespace {
// Written on the main thread, read on reader threads.
std::atomic<std::weak_ptr<MultitouchSupportBackend>>& active()
{
    // Held weakly, so the slot never keeps a backend alive; an expired entry reads as no backend.
    static std::atomic<std::weak_ptr<MultitouchSupportBackend>> backend;
    return backend;
}
} // namespace

std::shared_ptr<MultitouchSupportBackend> MultitouchSupportBackend::create(MultitouchDevices& source)
{
    std::vector<std::shared_ptr<MultitouchDevice>> devices;
    // Null entries from the device list are dropped; when none remain, create returns null.
    for (auto& device : source.createDeviceList()) {
        if (device)
            devices.push_back(std::move(device));
    }
    if (devices.empty())
        return nullptr;
    return std::shared_ptr<MultitouchSupportBackend>(new MultitouchSupportBackend(std::move(devices)));
}

MultitouchSupportBackend::MultitouchSupportBackend(std::vector<std::shared_ptr<MultitouchDevice>> devices)
    : devices_(std::move(devices))
{
}

MultitouchSupportBackend::~MultitouchSupportBackend()
{
    stop();
}

std::shared_ptr<MultitouchSupportBackend> MultitouchSupportBackend::activeBackend()
{
    return active().load().lock();
}

int64_t MultitouchSupportBackend::start()
{
    // Published before any callback is registered, so the first frames already find this backend.
    active().store(weak_from_this());
    // Cleared so that a second start() does not list any device twice.
    armedDevices_.clear();
    for (const auto& device : devices_) {
        device->registerContactFrameCallback(&MultitouchSupportBackend::callback);
        device->start(); // a device whose start fails still counts as armed, as the caller cannot tell
        armedDevices_.push_back(device);
    }
    return activeDeviceCount();
}

void MultitouchSupportBackend::stop()
{
    for (const auto& device : armedDevices_) {
        device->unregisterContactFrameCallback();
        device->stop();
    }
    armedDevices_.clear();
    // A backend started later keeps its place in the slot.
    if (activeBackend().get() == this)
        active().store({ });
}

void MultitouchSupportBackend::handle(std::span<const TrackpadContact> contacts)
{
    onContacts(contacts);
}

void MultitouchSupportBackend::callback(std::span<const TrackpadContact> contacts, double)
{
    // The callback is a plain function with no object, so it finds its target through the slot on
    // each frame; the timestamp is ignored.
    auto backend = activeBackend();
    if (!backend)
        return; // no backend is active: the frame is dropped
    backend->handle(contacts);
}

} // namespace tavirel
