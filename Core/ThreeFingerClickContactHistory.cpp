#include "Core/ThreeFingerClickContactHistory.h"

#include <algorithm>
#include <cmath>

namespace tavirel {

namespace {

constexpr int clickFingerCount = 3;

// Room for 0.4 s of frames at well over 100 Hz, so recording a frame does not allocate once running.
constexpr std::size_t reservedSamples = 128;

} // namespace

bool ThreeFingerClickContactHistory::Snapshot::qualifies(double at, int requiredFingerCount) const
{
    return peakFingerCount == requiredFingerCount && at <= validUntil;
}

ThreeFingerClickContactHistory::ThreeFingerClickContactHistory(double window)
    : window_(window)
{
    samples_.reserve(reservedSamples);
}

void ThreeFingerClickContactHistory::record(int fingerCount, double timestamp)
{
    currentFingerCount_ = fingerCount;
    // Any other count ends a held three-finger repeat, and the earlier three-finger samples must not make
    // the next two- or four-finger click qualify.
    if (armedForHeldRepeat_ && fingerCount != clickFingerCount) {
        armedForHeldRepeat_ = false;
        samples_.clear();
    }
    if (!std::isfinite(timestamp))
        return;
    samples_.push_back({ timestamp, fingerCount });
    const double oldest = timestamp - window_;
    std::erase_if(samples_, [oldest](const Sample& s) { return s.time < oldest; });
}

ThreeFingerClickContactHistory::Snapshot ThreeFingerClickContactHistory::snapshot(double at) const
{
    const double oldest = at - window_;
    int peakCount = 0;
    double peakTime = at;
    for (const Sample& s : samples_) {
        if (!(s.time >= oldest))
            continue;
        if (s.count > peakCount) {
            peakCount = s.count;
            peakTime = s.time;
        } else if (s.count == peakCount) {
            peakTime = std::max(peakTime, s.time);
        }
    }
    return { peakCount, peakTime + window_ };
}

ThreeFingerClickContactHistory::Snapshot ThreeFingerClickContactHistory::consumeSnapshot(double at)
{
    const Snapshot s = snapshot(at);
    if (s.qualifies(at, clickFingerCount)) {
        samples_.clear();
        armedForHeldRepeat_ = currentFingerCount_ == clickFingerCount;
        if (armedForHeldRepeat_)
            samples_.push_back({ at, clickFingerCount });
    }
    return s;
}

void ThreeFingerClickContactHistory::reset()
{
    samples_.clear();
    currentFingerCount_ = 0;
    armedForHeldRepeat_ = false;
}

} // namespace tavirel
