#include "Services/UsageStatsStore.h"

#include "Core/UsageMilestone.h"
#include "Platform/Log/Log.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Time/QtScheduler.h"
#include "Platform/Time/SystemClock.h"

#include <QDateTime>
#include <QPointer>

#include <algorithm>
#include <string>

namespace tavirel {

UsageStatsStore::UsageStatsStore(Defaults& defaults, Scheduler& scheduler, const Clock& clock, QObject* parent)
    : QObject(parent)
    , defaults_(defaults)
    , scheduler_(scheduler)
    , clock_(clock)
    , stats_(load(defaults, clock, keptAside_, damageLeftInPlace_))
    , recorder_(stats_, clock)
{
}

UsageStatsStore::~UsageStatsStore() = default;

UsageStatsStore& UsageStatsStore::shared()
{
    static UsageStatsStore* instance = new UsageStatsStore(Defaults::standard(), QtScheduler::shared(), SystemClock::shared());
    return *instance;
}

UsageStats UsageStatsStore::load(Defaults& defaults, const Clock& clock, std::optional<KeptAside>& keptAside,
    std::optional<DamageLeftInPlace>& leftInPlace)
{
    UsageStats stats;
    const QString key = QString::fromLatin1(defaultsKey);
    // Whatever stands there and is no record takes one road: a data value that does not decode as one,
    // a value of another kind, and one the settings cannot read at all (data that is not base64).
    QString why;
    if (defaults.holds(key)) {
        const auto stored = defaults.value(key);
        if (!stored) {
            why = QStringLiteral("the stored value is not data that this version can read");
        } else if (!std::holds_alternative<QByteArray>(*stored)) {
            why = QStringLiteral("the stored value is not a data value");
        } else {
            const QByteArray& bytes = std::get<QByteArray>(*stored);
            std::string error;
            if (auto decoded = UsageStats::decode(std::string_view(bytes.constData(), size_t(bytes.size())), &error)) {
                stats = std::move(*decoded);
                stats.prune();
            } else {
                why = QString::fromStdString(error);
            }
        }
    }
    if (!why.isEmpty()) {
        Log::error(logCategory, QStringLiteral("Failed to decode usage stats, resetting: ") + why);
        // Starting empty means the next save would replace up to 90 days of history: what was stored
        // goes aside first, whole, where the user (or a later version) can still read it.
        QString notKept;
        keptAside = keepAside(defaults, clock, why, notKept);
        // Older copies make way only once this one is on the disk. Where it could not be kept, it stays
        // where it is, and this run saves nothing over it.
        if (!keptAside) {
            leftInPlace = DamageLeftInPlace { why, notKept, defaults.filePath() };
            return stats;
        }
    }
    dropOlderKeptAside(defaults);
    return stats;
}

std::optional<UsageStatsStore::KeptAside> UsageStatsStore::keepAside(Defaults& defaults, const Clock& clock, const QString& why,
    QString& notKept)
{
    const QString key = QString::fromLatin1(defaultsKey);
    const QString prefix = QString::fromLatin1(corruptKeyPrefix);
    // The same damage met again (one old copy restored before every start) is kept once: the copy
    // already in the file stands for it, and the record's key is cleared for the next save.
    if (const auto damaged = defaults.storedText(key)) {
        for (const QString& kept : defaults.keysStartingWith(prefix)) {
            if (defaults.storedText(kept) == damaged) {
                defaults.remove(key);
                Log::error(logCategory, QStringLiteral("The undecodable usage stats are kept already as %1").arg(kept));
                return KeptAside { why, kept, defaults.filePath() };
            }
        }
    }
    const QString stamp = QDateTime::fromMSecsSinceEpoch(qint64(clock.now() * 1000.0), Qt::UTC)
                              .toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    const QString base = prefix + stamp;
    QString aside = base;
    for (int n = 2; defaults.holds(aside); ++n)
        aside = base + QStringLiteral("-%1").arg(n);
    // Said as kept only once the copy is on the disk; otherwise the record stands under its own key.
    if (!defaults.moveEntry(key, aside, &notKept)) {
        Log::error(logCategory, QStringLiteral("Could not keep the undecodable usage stats aside (%1); they stay in the "
                                               "settings under %2, and the statistics of this run are not saved over them")
                                    .arg(notKept, key));
        return std::nullopt;
    }
    Log::error(logCategory, QStringLiteral("Kept the undecodable usage stats as %1").arg(aside));
    return KeptAside { why, aside, defaults.filePath() };
}

void UsageStatsStore::dropOlderKeptAside(Defaults& defaults)
{
    QStringList kept = defaults.keysStartingWith(QString::fromLatin1(corruptKeyPrefix));
    if (kept.size() <= 1)
        return;
    std::sort(kept.begin(), kept.end(), [](const QString& a, const QString& b) {
        return StoredKeys::keptAsideEarlier(b.toStdString(), a.toStdString());
    });
    // The newest whatever its size, then as many as fit the count and the bytes; everything older goes.
    qint64 bytes = 0;
    qsizetype stay = 0;
    for (; stay < kept.size() && stay < keptAsideLimit; ++stay) {
        const qint64 size = defaults.storedText(kept[stay]).value_or(QByteArray()).size();
        if (stay > 0 && bytes + size > keptAsideBudget)
            break;
        bytes += size;
    }
    if (stay == kept.size())
        return;
    const QStringList gone = kept.mid(stay);
    defaults.removeAll(gone);
    Log::info(logCategory, QStringLiteral("Removed %1 older copies of undecodable usage stats, keeping the newest %2")
                               .arg(gone.size())
                               .arg(stay));
}

void UsageStatsStore::recordAdjustment(ControlTarget target, double deltaPercent, bool viaSecondary)
{
    const int64_t previous = recorder_.totalInteractions();
    recorder_.recordAdjustment(target, deltaPercent, viaSecondary, clock_.now());
    emitMilestones(previous);
    didMutate();
}

void UsageStatsStore::recordPlayPause()
{
    const int64_t previous = recorder_.totalInteractions();
    recorder_.recordPlayPause(clock_.now());
    emitMilestones(previous);
    didMutate();
}

void UsageStatsStore::recordAction()
{
    const int64_t previous = recorder_.totalInteractions();
    recorder_.recordAction(clock_.now());
    emitMilestones(previous);
    didMutate();
}

void UsageStatsStore::emitMilestones(int64_t previous)
{
    const int64_t now = recorder_.totalInteractions();
    // The usual step crosses nothing: skip building the list.
    if (!onMilestone || now <= previous)
        return;
    for (int64_t milestone : UsageMilestone::crossed(previous, now))
        onMilestone(milestone);
}

void UsageStatsStore::didMutate()
{
    if (pendingFlush_)
        return;
    QPointer<UsageStatsStore> self(this);
    pendingFlush_ = scheduler_.after(publishDelay, [self] {
        if (self)
            self->flush();
    });
}

void UsageStatsStore::flush()
{
    pendingFlush_.reset();
    publish();
    pendingSave_.reset();
    QPointer<UsageStatsStore> self(this);
    pendingSave_ = scheduler_.after(saveDelay, [self] {
        if (self)
            self->saveNow();
    });
}

void UsageStatsStore::publish()
{
    stats_ = recorder_.stats();
    emit statsChanged();
}

void UsageStatsStore::saveNow()
{
    pendingFlush_.reset();
    pendingSave_.reset();
    publish();
    // The damaged record that could not be kept aside is never replaced by this run's counts.
    if (damageLeftInPlace_)
        return;
    std::string error;
    const auto json = stats_.encode(UsageStats::Layout::compact, &error);
    if (!json) {
        Log::error(logCategory, QStringLiteral("Failed to encode usage stats: ") + QString::fromStdString(error));
        return;
    }
    defaults_.setData(QString::fromLatin1(defaultsKey), QByteArray::fromStdString(*json));
}

bool UsageStatsStore::reset()
{
    recorder_.reset();
    pendingFlush_.reset();
    pendingSave_.reset();
    publish();
    // Every count means the damaged copies kept aside too: they are statistics as well.
    QStringList keys = defaults_.keysStartingWith(QString::fromLatin1(corruptKeyPrefix));
    keys.prepend(QString::fromLatin1(defaultsKey));
    // What the notices tell of is gone only once the file no longer holds it.
    removalUnwritten_ = !defaults_.removeAll(keys);
    if (removalUnwritten_)
        return false;
    removalWritten();
    return true;
}

void UsageStatsStore::settingsWritten()
{
    // The failed write took the keys out of the settings in memory; whichever write reaches the disk
    // next puts the file without them.
    if (removalUnwritten_)
        removalWritten();
}

void UsageStatsStore::removalWritten()
{
    removalUnwritten_ = false;
    if (keptAside_) {
        keptAside_.reset();
        emit keptAsideRemoved();
    }
    if (damageLeftInPlace_) {
        damageLeftInPlace_.reset();
        emit damageLeftInPlaceRemoved();
    }
}

std::optional<QByteArray> UsageStatsStore::exportData(QString* error) const
{
    std::string why;
    const auto json = recorder_.stats().encode(UsageStats::Layout::pretty, &why);
    if (!json) {
        if (error)
            *error = QString::fromStdString(why);
        return std::nullopt;
    }
    return QByteArray::fromStdString(*json);
}

} // namespace tavirel
