#include "Services/UsageStatsStore.h"

#include "Platform/Log/Log.h"
#include "Platform/Settings/FileDefaults.h"
#include "Platform/Time/VirtualScheduler.h"
#include "support/FullFileSystem.h"
#include "support/LocalTime.h"
#include "support/RecordingDefaults.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <vector>

using namespace tavirel;
using tavirel::test::localInstant;
using tavirel::test::RecordingDefaults;

namespace {

const QString key = QStringLiteral("usageStats.v1");

QByteArray recordBytes(const UsageStats& stats)
{
    return QByteArray::fromStdString(*stats.encode(UsageStats::Layout::compact));
}

std::optional<UsageStats> storedRecord(const Defaults& defaults)
{
    const auto bytes = defaults.dataValue(key);
    if (!bytes)
        return std::nullopt;
    return UsageStats::decode(bytes->toStdString());
}

struct StoreFixture : ::testing::Test {
    VirtualScheduler scheduler;
    FixedClock clock { localInstant(2025, 3, 31, 12) };
    RecordingDefaults defaults;
    int published = 0;

    std::unique_ptr<UsageStatsStore> makeStore()
    {
        auto store = std::make_unique<UsageStatsStore>(defaults, scheduler, clock);
        QObject::connect(store.get(), &UsageStatsStore::statsChanged, [this] { ++published; });
        return store;
    }
};

TEST_F(StoreFixture, OneCountIsPublishedHalfASecondLaterAndSavedThreeSecondsAfterThat)
{
    auto store = makeStore();
    store->recordAction();
    EXPECT_TRUE(store->stats().days.empty());
    EXPECT_EQ(store->currentStats().totalInteractions(), 1) << "the live record has it at once";
    const auto exported = store->exportData();
    ASSERT_TRUE(exported);
    EXPECT_EQ(nlohmann::json::parse(exported->toStdString())["days"]["2025-03-31"]["actionCount"], 1);

    scheduler.advance(0.49);
    EXPECT_EQ(published, 0);
    scheduler.advance(0.01);
    EXPECT_EQ(published, 1);
    EXPECT_EQ(store->stats().totalInteractions(), 1);
    EXPECT_TRUE(defaults.writes.isEmpty());

    scheduler.advance(2.99);
    EXPECT_TRUE(defaults.writes.isEmpty());
    scheduler.advance(0.01);
    EXPECT_EQ(defaults.writes, QStringList { "set usageStats.v1" });
    EXPECT_EQ(storedRecord(defaults.values), store->stats());
    EXPECT_EQ(published, 2) << "the save publishes too";
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(StoreFixture, ABurstPublishesAboutTwiceASecondAndSavesOnce)
{
    auto store = makeStore();
    std::vector<double> publishTimes;
    QObject::connect(store.get(), &UsageStatsStore::statsChanged, [&] { publishTimes.push_back(scheduler.now()); });
    const double start = scheduler.now();
    for (int i = 0; i <= 10; ++i) {
        clock.advance(0.2);
        store->recordAdjustment(ControlTarget::volume, 1.0, false);
        scheduler.advance(0.2);
    }
    scheduler.advance(10);

    ASSERT_GE(publishTimes.size(), 4u);
    for (size_t i = 1; i + 1 < publishTimes.size(); ++i) {
        const double gap = publishTimes[i] - publishTimes[i - 1];
        EXPECT_GE(gap, 0.5 - 1e-9);
        EXPECT_LE(gap, 0.6 + 1e-9);
    }
    EXPECT_EQ(defaults.writesOf(key), 1);
    // The save is the last publish, 3.0 s after the one before it.
    const double lastPublish = publishTimes[publishTimes.size() - 2];
    EXPECT_NEAR(publishTimes.back() - lastPublish, 3.0, 1e-9);
    EXPECT_GT(lastPublish, start + 2.0) << "the last count rode along with a publish";
    EXPECT_EQ(storedRecord(defaults.values)->totals().volumeDeltaPercent, 11.0);
    EXPECT_EQ(storedRecord(defaults.values)->totals().volumeSessions, 1);
}

TEST_F(StoreFixture, AMilestoneIsReportedInsideTheCountBeforeAnythingIsPublished)
{
    UsageStats ninetyNine;
    ninetyNine.days["2025-03-30"].actionCount = 99;
    defaults.values.setData(key, recordBytes(ninetyNine));
    auto store = makeStore();

    std::vector<int64_t> milestones;
    int publishedAtMilestone = -1;
    store->onMilestone = [&](int64_t m) {
        milestones.push_back(m);
        publishedAtMilestone = published;
    };
    store->recordPlayPause();
    EXPECT_EQ(milestones, std::vector<int64_t> { 100 });
    EXPECT_EQ(publishedAtMilestone, 0);
    store->recordPlayPause();
    EXPECT_EQ(milestones.size(), 1u) << "100 → 101 crosses nothing";
}

TEST_F(StoreFixture, ACrossingWithoutAListenerIsNotRememberedForLater)
{
    UsageStats ninetyNine;
    ninetyNine.days["2025-03-31"].actionCount = 99;
    defaults.values.setData(key, recordBytes(ninetyNine));
    auto store = makeStore();
    store->recordAction(); // 99 → 100 with nobody listening
    std::vector<int64_t> milestones;
    store->onMilestone = [&](int64_t m) { milestones.push_back(m); };
    store->recordAction();
    scheduler.advance(5);
    EXPECT_TRUE(milestones.empty());
}

TEST_F(StoreFixture, ResetCancelsBothPendingWorksAndRemovesTheKey)
{
    auto store = makeStore();
    store->recordAction();
    scheduler.advance(0.5); // published; save pending
    store->recordAction();  // publish pending again
    ASSERT_TRUE(store->hasPendingPublish());
    ASSERT_TRUE(store->hasPendingSave());
    const int before = published;
    std::vector<int64_t> milestones;
    store->onMilestone = [&](int64_t m) { milestones.push_back(m); };

    store->reset();
    EXPECT_EQ(published, before + 1);
    EXPECT_TRUE(store->stats().days.empty());
    EXPECT_TRUE(store->currentStats().days.empty());
    EXPECT_FALSE(store->hasPendingPublish());
    EXPECT_FALSE(store->hasPendingSave());
    scheduler.advance(10);
    EXPECT_EQ(published, before + 1);
    EXPECT_EQ(defaults.writes, QStringList { "remove usageStats.v1" });
    EXPECT_FALSE(defaults.values.contains(key));
    EXPECT_TRUE(milestones.empty());
}

TEST_F(StoreFixture, SaveNowWithNothingPendingStillPublishesAndWrites)
{
    UsageStats stored;
    stored.days["2025-03-31"].volumeSessions = 2;
    defaults.values.setData(key, recordBytes(stored));
    auto store = makeStore();
    store->saveNow();
    EXPECT_EQ(published, 1);
    EXPECT_EQ(defaults.writesOf(key), 1);
    EXPECT_EQ(storedRecord(defaults.values), stored);
}

TEST_F(StoreFixture, BeyondTheNinetyNewestDaysTheOldestGoInMemoryButStayStoredUntilTheNextSave)
{
    UsageStats stored;
    for (int i = 0; i < 91; ++i)
        stored.days[UsageStats::dayKey(clock.now() - i * 86400.0, clock)].actionCount = 1;
    stored.days["2025-03-20"].actionCount = 0; // holds nothing: not among the ninety
    const std::string oldest = stored.days.begin()->first;
    defaults.values.setData(key, recordBytes(stored));
    auto store = makeStore();
    EXPECT_EQ(store->stats().days.size(), 90u);
    EXPECT_EQ(store->stats().days.count(oldest), 1u) << "the day that held nothing made way, not the oldest";
    EXPECT_EQ(store->stats().days.count("2025-03-20"), 0u);
    EXPECT_EQ(storedRecord(defaults.values), stored);
    EXPECT_TRUE(defaults.writes.isEmpty()) << "nothing is written at creation";
    store->saveNow();
    EXPECT_EQ(storedRecord(defaults.values)->days.size(), 90u);
}

// A dead clock battery or a bad time source at boot: one start under a clock years ahead or behind,
// then a start with the right clock. Every recorded day stays, the day of the wrong clock's counts
// included, and the running total (what milestones measure) is the whole record's.
TEST_F(StoreFixture, AStartUnderAClockYearsWrongCostsNoRecordedDay)
{
    UsageStats sixtyDays;
    for (int i = 0; i < 60; ++i)
        sixtyDays.days[UsageStats::dayKey(clock.now() - i * 86400.0, clock)].actionCount = i == 0 ? 40 : 1;
    ASSERT_EQ(sixtyDays.totalInteractions(), 99);

    for (const double wrong : { localInstant(2038, 1, 19, 3), localInstant(2001, 1, 1, 0, 0, 30) }) {
        SCOPED_TRACE(UsageStats::dayKey(wrong, clock));
        RecordingDefaults settings;
        settings.values.setData(key, recordBytes(sixtyDays));
        {
            const FixedClock wrongClock(wrong);
            UsageStatsStore store(settings, scheduler, wrongClock);
            EXPECT_EQ(store.stats(), sixtyDays);
            std::vector<int64_t> milestones;
            store.onMilestone = [&](int64_t m) { milestones.push_back(m); };
            store.recordAction();
            EXPECT_EQ(milestones, std::vector<int64_t> { 100 }) << "the hundredth count of the whole record";
            store.saveNow();
        }
        UsageStats expected = sixtyDays;
        expected.days[UsageStats::dayKey(wrong, clock)].actionCount = 1;
        EXPECT_EQ(storedRecord(settings.values), expected);

        UsageStatsStore rightClock(settings, scheduler, clock);
        EXPECT_EQ(rightClock.stats(), expected);
        rightClock.saveNow();
        EXPECT_EQ(storedRecord(settings.values), expected);
        // The chart's fortnight is today's: a day the wrong clock dated far off is not on it.
        const auto fortnight = rightClock.stats().lastDays(14, clock);
        EXPECT_EQ(fortnight.back().day.actionCount, 40);
        EXPECT_EQ(fortnight.front().date, localInstant(2025, 3, 18));
    }
}

TEST_F(StoreFixture, AnActionsAdjustmentCountsNothingButStillSchedulesAPublish)
{
    auto store = makeStore();
    store->recordAdjustment(ControlTarget::actions, 40, true);
    EXPECT_TRUE(store->currentStats().days.empty());
    EXPECT_TRUE(store->hasPendingPublish());
}

// A record an older version wrote, one member short: starting empty must not cost the history.
TEST_F(StoreFixture, AnUndecodableRecordIsKeptAsideBeforeAnythingCanReplaceIt)
{
    const QByteArray old = R"({"days":{"2025-03-30":{"volumeSessions":4,"brightnessSessions":0,"volumeDeltaPercent":40,)"
                           R"("brightnessDeltaPercent":0,"playPauseCount":1,"actionCount":2}}})";
    defaults.values.setData(key, old);
    Log::Capture log;
    auto store = makeStore();

    EXPECT_TRUE(store->stats().days.empty());
    const QString aside = QStringLiteral("usageStats.v1.corrupt-20250331T120000Z");
    EXPECT_EQ(defaults.values.dataValue(aside), old);
    EXPECT_TRUE(log.contains("com.kestrune.tavirel.UsageStats: Failed to decode usage stats, resetting: "));
    EXPECT_TRUE(log.contains(aside));

    store->recordAction();
    scheduler.advance(5);
    store->saveNow();
    EXPECT_EQ(defaults.values.dataValue(aside), old) << "no save reaches the kept bytes";
    EXPECT_EQ(storedRecord(defaults.values)->totalInteractions(), 1);

    // A second bad load in the same second finds a fresh name.
    defaults.values.setData(key, QByteArray("not json"));
    auto again = makeStore();
    EXPECT_EQ(defaults.values.dataValue(aside + "-2"), QByteArray("not json"));
    EXPECT_EQ(defaults.values.dataValue(aside), old);
}

TEST_F(StoreFixture, AStoredValueOfAnotherKindStartsEmptyAndIsKeptToo)
{
    defaults.values.setString(key, QStringLiteral("{\"days\":{}}"));
    auto store = makeStore();
    EXPECT_TRUE(store->stats().days.empty());
    EXPECT_FALSE(defaults.values.contains(key));
    EXPECT_EQ(defaults.values.stringValue("usageStats.v1.corrupt-20250331T120000Z"), QStringLiteral("{\"days\":{}}"));
}

// Whatever stands under the record's key and is no record, in any shape, takes one road on the real
// settings file: the statistics start empty, what was stored goes aside whole under the kept-aside key
// with the UTC time, said in the log and by the store, and the next save leaves those bytes in the file.
TEST_F(StoreFixture, EveryShapeOfDamagedStatisticsIsKeptAsideInTheFileThroughTheNextSave)
{
    UsageStats days;
    days.mutateDay(localInstant(2025, 3, 30, 9), clock, [](UsageDay& day) { day.actionCount = 7; });
    const QByteArray record = recordBytes(days).toBase64();
    QByteArray oneCharacterChanged = record;
    oneCharacterChanged[4] = '*';
    QByteArray oneLetterChanged = record;
    oneLetterChanged[2] = oneLetterChanged[2] == 'A' ? 'B' : 'A';
    const struct {
        const char* what;
        QByteArray stored; // the entry's stored form in the file
    } cases[] = {
        { "not base64 at all", R"({"data": "!!!notbase64"})" },
        { "base64 with one character changed", R"({"data": ")" + oneCharacterChanged + R"("})" },
        { "base64 with one letter changed", R"({"data": ")" + oneLetterChanged + R"("})" },
        { "base64 of something else", R"({"data": ")" + QByteArray("\x89PNG\r\n\x1a\n").toBase64() + R"("})" },
        { "a record that does not parse", R"({"data": ")" + QByteArray(R"({"days":{"2025-03-30":{"actionCount":2}}})").toBase64() + R"("})" },
        { "a record followed by a NUL byte and more", R"({"data": ")" + (recordBytes(days) + QByteArray("\0tail", 5)).toBase64() + R"("})" },
        { "a record with a negative count", R"({"data": ")" + recordBytes(days).replace("\"actionCount\":7", "\"actionCount\":-25").toBase64() + R"("})" },
        { "a string", R"({"string": "{\"days\":{}}"})" },
        { "a kind this version does not know", R"({"colour": {"r": 1}})" },
        { "bare JSON", "[1, 2]" },
    };
    const QString aside = QStringLiteral("usageStats.v1.corrupt-20250331T120000Z");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath("suite.json");
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(R"({"isEnabled": {"bool": false}, "usageStats.v1": )" + c.stored + "}");
        }
        const QJsonValue original = QJsonDocument::fromJson("[" + c.stored + "]").array().at(0);
        Log::Capture log;
        {
            FileDefaults settings("suite", clock, dir.path());
            UsageStatsStore store(settings, scheduler, clock);
            EXPECT_TRUE(store.currentStats().days.empty());
            ASSERT_TRUE(store.keptAside());
            EXPECT_EQ(store.keptAside()->key, aside);
            EXPECT_TRUE(log.contains("com.kestrune.tavirel.UsageStats: Failed to decode usage stats, resetting: "));
            EXPECT_TRUE(log.contains("Kept the undecodable usage stats as " + aside));
            store.recordAction();
            store.saveNow();
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const QJsonObject saved = QJsonDocument::fromJson(bytes).object();
        EXPECT_EQ(saved.value(aside), original) << bytes.left(400).toStdString();
        EXPECT_TRUE(bytes.contains(R"("usageStats.v1.corrupt-20250331T120000Z":)" + c.stored)) << "the stored bytes themselves";
        EXPECT_EQ(saved.value("isEnabled"), QJsonValue(QJsonObject { { "bool", false } }));
        const FileDefaults reopened("suite", clock, dir.path());
        ASSERT_TRUE(storedRecord(reopened));
        EXPECT_EQ(storedRecord(reopened)->totalInteractions(), 1);
    }
}

// Delete is delete: the damaged copies kept aside are statistics too, and go with the record, in one
// write; the settings stay, and the copy is no longer said to be kept.
TEST_F(StoreFixture, ResetRemovesTheKeptAsideCopiesToo)
{
    QTemporaryDir dir;
    {
        QFile file(dir.filePath("suite.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"isEnabled": {"bool": false}, "usageStats.v1": {"data": "bm90IGpzb24="},)"
                   R"( "usageStats.v1.corrupt-20250101T000000Z": {"data": "b2xk"}})");
    }
    FileDefaults settings("suite", clock, dir.path());
    UsageStatsStore store(settings, scheduler, clock);
    ASSERT_TRUE(store.keptAside());
    EXPECT_EQ(store.keptAside()->file, dir.filePath("suite.json"));
    int removedSignals = 0;
    QObject::connect(&store, &UsageStatsStore::keptAsideRemoved, [&] { ++removedSignals; });
    store.recordAction();
    store.saveNow();

    store.reset();
    EXPECT_FALSE(store.keptAside());
    EXPECT_EQ(removedSignals, 1);
    const FileDefaults reopened("suite", clock, dir.path());
    EXPECT_EQ(reopened.keysStartingWith("usageStats"), QStringList());
    EXPECT_EQ(reopened.boolValue("isEnabled"), false);
}

// Copies kept aside stay few: only the newest three (in the order they were kept, "-10" after "-9"),
// and of them only as many as 256 KB hold, the newest whatever its size; older copies make way only
// once the new one is kept; the same damage met again is kept once.
TEST_F(StoreFixture, OnlyTheNewestFewDamagedCopiesStayAndTheSameDamageIsKeptOnce)
{
    const QString prefix = "usageStats.v1.corrupt-";
    for (const char* stamp : { "20250101T000000Z", "20250102T000000Z", "20250103T000000Z-9", "20250103T000000Z-10" })
        defaults.values.setData(prefix + stamp, QByteArray("old ") + stamp);
    defaults.values.setData(prefix + "from elsewhere", "other");
    defaults.values.setData(key, "damage A");
    Log::Capture log;
    makeStore();
    const QString newest = prefix + "20250331T120000Z";
    EXPECT_EQ(defaults.values.keysStartingWith(prefix),
        (QStringList { prefix + "20250103T000000Z-10", prefix + "20250103T000000Z-9", newest }));
    EXPECT_EQ(defaults.values.dataValue(newest), "damage A");
    EXPECT_TRUE(log.contains("Removed 3 older copies of undecodable usage stats, keeping the newest 3"));

    // The same damage again, a day later: nothing new is kept, and the copy there is named.
    clock.set(localInstant(2025, 4, 1, 12));
    defaults.values.setData(key, "damage A");
    auto again = makeStore();
    ASSERT_TRUE(again->keptAside());
    EXPECT_EQ(again->keptAside()->key, newest);
    EXPECT_EQ(defaults.values.keysStartingWith(prefix).size(), 3);
    EXPECT_FALSE(defaults.values.contains(key));

    // Large copies: the newest alone stays when two would pass 256 KB.
    defaults.values.setData(key, QByteArray(200 * 1024, 'B'));
    makeStore();
    EXPECT_EQ(defaults.values.keysStartingWith(prefix).size(), 3);
    clock.set(localInstant(2025, 4, 2, 12));
    defaults.values.setData(key, QByteArray(200 * 1024, 'C'));
    makeStore();
    EXPECT_EQ(defaults.values.keysStartingWith(prefix), QStringList { prefix + "20250402T120000Z" });
}

// Damage repeated before every start (a sync tool, an old copy restored) must not fill the settings file
// until it is kept aside whole and every setting returns to its default: at every start the file stays
// within what a start reads, the settings stay, and only the newest few copies are kept.
TEST_F(StoreFixture, DamageBeforeEveryStartLeavesTheSettingsAndTheFileWithinItsBound)
{
    const struct {
        const char* what;
        qsizetype size; // of the damaged value
        bool same;      // the same damage each time
        int starts;
    } cases[] = {
        { "small damage, new each time", 20 * 1024, false, 60 },
        { "300 KB of damage, new each time", 300 * 1024, false, 12 },
        { "the same damage each time", 20 * 1024, true, 20 },
        { "a few bytes, new each time", 8, false, 60 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath("suite.json");
        {
            FileDefaults settings("suite", clock, dir.path());
            settings.setBool("isEnabled", false);
            settings.setString("leftCustomShortcut", "ctrl+shift+[");
        }
        for (int start = 0; start < c.starts; ++start) {
            SCOPED_TRACE(start);
            // The damage, written into the file between two runs.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
            file.close();
            QByteArray damage(c.size, 'x');
            if (!c.same)
                damage.replace(0, 8, QByteArray::number(start).rightJustified(8, '0'));
            root.insert(key, QJsonObject { { "data", QString::fromLatin1(damage.toBase64()) } });
            const QByteArray damaged = QJsonDocument(root).toJson(QJsonDocument::Compact);
            ASSERT_LE(damaged.size(), FileDefaults::largestFileRead) << "the damage alone must leave a file a start reads";
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(damaged);
            file.close();

            clock.set(localInstant(2025, 3, 31, 12) + 60.0 * start);
            FileDefaults settings("suite", clock, dir.path());
            ASSERT_FALSE(settings.keptAside()) << "the settings file was read";
            EXPECT_EQ(settings.boolValue("isEnabled"), false);
            EXPECT_EQ(settings.stringValue("leftCustomShortcut"), "ctrl+shift+[");
            UsageStatsStore store(settings, scheduler, clock);
            ASSERT_TRUE(store.keptAside());
            EXPECT_EQ(settings.dataValue(store.keptAside()->key), damage);
            store.recordAction();
            store.saveNow();
            EXPECT_LE(settings.keysStartingWith("usageStats.v1.corrupt-").size(), c.same ? 1 : 3);
            EXPECT_LE(QFileInfo(path).size(), FileDefaults::largestFileRead);
        }
    }
}

// A copy is said kept only once it is on the disk: on a full disk the log says it could not be kept and
// no card promises one; with room again, the next start keeps it.
TEST_F(StoreFixture, DamagedStatisticsOnAFullDiskAreNotSaidKept)
{
    tavirel::test::FullFileSystem disk;
    if (!disk.isMounted())
        GTEST_SKIP() << disk.skipReason.toStdString();
    const QString path = disk.path() + "/suite.json";
    const QByteArray stored = R"({"isEnabled":{"bool":false},"usageStats.v1":{"data":"bm90IGpzb24="}})";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(stored);
    }
    disk.fill();
    {
        Log::Capture log;
        FileDefaults settings("suite", clock, disk.path());
        UsageStatsStore store(settings, scheduler, clock);
        EXPECT_FALSE(store.keptAside());
        EXPECT_FALSE(log.contains("Kept the undecodable usage stats")) << log.lines().join("\n").toStdString();
        EXPECT_TRUE(log.contains("Could not keep the undecodable usage stats aside"));
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), stored) << "the file as it was, the damage still in it";
    file.close();

    ASSERT_TRUE(QFile::remove(disk.path() + "/filler"));
    Log::Capture log;
    FileDefaults settings("suite", clock, disk.path());
    UsageStatsStore store(settings, scheduler, clock);
    ASSERT_TRUE(store.keptAside());
    EXPECT_TRUE(log.contains("Kept the undecodable usage stats as " + store.keptAside()->key));
    const FileDefaults reopened("suite", clock, disk.path());
    EXPECT_EQ(reopened.dataValue(store.keptAside()->key), "not json");
}

// Deleting on a full disk empties the counts of this run but is not said done: the file still holds them
// until a write reaches it.
TEST_F(StoreFixture, ADeleteTheDiskDoesNotTakeIsNotSaidDone)
{
    tavirel::test::FullFileSystem disk;
    if (!disk.isMounted())
        GTEST_SKIP() << disk.skipReason.toStdString();
    FileDefaults settings("suite", clock, disk.path());
    UsageStatsStore store(settings, scheduler, clock);
    store.recordAdjustment(ControlTarget::volume, 5, false);
    store.saveNow();
    const QString path = disk.path() + "/suite.json";
    QFile before(path);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray stored = before.readAll();
    ASSERT_TRUE(stored.contains("usageStats.v1"));

    disk.fill();
    EXPECT_FALSE(store.reset());
    EXPECT_TRUE(store.stats().days.empty());
    QFile after(path);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), stored);

    ASSERT_TRUE(QFile::remove(disk.path() + "/filler"));
    EXPECT_TRUE(store.reset());
    EXPECT_FALSE(FileDefaults("suite", clock, disk.path()).holds("usageStats.v1"));
}

// Damaged statistics that cannot be kept aside (no room left in the settings file for a copy under the
// longer kept-aside key; a write refused) stay under the record's own key, byte for byte, through every
// save of this run and every other write; the log says what really happened, and the store tells why,
// naming what fills the file.
TEST_F(StoreFixture, DamagedStatisticsThatCannotBeKeptAsideStayAndNothingIsSavedOverThem)
{
    const QByteArray damage = R"("usageStats.v1":{"data":")" + QByteArray(100 * 1024, 'a') + R"("})";
    const struct {
        const char* what;
        bool atTheBound; // a long shortcut fills the file to its bound; else the write is refused
        const char* notKept;
    } cases[] = {
        { "no room for a copy", true,
          "the settings would take more than 1 MB, more than Tavirel reads back at start; most of it is the setting "
          "\u201cleftCustomShortcut\u201d (924 KB)" },
        { "the write refused", false, "another program holds the settings folder" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath("suite.json");
        QByteArray file = "{" + damage + "}";
        if (c.atTheBound) {
            const QByteArray head = R"("leftCustomShortcut":{"string":")";
            const qint64 fill = FileDefaults::largestFileRead - file.size() - 1 - head.size() - 2;
            file = "{" + head + QByteArray(fill, 's') + "\"}," + damage + "}";
            ASSERT_EQ(file.size(), FileDefaults::largestFileRead);
        }
        {
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(file);
        }
        FileDefaults settings("suite", clock, dir.path());
        const QByteArray stored = settings.storedText(key).value_or("none");
        if (!c.atTheBound)
            settings.setWriteGuard([](const SettingsPlace&) { return std::optional<QString>("another program holds the settings folder"); });
        Log::Capture log;
        UsageStatsStore store(settings, scheduler, clock);
        settings.setWriteGuard(nullptr);
        EXPECT_FALSE(store.keptAside());
        ASSERT_TRUE(store.damageLeftInPlace());
        EXPECT_EQ(store.damageLeftInPlace()->notKept.toStdString(), c.notKept);
        EXPECT_EQ(store.damageLeftInPlace()->file, path);
        EXPECT_FALSE(store.damageLeftInPlace()->reason.isEmpty());
        EXPECT_TRUE(log.contains(QStringLiteral("Could not keep the undecodable usage stats aside (%1); they stay in the settings "
                                                "under usageStats.v1, and the statistics of this run are not saved over them")
                                     .arg(QString::fromUtf8(c.notKept))))
            << log.lines().join("\n").toStdString();
        EXPECT_FALSE(log.contains("could not be written"));

        store.recordAction();
        scheduler.advance(5);
        store.recordPlayPause();
        store.saveNow();
        settings.setBool("isEnabled", false);
        EXPECT_EQ(store.currentStats().totalInteractions(), 2) << "counted all the same";
        const FileDefaults reopened("suite", clock, dir.path());
        EXPECT_EQ(reopened.boolValue("isEnabled"), c.atTheBound ? std::nullopt : std::optional<bool>(false))
            << "the file is written, within its bound";
        EXPECT_EQ(reopened.storedText(key), stored) << "the damaged record as it stood";
        EXPECT_EQ(reopened.keysStartingWith("usageStats.v1."), QStringList());
    }
}

// Delete drops what the notices say (a copy kept aside, damage left in place) only once the file no
// longer holds it: a write refused leaves both notices and their signals alone; asked again with the
// folder writable, the file is cleared, each notice goes with one signal, and this run's counts are
// saved again.
TEST_F(StoreFixture, ADeleteThatDoesNotReachTheDiskKeepsTheNotices)
{
    for (const bool keptAside : { true, false }) {
        SCOPED_TRACE(keptAside ? "kept aside" : "left in place");
        QTemporaryDir dir;
        {
            QFile file(dir.filePath("suite.json"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(R"({"isEnabled": {"bool": false}, "usageStats.v1": {"data": "bm90IGpzb24="}})");
        }
        FileDefaults settings("suite", clock, dir.path());
        const auto refuse = [](const SettingsPlace&) { return std::optional<QString>("another program holds the settings folder"); };
        if (!keptAside)
            settings.setWriteGuard(refuse);
        UsageStatsStore store(settings, scheduler, clock);
        ASSERT_EQ(store.keptAside().has_value(), keptAside);
        ASSERT_EQ(store.damageLeftInPlace().has_value(), !keptAside);
        int removedSignals = 0;
        QObject::connect(&store, &UsageStatsStore::keptAsideRemoved, [&] { ++removedSignals; });
        QObject::connect(&store, &UsageStatsStore::damageLeftInPlaceRemoved, [&] { ++removedSignals; });

        settings.setWriteGuard(refuse);
        EXPECT_FALSE(store.reset());
        EXPECT_EQ(store.keptAside().has_value(), keptAside);
        EXPECT_EQ(store.damageLeftInPlace().has_value(), !keptAside);
        EXPECT_EQ(removedSignals, 0);
        const FileDefaults before("suite", clock, dir.path());
        EXPECT_EQ(before.keysStartingWith("usageStats.v1.").size(), keptAside ? 1 : 0);
        EXPECT_EQ(before.holds(key), !keptAside);

        settings.setWriteGuard(nullptr);
        EXPECT_TRUE(store.reset());
        EXPECT_FALSE(store.keptAside());
        EXPECT_FALSE(store.damageLeftInPlace());
        EXPECT_EQ(removedSignals, 1);
        const FileDefaults after("suite", clock, dir.path());
        EXPECT_EQ(after.keysStartingWith("usageStats.v1."), QStringList());
        EXPECT_FALSE(after.holds(key));
        store.recordAction();
        store.saveNow();
        const FileDefaults reopened("suite", clock, dir.path());
        ASSERT_TRUE(storedRecord(reopened));
        EXPECT_EQ(storedRecord(reopened)->totalInteractions(), 1);
        EXPECT_EQ(reopened.boolValue("isEnabled"), false);
    }
}

TEST_F(StoreFixture, AnEmptyStoreLoadsSilentlyAndWritesNothing)
{
    Log::Capture log;
    auto store = makeStore();
    EXPECT_TRUE(store->stats().days.empty());
    EXPECT_TRUE(defaults.writes.isEmpty());
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(StoreFixture, ExportIsPrettyWithSortedMembersAndLeavesTheScheduleAlone)
{
    auto store = makeStore();
    clock.set(localInstant(2025, 3, 31, 9));
    store->recordAction();
    clock.set(localInstant(2025, 3, 30, 9));
    store->recordPlayPause();
    const bool publishPending = store->hasPendingPublish();
    QString error;
    const auto data = store->exportData(&error);
    ASSERT_TRUE(data) << error.toStdString();
    EXPECT_EQ(store->hasPendingPublish(), publishPending);
    const QString text = QString::fromUtf8(*data);
    EXPECT_TRUE(text.contains('\n'));
    EXPECT_LT(text.indexOf("2025-03-30"), text.indexOf("2025-03-31"));
    EXPECT_LT(text.indexOf("actionCount"), text.indexOf("brightnessDeltaPercent"));
    EXPECT_EQ(UsageStats::decode(data->toStdString()), store->currentStats());
}

TEST_F(StoreFixture, AnUnwritableSettingsFolderCostsNoCountInMemory)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    // A plain file where the folder must be: not even root can write below it.
    QFile blocker(temp.path() + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    FileDefaults unwritable("suite", clock, temp.path() + "/file");
    UsageStatsStore store(unwritable, scheduler, clock);
    Log::Capture log;
    store.recordAction();
    store.saveNow();
    EXPECT_TRUE(log.contains("Cannot write settings file"));
    EXPECT_EQ(store.stats().totalInteractions(), 1);
    store.recordAction();
    scheduler.advance(5);
    EXPECT_EQ(store.currentStats().totalInteractions(), 2);
}

// A store that is gone leaves its scheduled work with nothing to do.
TEST_F(StoreFixture, ScheduledWorkDoesNothingOnceTheStoreIsGone)
{
    auto store = makeStore();
    store->recordAction();
    store.reset();
    scheduler.advance(10);
    EXPECT_TRUE(defaults.writes.isEmpty());
}

} // namespace
