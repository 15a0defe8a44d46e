#pragma once

#include "Platform/Touchpad/ReplayMultitouchDevices.h"
#include "Services/TrackpadTouchMonitor.h"

#include <QCoreApplication>

#include <memory>
#include <string>
#include <vector>
#include "Platform/Time/ManualUptime.h"

namespace tavirel::test {

// A trackpad touch monitor on replayed touchpads, recording everything it reports. Frames go the whole
// way: replay device, backend, coalescer, main queue, monitor; each is handled before the next.
class TouchpadHarness {
public:
    struct Rotation {
        double degrees;
        double now;
        double elapsed;
    };

    // A touchpad without a stream, for frames handed in directly.
    static EvdevRecording blankTouchpad()
    {
        return EvdevRecording::parseEvemu("N: Touchpad\nA: 2f 0 4 0 0 0\nA: 35 0 1216 0 0 12\nA: 36 0 680 0 0 12\n");
    }

    static EvdevRecording fixture(const std::string& name)
    {
        auto recording = EvdevRecording::loadEvemu(std::string(TAVIREL_FIXTURES_DIR) + "/" + name);
        return recording ? std::move(*recording) : EvdevRecording { };
    }

    explicit TouchpadHarness(EvdevRecording recording = blankTouchpad(), double timeOffset = 0)
        : devices(&clock, timeOffset)
    {
        touchpad = devices.plugIn(std::move(recording));
    }

    void makeMonitor()
    {
        monitor = std::make_unique<TrackpadTouchMonitor>(devices, clock);
        monitor->onRotation = [this](double degrees, double now, double elapsed) {
            rotations.push_back({ degrees, now, elapsed });
            outputs.push_back("rotation");
        };
        monitor->onThreeFingerTap = [this] {
            ++taps;
            outputs.push_back("tap");
        };
        monitor->onAllContactsLifted = [this] {
            ++lifts;
            outputs.push_back("lift");
        };
        monitor->onContactFrame = [this](const ThreeFingerClickContactHistory::Snapshot& snapshot, double now) {
            snapshots.push_back(snapshot);
            frameTimes.push_back(now);
            outputs.push_back("frame");
        };
    }

    void start()
    {
        if (!monitor)
            makeMonitor();
        monitor->start();
    }

    // One decoded frame at `time`, handled by the monitor before this returns.
    void frame(std::vector<TrackpadContact> contacts, double time)
    {
        devices.deliverFrame(touchpad, contacts, time);
        QCoreApplication::sendPostedEvents();
    }

    // Plays the touchpad's recording, letting the monitor handle every frame; `each` runs after each one.
    int replay(const std::function<void()>& each = nullptr)
    {
        return devices.deliverAll([&] {
            QCoreApplication::sendPostedEvents();
            if (each)
                each();
        });
    }

    double rotationTotal() const
    {
        double total = 0;
        for (const auto& rotation : rotations)
            total += rotation.degrees;
        return total;
    }

    ManualUptime clock { 0 };
    ReplayMultitouchDevices devices;
    size_t touchpad = 0;
    std::unique_ptr<TrackpadTouchMonitor> monitor;

    std::vector<Rotation> rotations;
    int taps = 0;
    int lifts = 0;
    std::vector<ThreeFingerClickContactHistory::Snapshot> snapshots;
    std::vector<double> frameTimes;
    std::vector<std::string> outputs; // "rotation", "tap", "lift", "frame" in the order they came
};

} // namespace tavirel::test
