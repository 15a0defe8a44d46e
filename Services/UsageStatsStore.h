#pragma once

#include "Core/Clock.h"
#include "Core/ControlTarget.h"
#include "Core/StoredKeys.h"
#include "Core/UsageRecorder.h"
#include "Core/UsageStats.h"
#include "Platform/Time/Scheduler.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace tavirel {

class Defaults;

// The usage statistics of the running process. Loads the record from the settings store when made
// (keeping its 90 newest days that hold a count, whatever the clock says today), counts every
// adjustment, play/pause and action, reports each milestone a count crosses, publishes a copy of the
// record to the views at most every half second and writes it back a few seconds after use stops, at
// once on saveNow(), or removes it on reset(). A record call only touches memory: the gesture makes one
// on every step. Main thread only.
class UsageStatsStore final : public QObject {
    Q_OBJECT

public:
    static constexpr const char* defaultsKey = StoredKeys::usageStats;
    // Whatever stands under defaultsKey and cannot be read as a record, in any shape (data that is not
    // base64, base64 of something else, a record that does not parse, a value of another kind), is moved
    // whole under this prefix plus its UTC time, in the same settings, before anything can replace it.
    static constexpr const char* corruptKeyPrefix = StoredKeys::usageStatsKeptAsidePrefix;
    // Of those copies only the newest few stay, so that damage repeated before every start (a sync
    // tool, an old copy restored) cannot fill the settings file: at most this many, and of them only
    // as many as fit in keptAsideBudget bytes together, the newest whatever its size. A damaged value
    // equal to one already kept is not kept again.
    static constexpr int keptAsideLimit = 3;
    static constexpr qint64 keptAsideBudget = 256 * 1024;
    static constexpr double publishDelay = 0.5;
    static constexpr double saveDelay = 3.0;
    static constexpr const char* logCategory = "UsageStats";

    // `defaults` holds the record; `scheduler` runs the publish and the save; `clock` gives the time
    // of each count and the calendar whose days key the record. All three must outlive the store.
    UsageStatsStore(Defaults& defaults, Scheduler& scheduler, const Clock& clock, QObject* parent = nullptr);
    ~UsageStatsStore() override;

    // The process-wide store on the standard settings, the main loop's timers and the system clock;
    // made on first use and kept for the whole run.
    static UsageStatsStore& shared();

    // Called once per crossed threshold (100, 1000, 5000, 10000), inside the record call that crossed it.
    std::function<void(int64_t milestone)> onMilestone;

    // Count one event at the clock's current time.
    void recordAdjustment(ControlTarget target, double deltaPercent, bool viaSecondary);
    void recordPlayPause();
    void recordAction();

    // The copy the views show; trails the live record by up to `publishDelay`.
    const UsageStats& stats() const { return stats_; }
    // The live record, with counts not yet published.
    const UsageStats& currentStats() const { return recorder_.stats(); }
    // The live record as JSON, pretty-printed with member names sorted at every level; nothing when it
    // cannot be written (`error` then says why). Schedules and cancels nothing.
    std::optional<QByteArray> exportData(QString* error = nullptr) const;

    // Publishes and writes at once, cancelling whatever was scheduled.
    void saveNow();
    // Deletes every count: empty record published at once, pending work cancelled, the stored record
    // and every copy of damaged statistics kept aside removed from the settings in one write. False when
    // that write did not reach the disk: the counts are gone from this run, not yet from the file, and
    // what keptAside() and damageLeftInPlace() tell of still stands, until a later write reaches it.
    bool reset();
    // Told after every settings write that reached the disk. Each write puts the whole file, so one
    // after a reset() whose own write failed carries the removal out: what keptAside() and
    // damageLeftInPlace() told of is gone then, with its signal.
    void settingsWritten();

    // A stored value that could not be read as a record when the store was made: why, the key it is
    // kept under and the file that holds it (empty for settings kept in memory), so that the statistics
    // starting empty can be explained. Set only once the copy is on the disk; gone once reset() removed it.
    struct KeptAside {
        QString reason;
        QString key;
        QString file;
        bool operator==(const KeptAside&) const = default;
    };
    const std::optional<KeptAside>& keptAside() const { return keptAside_; }

    // A stored value that could not be read as a record when the store was made, and could not be kept
    // aside either (no room in the settings file for a copy, a write the disk refused): why it is no
    // record, why no copy could be kept, and the file that holds it. It stays under the record's own key,
    // and the counts of this run are never written over it, so that it leaves the file only as a copy
    // kept aside (at a later start) or by reset(). Gone once reset() removed it.
    struct DamageLeftInPlace {
        QString reason;
        QString notKept;
        QString file;
        bool operator==(const DamageLeftInPlace&) const = default;
    };
    const std::optional<DamageLeftInPlace>& damageLeftInPlace() const { return damageLeftInPlace_; }

    // For tests and diagnostics.
    bool hasPendingPublish() const { return static_cast<bool>(pendingFlush_); }
    bool hasPendingSave() const { return static_cast<bool>(pendingSave_); }

signals:
    // After every assignment of the published copy (publish, saveNow, reset), once it is in place.
    void statsChanged();
    // reset() removed the copy that keptAside() named.
    void keptAsideRemoved();
    // reset() removed the damaged record that damageLeftInPlace() told of.
    void damageLeftInPlaceRemoved();

private:
    static UsageStats load(Defaults& defaults, const Clock& clock, std::optional<KeptAside>& keptAside,
        std::optional<DamageLeftInPlace>& leftInPlace);
    // The copy kept, or nothing and why not in `notKept`.
    static std::optional<KeptAside> keepAside(Defaults& defaults, const Clock& clock, const QString& why, QString& notKept);
    // Removes the kept-aside copies beyond the newest few; nothing is written when there are none.
    static void dropOlderKeptAside(Defaults& defaults);
    // The removal is on the disk: the notices of what it removed go.
    void removalWritten();
    void emitMilestones(int64_t previous);
    void didMutate();
    void flush();
    void publish();

    Defaults& defaults_;
    Scheduler& scheduler_;
    const Clock& clock_;
    std::optional<KeptAside> keptAside_; // before stats_: the load sets these two
    std::optional<DamageLeftInPlace> damageLeftInPlace_;
    bool removalUnwritten_ = false; // reset() removed them from the settings, but not yet from the disk
    UsageStats stats_;
    UsageRecorder recorder_;
    ScheduledToken pendingFlush_;
    ScheduledToken pendingSave_;
};

} // namespace tavirel
