/*
 * Turns contact frames into gestures: the backend hands frames to the coalescer, which calls
 * handle() for each frame it delivers and records finger counts in the click tracker. handle()
 * keeps usable contacts, drops palm-like ones, feeds the tap recogniser and, for exactly two
 * fingers, the rotation recogniser, holding degrees back during a warm-up after typing. Stored
 * callbacks reach the monitor only through a weak pointer to self_, so they do nothing once it is
 * destroyed.
 */
#include "Services/TrackpadTouchMonitor.h"

#include "Core/TrackpadContactClassification.h"
#include "Platform/Log/Log.h"
#include "Services/ClickContactTracker.h"
#include "Services/ContactFrameCoalescer.h"
#include "Services/MultitouchSupportBackend.h"

#include <algorithm>
#include <cmath>

namespace tavirel {

namespace {

constexpr const char* category = "Trackpad";
constexpr double clickHistoryWindow = 0.4;

bool contains(const std::vector<int32_t>& ids, int32_t id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

} // namespace

bool TrackpadTouchMonitor::WarmUpConfig::shouldWarmUp(double now) const
{
    const double lastKeyDownTime = lastKeyDown ? lastKeyDown() : Uptime::never;
    // A pair warms up when the last key-down lies less than typingWindow before now; e.g. with a
    // key-down at 10.0 and the default 0.4, a pair starting at 10.3 warms up and one at 10.5 does
    // not.
    return now - lastKeyDownTime < typingWindow;
}

TrackpadTouchMonitor::TrackpadTouchMonitor(MultitouchDevices& devices, const Uptime& uptime)
    : devices_(devices)
    , uptime_(uptime)
    , coalescer_(std::make_shared<ContactFrameCoalescer>(uptime))
    , clickTracker_(std::make_shared<ClickContactTracker>(clickHistoryWindow))
    , self_(std::make_shared<TrackpadTouchMonitor*>(this))
{
    framePalmIDs_.reserve(8);
    palmContactIDs_.reserve(8);
    // Every use below checks the result for null, and a null backend makes isAvailable() report
    // false.
    backend_ = MultitouchSupportBackend::create(devices_);
}

TrackpadTouchMonitor::~TrackpadTouchMonitor()
{
    // The backend stops its devices when destroyed anyway; stopping it here, while this thread still holds
    // it, makes sure a reader thread that is handing over a frame never ends up destroying it.
    if (backend_)
        backend_->stop();
}

bool TrackpadTouchMonitor::isAvailable() const
{
    return backend_ != nullptr;
}

bool TrackpadTouchMonitor::isActive() const
{
    return backend_ && backend_->activeDeviceCount() > 0;
}

QString TrackpadTouchMonitor::stateDescription() const
{
    if (!backend_)
        return QStringLiteral("System rotation events");
    if (backend_->activeDeviceCount() <= 0)
        return QStringLiteral("Touchpad contacts idle");
    return QStringLiteral("Touchpad contacts active");
}

ThreeFingerClickContactHistory::Snapshot TrackpadTouchMonitor::recentClickSnapshot() const
{
    return clickTracker_->snapshot(uptime_.now());
}

int64_t TrackpadTouchMonitor::recentPeakFingerCount() const
{
    return recentClickSnapshot().peakFingerCount;
}

std::function<ThreeFingerClickContactHistory::Snapshot(double)> TrackpadTouchMonitor::clickSnapshotConsumer() const
{
    // Captures the tracker's shared pointer, not the monitor, so the function stays callable after
    // the monitor is destroyed.
    return [tracker = clickTracker_](double at) { return tracker->consumeSnapshot(at); };
}

void TrackpadTouchMonitor::start()
{
    if (isRunning_)
        return;
    armBackend();
    isRunning_ = true;
    // A touchpad that comes or goes is picked up by making the backend anew.
    std::weak_ptr<TrackpadTouchMonitor*> weak = self_;
    // rearm() runs before onDevicesRearmed, so the owner reads the state of the new backend.
    devicesObservation_ = devices_.observeDevices([weak] {
        if (auto self = weak.lock()) {
            (*self)->rearm();
            (*self)->onDevicesRearmed();
        }
    });
}

void TrackpadTouchMonitor::stop()
{
    if (isRunning_) {
        devicesObservation_.reset();
        if (backend_)
            backend_->stop();
        isRunning_ = false;
    }
    // Runs even when not running, so stop() always clears the gesture state and click history.
    resetGesture();
}

void TrackpadTouchMonitor::rearm()
{
    // Does nothing while stopped, so a device change after stop() does not bring a backend back.
    if (!isRunning_)
        return;
    if (backend_)
        backend_->stop();
    // The device list is read again, so touchpads attached since the last time are found.
    backend_.reset();
    backend_ = MultitouchSupportBackend::create(devices_);
    // Clears the pair state, the palm ids and the lift flag, so the new backend's first frame
    // starts a fresh pair and an empty first frame is not taken as a lift; the tap recogniser and
    // click history are kept.
    recognizer_.reset();
    activePairIDs_ = { };
    pairStartTime_.reset();
    pairIsWarmingUp_ = false;
    pendingWarmUpDegrees_ = 0;
    lastPairFrameTime_ = 0;
    lastRotationEmissionTime_.reset();
    palmContactIDs_.clear();
    hadUsableContacts_ = false;
    armBackend();
    Log::info(category, QStringLiteral("Re-armed trackpad contact backend"));
}

void TrackpadTouchMonitor::armBackend()
{
    std::weak_ptr<TrackpadTouchMonitor*> weak = self_;
    // The callbacks are set again on each arm because rearm() makes a new backend.
    coalescer_->deliver = [weak](const Frame& frame) {
        if (auto self = weak.lock())
            (*self)->handle(frame);
    };
    coalescer_->onFrameCount = [tracker = clickTracker_](int64_t count, double timestamp) {
        tracker->record(static_cast<int>(count), timestamp);
    };
    if (backend_)
        backend_->onContacts = [coalescer = coalescer_](std::span<const TrackpadContact> frame) {
            coalescer->submit(frame);
        };

    const int64_t count = backend_ ? backend_->start() : 0;
    if (count > 0)
        Log::info(category, QStringLiteral("Trackpad contact monitor started on %1 device(s)").arg(count));
    else if (!backend_)
        Log::error(
            category, QStringLiteral("Trackpad contact monitor is unavailable; using XInput rotation event fallback"));
    else
        Log::error(category,
            QStringLiteral("Trackpad contact monitor did not start any devices; using XInput rotation event fallback"));
}

void TrackpadTouchMonitor::handle(const Frame& contacts)
{
    usable_.clear();
    for (const auto& contact : contacts) {
        if (contact.isUsable())
            usable_.push_back(contact);
    }

    if (!didLogFirstContactFrame_ && !usable_.empty()) {
        didLogFirstContactFrame_ = true;
        Log::info(
            category, QStringLiteral("Received trackpad contact frames with %1 usable contact(s)").arg(usable_.size()));
    }

    const bool hadUsable = hadUsableContacts_;
    hadUsableContacts_ = !usable_.empty();
    // Fires once, on the first empty frame after one with usable contacts; e.g. frames with 2, 1,
    // 0, 0 contacts fire it only at the first 0.
    if (hadUsable && usable_.empty())
        onAllContactsLifted();

    // The callback sees the raw usable count; below it becomes the count without palms, or 0 when
    // a palm ends the gesture.
    currentFingerCount_ = static_cast<int64_t>(usable_.size());

    const double now = uptime_.now();
    onContactFrame(clickTracker_->snapshot(now), now);

    framePalmIDs_.clear();
    // Palms are looked for only with two or more usable contacts; whether an id was palm-like last
    // frame goes to the classifier, and an id repeated in one frame is added once.
    if (usable_.size() >= 2) {
        for (const auto& contact : usable_) {
            if (!contact.looksActive() || contains(framePalmIDs_, contact.id))
                continue;
            if (TrackpadContactClassification::isPalmLike(
                    contact.size, contact.majorAxis, contains(palmContactIDs_, contact.id)))
                framePalmIDs_.push_back(contact.id);
        }
    }
    palmContactIDs_ = framePalmIDs_;

    if (framePalmIDs_.empty()) {
        loggedPalmEpisode_ = false;
    } else {
        const auto isUsableID = [&](int32_t id) {
            return std::any_of(usable_.begin(), usable_.end(), [id](const TrackpadContact& c) { return c.id == id; });
        };
        // A pair under way survives a palm only if neither of its two ids is palm-like and both
        // are still usable; otherwise every gesture ends for this frame.
        const bool pairSurvives = activePairIDs_.count == 2
            && std::none_of(activePairIDs_.ids.begin(), activePairIDs_.ids.end(),
                [&](int32_t id) { return contains(framePalmIDs_, id); })
            && std::all_of(activePairIDs_.ids.begin(), activePairIDs_.ids.end(), isUsableID);
        if (!pairSurvives) {
            if (!loggedPalmEpisode_) {
                loggedPalmEpisode_ = true;
                Log::debug(
                    category, QStringLiteral("Rejected palm-like contact(s) — count=%1").arg(framePalmIDs_.size()));
            }
            recognizer_.reset();
            tapRecognizer_.reset();
            endPair();
            currentFingerCount_ = 0;
            return;
        }
    }

    const Frame* gesture = &usable_;
    if (!framePalmIDs_.empty()) {
        gesture_.clear();
        for (const auto& contact : usable_) {
            if (!contains(framePalmIDs_, contact.id))
                gesture_.push_back(contact);
        }
        gesture = &gesture_;
    }
    currentFingerCount_ = static_cast<int64_t>(gesture->size());

    const auto [cx, cy] = averageCentroid(*gesture);
    if (tapRecognizer_.update(static_cast<int>(gesture->size()), cx, cy, now))
        onThreeFingerTap();

    if (gesture->size() != 2) {
        recognizer_.reset();
        endPair();
        return;
    }

    // Ordering by id keeps first and second stable however the backend lists them, so the
    // recogniser's samples never swap fingers.
    const auto [first, second] = orderedPair((*gesture)[0], (*gesture)[1]);
    const PairIDs ids = PairIDs::of(first.id, second.id);
    // A pair is new when its ids differ or more than pairResumeGap passed since its last frame;
    // e.g. the same ids seen again after 0.2 s start over with a fresh recogniser and warm-up
    // decision.
    const bool isNewPair = activePairIDs_ != ids || now - lastPairFrameTime_ > pairResumeGap;
    if (isNewPair) {
        activePairIDs_ = ids;
        pairStartTime_ = now;
        recognizer_.reset();
        pendingWarmUpDegrees_ = 0;
        lastRotationEmissionTime_.reset();
        pairIsWarmingUp_ = warmUpConfig ? warmUpConfig->shouldWarmUp(now) : false;
    }
    lastPairFrameTime_ = now;

    const std::optional<double> delta = recognizer_.add(TwoFingerSample { first.x, first.y, second.x, second.y });

    // During a warming pair's first pairWarmUpInterval, degrees are held and sent only once their
    // sum exceeds warmUpEarlyFlushDegrees in size; e.g. steps of 2, 3 and 2 send nothing, then 7
    // at once.
    if (pairIsWarmingUp_ && pairStartTime_ && now - *pairStartTime_ < pairWarmUpInterval) {
        if (delta)
            pendingWarmUpDegrees_ += *delta;
        if (std::abs(pendingWarmUpDegrees_) > warmUpEarlyFlushDegrees) {
            const double held = pendingWarmUpDegrees_;
            pendingWarmUpDegrees_ = 0;
            if (held != 0)
                deliverRotation(-held, now);
        }
    } else {
        // Held degrees go out with the first later delta and the sign is flipped; e.g. 5 held plus
        // a delta of 1 reaches onRotation as -6.
        const double total = pendingWarmUpDegrees_ + delta.value_or(0.0);
        pendingWarmUpDegrees_ = 0;
        if (total != 0)
            deliverRotation(-total, now);
    }
}

// The pair is over: held-back warm-up degrees are dropped. The recogniser is reset by the caller.
void TrackpadTouchMonitor::endPair()
{
    activePairIDs_ = { };
    pairStartTime_.reset();
    pairIsWarmingUp_ = false;
    pendingWarmUpDegrees_ = 0;
    lastRotationEmissionTime_.reset();
}

TrackpadTouchMonitor::PairIDs TrackpadTouchMonitor::PairIDs::of(int32_t a, int32_t b)
{
    // Equal ids give a one-id set that never equals a real pair; otherwise the ids are sorted, so
    // (7, 3) and (3, 7) both give {3, 7}.
    if (a == b)
        return { { a, 0 }, 1 };
    return { { std::min(a, b), std::max(a, b) }, 2 };
}

void TrackpadTouchMonitor::deliverRotation(double degrees, double now)
{
    // Elapsed runs from the last emission, else from the pair's start, else is 0; e.g. a pair
    // starting at 1.00 whose first step goes out at 1.06 reports 0.06.
    const double reference = lastRotationEmissionTime_.value_or(pairStartTime_.value_or(now));
    const double elapsed = now - reference;
    lastRotationEmissionTime_ = now;
    onRotation(degrees, now, elapsed);
}

std::pair<double, double> TrackpadTouchMonitor::averageCentroid(const Frame& contacts)
{
    if (contacts.empty())
        return { 0.0, 0.0 };
    double sumX = 0;
    double sumY = 0;
    for (const auto& contact : contacts) {
        sumX += static_cast<double>(contact.x);
        sumY += static_cast<double>(contact.y);
    }
    const double count = static_cast<double>(contacts.size());
    return { sumX / count, sumY / count };
}

std::pair<TrackpadContact, TrackpadContact> TrackpadTouchMonitor::orderedPair(
    const TrackpadContact& a, const TrackpadContact& b)
{
    if (b.id < a.id)
        return { b, a };
    return { a, b };
}

void TrackpadTouchMonitor::resetGesture()
{
    // Unlike rearm(), also clears the tap recogniser, palm logging, finger count and click
    // history.
    recognizer_.reset();
    tapRecognizer_.reset();
    endPair();
    lastPairFrameTime_ = 0;
    palmContactIDs_.clear();
    framePalmIDs_.clear();
    loggedPalmEpisode_ = false;
    hadUsableContacts_ = false;
    currentFingerCount_ = 0;
    clickTracker_->reset();
}

} // namespace tavirel
