#pragma once

#include "Core/MultiFingerTapRecognizer.h"
#include "Core/RotationGestureRecognizer.h"
#include "Core/ThreeFingerClickContactHistory.h"
#include "Platform/Touchpad/MultitouchDevices.h"
#include "Platform/Touchpad/TrackpadContact.h"
#include "Platform/Time/Uptime.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tavirel {

class ClickContactTracker;
class ContactFrameCoalescer;
class MultitouchSupportBackend;

// Turns the touchpad's contact frames into rotation steps, three-finger taps, a signal that all fingers
// lifted and, for every frame, a snapshot of the recent three-finger click history. Keeps only usable
// contacts, rejects palms with hysteresis, feeds the tap recogniser with the finger count and centroid and,
// while exactly two fingers touch, the rotation recogniser. Owns the contact source (backend, coalescer,
// click tracker), wires it when started and makes it anew on re-arm or when a touchpad comes or goes.
// Main thread only, except the function clickSnapshotConsumer() returns.
class TrackpadTouchMonitor final {
public:
    // Whether a finger pair starts inside the typing window after a key-down.
    struct WarmUpConfig {
        // The last real key-down in uptime seconds, Uptime::never when none.
        std::function<double()> lastKeyDown;
        double typingWindow = 0.4;

        bool shouldWarmUp(double now) const;
    };

    static constexpr double pairWarmUpInterval = 0.05;
    static constexpr double warmUpEarlyFlushDegrees = 6.0;
    static constexpr double pairResumeGap = 0.12;

    explicit TrackpadTouchMonitor(
        MultitouchDevices& devices, const Uptime& uptime);
    ~TrackpadTouchMonitor();
    TrackpadTouchMonitor(const TrackpadTouchMonitor&) = delete;
    TrackpadTouchMonitor& operator=(const TrackpadTouchMonitor&) = delete;

    bool isAvailable() const;
    bool isActive() const;
    QString stateDescription() const;
    int64_t currentFingerCount() const { return currentFingerCount_; }
    bool isRunning() const { return isRunning_; }
    ThreeFingerClickContactHistory::Snapshot recentClickSnapshot() const;
    int64_t recentPeakFingerCount() const;
    // Safe to call from any thread: consumes the click history's snapshot at the given uptime.
    std::function<ThreeFingerClickContactHistory::Snapshot(double)> clickSnapshotConsumer() const;

    // Set by the owner on every start.
    std::optional<WarmUpConfig> warmUpConfig;
    std::function<void(double degrees, double now, double elapsed)> onRotation = [](double, double, double) { };
    std::function<void()> onThreeFingerTap = [] { };
    std::function<void()> onAllContactsLifted = [] { };
    std::function<void(const ThreeFingerClickContactHistory::Snapshot&, double now)> onContactFrame
        = [](const ThreeFingerClickContactHistory::Snapshot&, double) { };
    // After a touchpad that came or went made the backend anew, so the owner can read the state again.
    std::function<void()> onDevicesRearmed = [] { };

    void start();
    void stop();
    void rearm();

private:
    using Frame = std::vector<TrackpadContact>;

    // The set of a finger pair's ids: two, or one when both contacts carry the same id.
    struct PairIDs {
        std::array<int32_t, 2> ids { };
        size_t count = 0;

        static PairIDs of(int32_t a, int32_t b);
        bool operator==(const PairIDs&) const = default;
    };

    void handle(const Frame& contacts);
    void deliverRotation(double degrees, double now);
    void armBackend();
    void resetGesture();
    void endPair();
    static std::pair<double, double> averageCentroid(const Frame& contacts);
    static std::pair<TrackpadContact, TrackpadContact> orderedPair(const TrackpadContact& a, const TrackpadContact& b);

    MultitouchDevices& devices_;
    const Uptime& uptime_;
    std::shared_ptr<MultitouchSupportBackend> backend_;
    const std::shared_ptr<ContactFrameCoalescer> coalescer_;
    RotationGestureRecognizer recognizer_;
    MultiFingerTapRecognizer tapRecognizer_;
    PairIDs activePairIDs_;
    std::optional<double> pairStartTime_;
    bool pairIsWarmingUp_ = false;
    double pendingWarmUpDegrees_ = 0;
    double lastPairFrameTime_ = 0;
    std::optional<double> lastRotationEmissionTime_;
    std::vector<int32_t> palmContactIDs_; // a set in frame order
    std::vector<int32_t> framePalmIDs_; // a set in frame order; keeps its storage between frames
    bool loggedPalmEpisode_ = false;
    bool hadUsableContacts_ = false;
    bool isRunning_ = false;
    bool didLogFirstContactFrame_ = false;
    int64_t currentFingerCount_ = 0;
    const std::shared_ptr<ClickContactTracker> clickTracker_;

    // Per-frame working lists, kept for their storage.
    Frame usable_;
    Frame gesture_;

    std::unique_ptr<MultitouchDevices::Observation> devicesObservation_;
    // Lets stored callbacks reach the monitor only while it exists.
    std::shared_ptr<TrackpadTouchMonitor*> self_;
};

} // namespace tavirel
