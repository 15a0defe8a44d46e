#pragma once

#include "Core/Clock.h"
#include "Core/ControlTarget.h"
#include "Core/UsageStats.h"

#include <cstdint>
#include <optional>

namespace tavirel {

// Counts usage events into a record: groups adjustments into sessions and keeps the running total
// of interactions that milestones are measured against. The calendar Clock must outlive the
// recorder; it gives the day keys and, where an instant is left out, the time.
class UsageRecorder {
public:
    // Steps of one target closer together than this (or exactly this far apart) are one session.
    static constexpr double sessionGap = 2.5;

    explicit UsageRecorder(UsageStats stats, const Clock& calendar);

    // A change of `target` by `deltaPercent` percentage points (either sign); `viaSecondary` when
    // the held modifier chose the target. Targets without a level count nothing.
    void recordAdjustment(ControlTarget target, double deltaPercent, bool viaSecondary, double at);
    void recordAdjustment(ControlTarget target, double deltaPercent, bool viaSecondary);
    void recordPlayPause(double at);
    void recordPlayPause();
    void recordAction(double at);
    void recordAction();
    // Back to a recorder made with the empty record; the calendar stays.
    void reset();

    const UsageStats& stats() const { return stats_; }
    int64_t totalInteractions() const { return totalInteractions_; }

private:
    UsageStats stats_;
    int64_t totalInteractions_;
    std::optional<ControlTarget> lastAdjustmentTarget_;
    std::optional<double> lastAdjustmentAt_;
    const Clock* calendar_;
};

} // namespace tavirel
