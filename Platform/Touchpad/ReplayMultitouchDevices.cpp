/*
 * Plays recorded evdev event streams as touchpads. Each Touchpad holds its recording, a decoder, a
 * read cursor and weak links to the ReplayDevices listed for it, and it is shared by the owner's
 * list and by those devices. deliverNextFrame picks the plugged touchpad whose next event is
 * earliest and feeds its events to the decoder until a frame completes. deliver then moves the
 * optional clock forward and hands the frame to every live, started device of that touchpad.
 * unplug ends the decoder's stream and sends an empty frame if fingers were down, and
 * createDeviceList makes fresh devices on every call, so devices from earlier lists keep receiving
 * while their holders keep them.
 */
#include "Platform/Touchpad/ReplayMultitouchDevices.h"

#include "Platform/Touchpad/EvdevContactDecoder.h"
#include "Platform/Time/MainQueue.h"

#include <algorithm>
#include <cerrno>
#include "Platform/Time/ManualUptime.h"

namespace tavirel {

namespace {
// Declared ahead because Touchpad holds weak links to it before the class is defined.
class ReplayDevice;
}

struct ReplayMultitouchDevices::Touchpad {
    explicit Touchpad(EvdevRecording played)
        : recording(std::move(played))
        , decoder(recording.axes)
    {
    }

    EvdevRecording recording;
    EvdevContactDecoder decoder;
    // Index of the next event in `recording.events` not yet fed to the decoder.
    size_t cursor = 0;
    // Time of the last event fed or frame delivered; unplug uses it as the time of the stream's
    // end and of the lift.
    double lastTime = 0;
    bool fingersDown = false; // the last delivered frame had contacts
    bool plugged = true;
    // Weak, so devices their holders dropped expire; expired entries are pruned only in
    // createDeviceList.
    std::vector<std::weak_ptr<ReplayDevice>> devices;
};

namespace {

class ReplayDevice final : public MultitouchDevice {
public:
    explicit ReplayDevice(std::shared_ptr<ReplayMultitouchDevices::Touchpad> touchpad)
        : touchpad_(std::move(touchpad))
    {
    }

    void registerContactFrameCallback(FrameCallback callback) override { callback_ = std::move(callback); }
    void unregisterContactFrameCallback() override { callback_ = nullptr; }
    int start() override
    {
        // Once unplugged, start fails with -ENODEV, but a device started before stays started.
        if (!touchpad_->plugged)
            return -ENODEV;
        started_ = true;
        return 0;
    }
    int stop() override
    {
        started_ = false;
        return 0;
    }

    bool started() const { return started_; }
    // A frame for a device that is not started, or has no callback, is dropped.
    void deliver(std::span<const TrackpadContact> contacts, double time) const
    {
        if (started_ && callback_)
            callback_(contacts, time);
    }

private:
    std::shared_ptr<ReplayMultitouchDevices::Touchpad> touchpad_;
    FrameCallback callback_;
    bool started_ = false;
};

} // namespace

ReplayMultitouchDevices::ReplayMultitouchDevices(ManualUptime* clock, double timeOffset)
    : clock_(clock)
    , timeOffset_(timeOffset)
{
}

ReplayMultitouchDevices::~ReplayMultitouchDevices() = default;

size_t ReplayMultitouchDevices::plugIn(EvdevRecording recording, bool announce)
{
    touchpads_.push_back(std::make_shared<Touchpad>(std::move(recording)));
    if (announce)
        MainQueue::post(observerNotifier());
    // Touchpads are never removed from the list, so a returned index stays valid for unplug and
    // deliverFrame.
    return touchpads_.size() - 1;
}

void ReplayMultitouchDevices::unplug(size_t index)
{
    // at() throws std::out_of_range for an index that was never returned.
    Touchpad& touchpad = *touchpads_.at(index);
    // A second unplug of the same touchpad does nothing.
    if (!touchpad.plugged)
        return;
    touchpad.plugged = false;
    touchpad.decoder.endOfStream(touchpad.lastTime);
    // The lift is an empty frame at `lastTime`, sent only when the last delivered frame had
    // contacts.
    if (touchpad.fingersDown)
        deliver(touchpad, { }, touchpad.lastTime);
    MainQueue::post(observerNotifier());
}

bool ReplayMultitouchDevices::deliverNextFrame()
{
    // Repeats when the chosen stream runs out inside a frame, since that stream is then skipped.
    for (;;) {
        Touchpad* next = nullptr;
        for (const auto& touchpad : touchpads_) {
            if (!touchpad->plugged || touchpad->cursor >= touchpad->recording.events.size())
                continue;
            // Strict less-than: on equal times the touchpad earlier in the list wins, e.g. both
            // next at 1.5 → touchpad 0.
            if (!next || touchpad->recording.events[touchpad->cursor].time < next->recording.events[next->cursor].time)
                next = touchpad.get();
        }
        if (!next)
            return false;
        const auto& events = next->recording.events;
        while (next->cursor < events.size()) {
            // The cursor moves before feeding, so the event that completes a frame counts as
            // consumed.
            const EvdevEvent& event = events[next->cursor++];
            next->lastTime = event.time;
            if (next->decoder.feed(event)) {
                // The frame carries the decoder's frame time, not the time of the event that
                // completed it.
                deliver(*next, next->decoder.frame(), next->decoder.frameTime());
                return true;
            }
        }
        // This stream ended inside a frame; go on with the others.
    }
}

int ReplayMultitouchDevices::deliverAll(const std::function<void()>& afterEachFrame)
{
    int frames = 0;
    while (deliverNextFrame()) {
        ++frames;
        if (afterEachFrame)
            afterEachFrame();
    }
    return frames;
}

void ReplayMultitouchDevices::deliverFrame(size_t index, std::span<const TrackpadContact> contacts, double time)
{
    Touchpad& touchpad = *touchpads_.at(index);
    // Sets `lastTime` so a later unplug lifts at this time; the cursor is untouched, so recorded
    // frames still play.
    touchpad.lastTime = time;
    deliver(touchpad, contacts, time);
}

void ReplayMultitouchDevices::deliver(Touchpad& touchpad, std::span<const TrackpadContact> contacts, double time)
{
    touchpad.fingersDown = !contacts.empty();
    // Only moves forward: clock at 10, time 3, offset 5 → max(10, 8) stays 10; time 7 → 12.
    if (clock_)
        clock_->set(std::max(clock_->now(), time + timeOffset_));
    // A callback may list or drop devices, so deliver to the ones present now.
    const auto devices = touchpad.devices;
    for (const auto& weak : devices) {
        if (auto device = weak.lock())
            device->deliver(contacts, time + timeOffset_);
    }
}

int ReplayMultitouchDevices::startedDeviceCount() const
{
    int count = 0;
    for (const auto& touchpad : touchpads_) {
        for (const auto& weak : touchpad->devices) {
            // Counts across all touchpads, unplugged ones included, only devices still held
            // somewhere.
            if (auto device = weak.lock(); device && device->started())
                ++count;
        }
    }
    return count;
}

std::vector<std::shared_ptr<MultitouchDevice>> ReplayMultitouchDevices::createDeviceList()
{
    std::vector<std::shared_ptr<MultitouchDevice>> list;
    // Unreadable: touchpads stay present but the list is empty.
    if (!readable_)
        return list;
    for (const auto& touchpad : touchpads_) {
        if (!touchpad->plugged || !touchpad->recording.axes.isUsable())
            continue;
        auto device = std::make_shared<ReplayDevice>(touchpad);
        // Expired devices are pruned here so the list does not grow with every listing.
        std::erase_if(touchpad->devices, [](const std::weak_ptr<ReplayDevice>& weak) { return weak.expired(); });
        touchpad->devices.push_back(device);
        list.push_back(std::move(device));
    }
    return list;
}

std::unique_ptr<MultitouchDevices::Observation> ReplayMultitouchDevices::observeDevices(std::function<void()> onChange)
{
    return addObserver(std::move(onChange));
}

} // namespace tavirel
