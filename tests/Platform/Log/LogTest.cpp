#include "Platform/Log/Log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include <unistd.h>

using namespace tavirel;

TEST(Log, CategoryLinesAndConsoleLinesAreCapturedAsWritten)
{
    Log::Capture capture;
    Log::info("Gesture", QStringLiteral("Applying %1 degrees"));
    Log::debug("Gesture", QStringLiteral("hidden below the info level"));
    Log::console(QStringLiteral("Tavirel volume update failed: %s%n"));
    EXPECT_EQ(capture.lines(),
        QStringList({ "com.kestrune.tavirel.Gesture: Applying %1 degrees", "Tavirel volume update failed: %s%n" }));
    EXPECT_EQ(&Log::category("Gesture"), &Log::category("Gesture"));
}

TEST(Log, NestedCapturesShareTheLinesAndUnwindCleanly)
{
    Log::Capture outer;
    {
        Log::Capture inner;
        Log::warning("Trackpad", QStringLiteral("inside"));
        EXPECT_TRUE(inner.contains("inside"));
    }
    // The outer capture still works after the inner one is gone, and nothing recursed on the way.
    Log::error("Trackpad", QStringLiteral("after"));
    EXPECT_TRUE(outer.contains("com.kestrune.tavirel.Trackpad: after"));
}

namespace {

QStringList passedOn;

void recordPassedOn(QtMsgType, const QMessageLogContext&, const QString& message)
{
    passedOn << message;
}

// What the process writes to standard error while `write` runs.
QByteArray standardErrorOf(const std::function<void()>& write)
{
    std::fflush(stderr);
    FILE* sink = std::tmpfile();
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(::fileno(sink), STDERR_FILENO);
    write();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    QByteArray written(4096, '\0');
    std::rewind(sink);
    written.truncate(qsizetype(std::fread(written.data(), 1, size_t(written.size()), sink)));
    std::fclose(sink);
    return written;
}

} // namespace

// A quiet capture collects as any does but passes nothing on while it lives, a capture around it
// included (a fuzz target logs on every run); once it is gone, lines are passed on again.
TEST(Log, AQuietCaptureCollectsButPassesNothingOn)
{
    const QtMessageHandler before = qInstallMessageHandler(recordPassedOn);
    {
        Log::Capture outer;
        const QByteArray quietlyWritten = standardErrorOf([&] {
            Log::Capture quiet(Log::Capture::Passing::quiet);
            Log::warning("Defaults", QStringLiteral("held"));
            Log::console(QStringLiteral("held on the console"));
            EXPECT_EQ(quiet.lines(), QStringList({ "com.kestrune.tavirel.Defaults: held", "held on the console" }));
        });
        EXPECT_EQ(quietlyWritten, "");
        EXPECT_TRUE(passedOn.isEmpty()) << passedOn.join('|').toStdString();

        const QByteArray written = standardErrorOf([] {
            Log::warning("Defaults", QStringLiteral("passed"));
            Log::console(QStringLiteral("passed on the console"));
        });
        EXPECT_EQ(written, "passed on the console\n");
        EXPECT_EQ(passedOn, QStringList { "passed" });
        EXPECT_TRUE(outer.contains("passed on the console"));
    }
    qInstallMessageHandler(before);
}
