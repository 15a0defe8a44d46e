#include "Core/Clock.h"
#include "Platform/Settings/FileDefaults.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <random>

using namespace tavirel;

namespace {

const FixedClock writerClock(1700000000);
// The test's work is bounded by a count of kills and the blob's size, not by time: with these, about one
// kill in ten lands inside a write (it leaves the temporary file behind), and the whole test takes a few
// seconds even under the sanitizers on a loaded machine.
constexpr int kills = 100;
constexpr int blobSize = 64 * 1024;

// The blob of step n: every byte follows from n, so a blob that is not one step's whole blob shows.
QByteArray blobOf(int64_t step)
{
    QByteArray blob(blobSize, Qt::Uninitialized);
    for (int i = 0; i < blobSize; ++i)
        blob[i] = char(uint8_t(step * 131 + i * 7));
    return blob;
}

// The child: from the state it finds, writes step after step until it is killed, telling the parent
// through `progress` after each change. Each step sets the blob, then the step number, so every state
// the program ever held has a blob of step n and a step number of n − 1 or n.
[[noreturn]] void writeUntilKilled(const QString& folder, int progress)
{
    FileDefaults suite("suite", writerClock, folder);
    for (int64_t step = suite.integerValue("step").value_or(0) + 1;; ++step) {
        suite.setData("blob", blobOf(step));
        (void)!::write(progress, "b", 1);
        suite.setInteger("step", step);
        (void)!::write(progress, "s", 1);
    }
}

QStringList filesMatching(const QString& folder, const QString& pattern)
{
    return QDir(folder).entryList({ pattern }, QDir::Files | QDir::Hidden);
}

} // namespace

// A process that writes its settings over and over is killed with SIGKILL at many random moments.
// After each kill the file parses, holds a whole state the program had (never a newer blob with an
// older step, nor a state older than the one seen after the previous kill), and loads without being
// set aside; the next load leaves no temporary file behind.
TEST(FileDefaultsCrashSafety, KilledWhileWritingTheFileHoldsAWholeEarlierState)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.path() + "/suite.json";
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> changesBeforeKill(1, 4);
    std::uniform_int_distribution<int> spin(0, 2000000);
    int64_t lastStep = 0;
    int leftovers = 0;
    for (int kill = 0; kill < kills; ++kill) {
        SCOPED_TRACE(kill);
        int progress[2];
        ASSERT_EQ(::pipe(progress), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(progress[0]);
            writeUntilKilled(dir.path(), progress[1]);
        }
        ::close(progress[1]);
        // A random number of changes in, and then a random stretch of work later: anywhere in a write.
        char mark;
        for (int i = changesBeforeKill(random); i > 0; --i)
            ASSERT_EQ(::read(progress[0], &mark, 1), 1);
        volatile int busy = 0;
        for (int i = spin(random); i > 0; --i)
            busy = busy + 1;
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ::close(progress[0]);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        leftovers += int(filesMatching(dir.path(), "suite.json.tmp-*").size());

        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QJsonParseError error { };
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
        ASSERT_TRUE(document.isObject());

        const FileDefaults loaded("suite", writerClock, dir.path());
        const int64_t step = loaded.integerValue("step").value_or(0);
        const auto blob = loaded.dataValue("blob");
        ASSERT_TRUE(blob.has_value());
        EXPECT_TRUE(*blob == blobOf(step) || *blob == blobOf(step + 1)) << "step " << step;
        EXPECT_GE(step, lastStep);
        lastStep = step;
        EXPECT_TRUE(filesMatching(dir.path(), "suite.json.corrupt-*").isEmpty());
        EXPECT_TRUE(filesMatching(dir.path(), "suite.json.tmp-*").isEmpty());
    }
    RecordProperty("temporaryFilesLeftByKills", leftovers);
    std::printf("%d of %d kills left a temporary file behind; %lld steps written\n", leftovers, kills,
        static_cast<long long>(lastStep));
}
