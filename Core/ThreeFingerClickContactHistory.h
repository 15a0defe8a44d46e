#pragma once

#include <vector>

namespace tavirel {

// Remembers for a short window how many fingers touched the touchpad, so that a physical click arriving a
// moment later can be judged a three-finger click, and lets the click repeat while three fingers stay
// down. Not locked: its owner runs every call under a lock of its own, since frames are recorded on the
// touchpad reader thread and clicks are consumed on the click-tap thread.
class ThreeFingerClickContactHistory {
public:
    struct Snapshot {
        int peakFingerCount = 0; // most fingers seen within the window
        double validUntil = 0; // time until which that count stands

        bool qualifies(double at, int requiredFingerCount = 3) const;

        friend bool operator==(const Snapshot&, const Snapshot&) = default;
    };

    struct Sample {
        double time = 0;
        int count = 0;

        friend bool operator==(const Sample&, const Sample&) = default;
    };

    // `window`: how long, in seconds, a finger count stays relevant.
    explicit ThreeFingerClickContactHistory(double window);

    double window() const { return window_; }
    const std::vector<Sample>& samples() const { return samples_; }
    int currentFingerCount() const { return currentFingerCount_; }
    bool isArmedForHeldRepeat() const { return armedForHeldRepeat_; }

    // One contact frame's finger count. A frame with a non-finite time only updates the current count (and
    // disarms), so it can neither pin a sample in the list forever nor grow it.
    void record(int fingerCount, double timestamp);

    // The peak count of the samples no older than `window` at `at` (later samples count too), valid for
    // `window` after the latest sample holding it; (0, at + window) when there is none.
    Snapshot snapshot(double at) const;

    // The snapshot at `at`; when it is a three-finger click, the history restarts from the click so that
    // the next click qualifies only while three fingers stay down.
    Snapshot consumeSnapshot(double at);

    void reset();

private:
    std::vector<Sample> samples_;
    double window_;
    int currentFingerCount_ = 0;
    bool armedForHeldRepeat_ = false;
};

} // namespace tavirel
