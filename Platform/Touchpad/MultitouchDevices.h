#pragma once

#include "Platform/Touchpad/TrackpadContact.h"

#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace tavirel {

// One opened touchpad. Once started it reads on a thread of its own and hands every contact frame to the
// registered callback on that thread.
class MultitouchDevice {
public:
    // A frame's contacts (valid only during the call) and its time in monotonic seconds.
    using FrameCallback = std::function<void(std::span<const TrackpadContact> contacts, double timestamp)>;

    virtual ~MultitouchDevice() = default;

    // Safe to call while the device runs; frames read meanwhile go to the callback registered at the time.
    virtual void registerContactFrameCallback(FrameCallback callback) = 0;
    virtual void unregisterContactFrameCallback() = 0;
    // 0 when reading started (or already runs), otherwise a negative errno.
    virtual int start() = 0;
    // Ends reading and waits for the reader to finish; 0, or a negative errno.
    virtual int stop() = 0;
};

// The touchpads of this computer as a source of contact frames.
class MultitouchDevices {
public:
    // Keeps a devices-changed observer installed while it lives.
    class Observation {
    public:
        virtual ~Observation() = default;
    };

    virtual ~MultitouchDevices();

    // Opens every touchpad present now that can be read and decoded. Touchpads the user may not read
    // are left out, so without the permission the list is empty.
    virtual std::vector<std::shared_ptr<MultitouchDevice>> createDeviceList() = 0;

    // `onChange` runs on the main thread whenever a touchpad is added or removed, while the returned
    // observation lives.
    virtual std::unique_ptr<Observation> observeDevices(std::function<void()> onChange) = 0;

    // This computer's touchpads (libudev and libevdev).
    static MultitouchDevices& system();

protected:
    MultitouchDevices();
    std::unique_ptr<Observation> addObserver(std::function<void()> onChange);
    // Calls every observer; on the main thread.
    void notifyObservers();
    // The same as a function that does nothing once this source is gone.
    std::function<void()> observerNotifier() const;

private:
    struct Observers;
    std::shared_ptr<Observers> observers_;
};

} // namespace tavirel
