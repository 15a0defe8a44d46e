#include "Core/UsageStats.h"
#include "support/ProgramRun.h"

#include <QDate>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace tavirel;
using tavirel::test::ProgramRun;

namespace {

// Sixty days of use up to today, by the local date the program keys its days by.
UsageStats sixtyDaysToToday()
{
    UsageStats stats;
    const QDate today = QDate::currentDate();
    for (int i = 0; i < 60; ++i)
        stats.days[today.addDays(-i).toString(Qt::ISODate).toStdString()] = UsageDay { 3, 1, 40.5, 12, 2, 1, 0 };
    return stats;
}

std::optional<UsageStats> storedRecord(const ProgramRun& run)
{
    const QJsonObject settings = QJsonDocument::fromJson(run.settings()).object();
    const QString data = settings.value(QStringLiteral("usageStats.v1")).toObject().value(QStringLiteral("data")).toString();
    return UsageStats::decode(QByteArray::fromBase64(data.toLatin1()).toStdString());
}

} // namespace

// A dead clock battery or a bad time source at boot, with no way to set the machine's clock here: the
// program's wall clock alone is moved (a preloaded library), its timers left as they are. A start
// under a clock years ahead, one years behind, then one with the right clock, each ended as the
// session ends it: every recorded day is still in the file.
TEST(ProgramClock, StartsUnderAClockYearsWrongKeepEveryRecordedDay)
{
    const UsageStats recorded = sixtyDaysToToday();
    ProgramRun run;
    run.environment().insert("QT_QPA_PLATFORM", "offscreen");
    QDir().mkpath(QFileInfo(run.settingsPath()).path());
    {
        QFile file(run.settingsPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"hasCompletedOnboarding":{"bool":true},"usageStats.v1":{"data":")"
            + QByteArray::fromStdString(*recorded.encode(UsageStats::Layout::compact)).toBase64() + "\"}}");
    }
    ASSERT_EQ(storedRecord(run), recorded);

    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const struct {
        const char* clock;
        qint64 shift;
    } starts[] = {
        { "in 2038", QDateTime(QDate(2038, 1, 19), QTime(3, 0), Qt::UTC).toSecsSinceEpoch() - now },
        { "in 2001", QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch() - now },
        { "right", 0 },
    };
    for (const auto& start : starts) {
        SCOPED_TRACE(start.clock);
        if (start.shift != 0) {
            run.environment().insert("LD_PRELOAD", TAVIREL_SHIFTED_WALL_CLOCK);
            run.environment().insert("TAVIREL_CLOCK_SHIFT_SECONDS", QString::number(start.shift));
            // A sanitizer build wants its runtime first; the library only passes calls on to it.
            run.environment().insert("ASAN_OPTIONS", qEnvironmentVariable("ASAN_OPTIONS") + ":verify_asan_link_order=0");
        } else {
            run.environment().remove("LD_PRELOAD");
            run.environment().remove("TAVIREL_CLOCK_SHIFT_SECONDS");
        }
        QProcess& program = run.start();
        ASSERT_TRUE(run.waitForError(program, "system tray status item")) << run.errors(program).toStdString();
        ProgramRun::signal(program, SIGTERM);
        ASSERT_TRUE(program.waitForFinished(20000));
        EXPECT_EQ(program.exitCode(), 0) << run.errors(program).toStdString();
        EXPECT_EQ(storedRecord(run), recorded);
    }
}
