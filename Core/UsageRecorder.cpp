/*
 * Records adjustments, play/pause and actions into the usage record, filed by day through the
 * clock, while keeping a running interaction total beside it. Adjustment steps are grouped into
 * sessions by target and time gap, and the last step's target and time are the state that links
 * one call to the next. Each call without a time reads the clock once and forwards to the timed
 * form.
 */
#include "Core/UsageRecorder.h"

#include "Core/SaturatingMath.h"

#include <cmath>

namespace tavirel {

// The total's initialiser reads stats_, so stats_ must be declared before it; the clock is held by
// address and must outlive the recorder.
UsageRecorder::UsageRecorder(UsageStats stats, const Clock& calendar)
    : stats_(std::move(stats))
    , totalInteractions_(stats_.totalInteractions())
    , calendar_(&calendar)
{
}

void UsageRecorder::recordAdjustment(ControlTarget target, double deltaPercent, bool viaSecondary, double at)
{
    // Other targets are not counted and leave the session state untouched.
    if (!isContinuous(target))
        return;

    // Measured from the previous step, not the session's start; a clock that moved back continues.
    const bool startsSession = !lastAdjustmentTarget_ || !lastAdjustmentAt_ || *lastAdjustmentTarget_ != target
        || at - *lastAdjustmentAt_ > sessionGap;
    // A level that was not a number must not poison the day's sum: the record could no longer be
    // written as JSON.
    const double magnitude = std::isfinite(deltaPercent) ? std::fabs(deltaPercent) : 0.0;
    const int64_t sessions = startsSession ? 1 : 0;

    stats_.mutateDay(at, *calendar_, [&](UsageDay& day) {
        // Every continuous target other than volume goes to the brightness counters.
        if (target == ControlTarget::volume) {
            day.volumeDeltaPercent += magnitude;
            day.volumeSessions = saturatingAdd(day.volumeSessions, sessions);
        } else {
            day.brightnessDeltaPercent += magnitude;
            day.brightnessSessions = saturatingAdd(day.brightnessSessions, sessions);
        }
        // A secondary session counts once, at its start; later steps of the same session add only
        // magnitude.
        if (startsSession && viaSecondary)
            day.secondarySessions = saturatingAdd(day.secondarySessions, 1);
    });
    // The total rises per session, not per step, in step with the record's totalInteractions.
    if (startsSession)
        totalInteractions_ = saturatingAdd(totalInteractions_, 1);

    // Updated on every counted step, so steps that keep coming within sessionGap of each other
    // stay one session however long it lasts.
    lastAdjustmentTarget_ = target;
    lastAdjustmentAt_ = at;
}

void UsageRecorder::recordAdjustment(ControlTarget target, double deltaPercent, bool viaSecondary)
{
    recordAdjustment(target, deltaPercent, viaSecondary, calendar_->now());
}

void UsageRecorder::recordPlayPause(double at)
{
    stats_.mutateDay(at, *calendar_, [](UsageDay& day) { day.playPauseCount = saturatingAdd(day.playPauseCount, 1); });
    // Every play/pause and every action adds one interaction, unlike adjustment steps.
    totalInteractions_ = saturatingAdd(totalInteractions_, 1);
}

void UsageRecorder::recordPlayPause()
{
    recordPlayPause(calendar_->now());
}

void UsageRecorder::recordAction(double at)
{
    stats_.mutateDay(at, *calendar_, [](UsageDay& day) { day.actionCount = saturatingAdd(day.actionCount, 1); });
    totalInteractions_ = saturatingAdd(totalInteractions_, 1);
}

void UsageRecorder::recordAction()
{
    recordAction(calendar_->now());
}

void UsageRecorder::reset()
{
    // Clearing the last target and time makes the next adjustment start a new session.
    stats_ = UsageStats {};
    totalInteractions_ = 0;
    lastAdjustmentTarget_.reset();
    lastAdjustmentAt_.reset();
}

} // namespace tavirel
