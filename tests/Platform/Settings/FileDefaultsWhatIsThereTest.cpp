#include "Core/Clock.h"
#include "Core/LocalCalendar.h"
#include "Core/UsageStats.h"
#include "Platform/Settings/FileDefaults.h"
#include "Services/UsageStatsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <limits>

using namespace tavirel;

namespace {

const FixedClock asideClock(1700000000);
const QString suiteName = QStringLiteral("suite");

QString suitePath(const QString& folder) { return folder + QStringLiteral("/suite.json"); }

// Opens the suite in a child process bounded in time and in memory, so that an open() that blocks or a
// read without end fails the test instead of hanging it or filling this machine's memory. The child
// exits 0 when the suite says it kept the file aside as `expected` and holds nothing.
::testing::AssertionResult opensAndKeepsAside(const QString& folder, const Defaults::KeptAside& expected)
{
    const pid_t child = ::fork();
    if (child < 0)
        return ::testing::AssertionFailure() << "fork: " << std::strerror(errno);
    if (child == 0) {
        long dataKiB = 0;
        QFile status(QStringLiteral("/proc/self/status"));
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.startsWith("VmData:"))
                    dataKiB = line.mid(7).trimmed().split(' ').value(0).toLong();
        }
        const rlimit bound { rlim_t(dataKiB) * 1024 + (rlim_t(1) << 30), rlim_t(dataKiB) * 1024 + (rlim_t(1) << 30) };
        ::setrlimit(RLIMIT_DATA, &bound);
        ::alarm(10);
        FileDefaults suite(suiteName, asideClock, folder);
        ::_exit(suite.keptAside() == expected && !suite.contains("flag") ? 0 : 3);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status))
        return ::testing::AssertionFailure() << "the start did not come back (signal " << WTERMSIG(status) << ")";
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return ::testing::AssertionFailure() << "the suite did not say it kept the file aside as expected";
    return ::testing::AssertionSuccess();
}

mode_t kindAt(const QString& path)
{
    struct stat info { };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

} // namespace

// A named pipe would hold the start in open() before the tray appears, a device like /dev/zero would
// be read without end, and a huge file would make every later write slow: none is read. Each is moved
// aside as it is (a link stays a link), said with its reason, and the suite starts empty.
TEST(FileDefaultsWhatIsThere, OnlyARegularFileOfASaneSizeIsRead)
{
    const struct {
        const char* what;
        std::function<void(const QString& path)> make;
        const char* reason;
        mode_t keptKind;
        const char* kept; // what the card says was kept aside
    } cases[] = {
        { "named pipe", [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); },
          "it is a named pipe, not a regular file", S_IFIFO, "named pipe" },
        { "link to /dev/zero", [](const QString& p) { ASSERT_TRUE(QFile::link("/dev/zero", p)); },
          "it is a device, not a regular file", S_IFLNK, "link" },
        { "folder", [](const QString& p) { ASSERT_TRUE(QDir().mkpath(p)); }, "it is a folder, not a regular file", S_IFDIR, "folder" },
        // Valid JSON padded to 50 MB, sparse so that it costs no disk.
        { "50 MB file", [](const QString& p) {
              QFile file(p);
              ASSERT_TRUE(file.open(QIODevice::WriteOnly));
              file.write(R"({"flag": {"bool": true}})");
              ASSERT_TRUE(file.resize(50 * 1024 * 1024));
          },
          "it is 52428800 bytes, larger than the 1 MB (1048576 bytes) a settings file may hold", S_IFREG, "file" },
        // Said as it is: 8 bytes over is not far over.
        { "file 8 bytes over the bound", [](const QString& p) {
              QFile file(p);
              ASSERT_TRUE(file.open(QIODevice::WriteOnly));
              file.write(R"({"flag": {"bool": true}})");
              ASSERT_TRUE(file.resize(FileDefaults::largestFileRead + 8));
          },
          "it is 1048584 bytes, larger than the 1 MB (1048576 bytes) a settings file may hold", S_IFREG, "file" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = suitePath(dir.path());
        c.make(path);
        const QString keptAs = path + QStringLiteral(".corrupt-20231114T221320Z");
        ASSERT_TRUE(opensAndKeepsAside(dir.path(), { path, keptAs, QString::fromLatin1(c.reason), QString::fromLatin1(c.kept), { } }));
        EXPECT_EQ(kindAt(keptAs), c.keptKind) << "moved aside as it was";
        EXPECT_EQ(kindAt(path), mode_t(0));
        FileDefaults suite(suiteName, asideClock, dir.path());
        EXPECT_FALSE(suite.keptAside()) << "nothing left to keep aside";
        suite.setBool("flag", false);
        EXPECT_EQ(kindAt(path), mode_t(S_IFREG)) << "the next write makes a settings file";
        EXPECT_EQ(FileDefaults(suiteName, asideClock, dir.path()).boolValue("flag"), false);
    }
}

// A settings file kept elsewhere and linked here is read as usual, and so is one just under the bound.
TEST(FileDefaultsWhatIsThere, ALinkToARegularFileAndALargeButSaneFileAreRead)
{
    QTemporaryDir dir;
    const QString elsewhere = dir.filePath("elsewhere.json");
    {
        FileDefaults written("elsewhere", asideClock, dir.path());
        written.setBool("flag", true);
        written.setString("padding", QString(int(FileDefaults::largestFileRead / 2 - 1000), QLatin1Char('x')));
    }
    ASSERT_LE(QFileInfo(elsewhere).size(), FileDefaults::largestFileRead);
    ASSERT_TRUE(QFile::link(elsewhere, suitePath(dir.path())));
    FileDefaults linked(suiteName, asideClock, dir.path());
    EXPECT_EQ(linked.boolValue("flag"), true);
    EXPECT_FALSE(linked.keptAside());
}

// The bound is exact and counts the file's bytes, whitespace and all: a settings file of exactly 1 MiB
// is read, one byte more is kept aside, whether it is the settings file itself or a file it links to.
TEST(FileDefaultsWhatIsThere, AFileOfExactlyTheBoundIsReadAndOneByteMoreIsKeptAside)
{
    for (const bool linked : { false, true }) {
        for (const qint64 size : { FileDefaults::largestFileRead, FileDefaults::largestFileRead + 1 }) {
            SCOPED_TRACE(testing::Message() << size << " bytes" << (linked ? ", linked" : ""));
            QTemporaryDir dir;
            const QString path = suitePath(dir.path());
            const QString file = linked ? dir.filePath("elsewhere.json") : path;
            const QByteArray head = R"({"flag": {"bool": true}, "padding": {"string": ")";
            const QByteArray tail = "\"}}\n";
            const QByteArray bytes = head + QByteArray(size - head.size() - tail.size(), 'x') + tail;
            ASSERT_EQ(bytes.size(), size);
            {
                QFile out(file);
                ASSERT_TRUE(out.open(QIODevice::WriteOnly));
                ASSERT_EQ(out.write(bytes), size);
            }
            if (linked) {
                ASSERT_TRUE(QFile::link(file, path));
            }

            const FileDefaults suite(suiteName, asideClock, dir.path());
            if (size <= FileDefaults::largestFileRead) {
                EXPECT_FALSE(suite.keptAside());
                EXPECT_EQ(suite.boolValue("flag"), true);
                EXPECT_EQ(suite.stringValue("padding").value_or("").size(), size - head.size() - tail.size());
                continue;
            }
            const QString keptAs = path + QStringLiteral(".corrupt-20231114T221320Z");
            EXPECT_EQ(suite.keptAside(),
                (Defaults::KeptAside { path, keptAs, "it is 1048577 bytes, larger than the 1 MB (1048576 bytes) a settings file may hold",
                    linked ? "link" : "file", { } }));
            EXPECT_FALSE(suite.contains("flag"));
            EXPECT_EQ(kindAt(keptAs), mode_t(linked ? S_IFLNK : S_IFREG));
            QFile kept(keptAs); // through the link kept aside, where it is one
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), bytes) << "kept as it was";
        }
    }
}

// The bound stands far above the largest file this program writes: ninety days of statistics with
// every counter at its widest, plus every setting.
TEST(FileDefaultsWhatIsThere, TheLargestRealFileIsFarBelowTheBound)
{
    QTemporaryDir dir;
    FileDefaults suite(QString::fromLatin1(Defaults::standardSuiteName), asideClock, dir.path());
    UsageStats full;
    const int64_t today = *LocalCalendar::dayNumber(asideClock.now(), asideClock);
    constexpr int64_t widest = std::numeric_limits<int64_t>::max();
    for (int64_t d = 0; d < UsageStats::defaultKeepingDays; ++d) {
        full.mutateDay(LocalCalendar::startOfDay(today - d, asideClock) + 12 * 3600, asideClock, [](UsageDay& day) {
            day = { widest, widest, 1.7976931348623157e308, 1.7976931348623157e308, widest, widest, widest };
        });
    }
    suite.setData(QString::fromLatin1(UsageStatsStore::defaultsKey), QByteArray::fromStdString(*full.encode(UsageStats::Layout::compact)));
    for (int i = 0; i < 30; ++i)
        suite.setString(QStringLiteral("setting%1").arg(i), QStringLiteral("ctrl+alt+shift+super+bracketright"));
    const qint64 size = QFileInfo(suite.filePath()).size();
    RecordProperty("largestRealFileBytes", std::to_string(size));
    EXPECT_GT(size, 10 * 1024) << "a full record was written";
    EXPECT_LT(size * 16, FileDefaults::largestFileRead) << size << " bytes";
}

// Asking whether the settings can be written makes nothing: the folder is made by the first write.
TEST(FileDefaultsWhatIsThere, AskingWhetherTheFolderCanBeWrittenMakesNothing)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("config/tavirel");
    FileDefaults suite(suiteName, asideClock, folder);
    EXPECT_FALSE(suite.writeProblem()) << "the nearest folder that exists takes it";
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("config")));
    suite.setBool("flag", true);
    EXPECT_TRUE(QFileInfo(suitePath(folder)).isFile());

    // Where a file stands in the folder's way, the question says so and still makes nothing.
    QFile blocker(dir.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    FileDefaults blocked(suiteName, asideClock, dir.filePath("blocker/tavirel"));
    const auto problem = blocked.writeProblem();
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->file, dir.filePath("blocker/tavirel/suite.json"));
    EXPECT_TRUE(problem->reason.startsWith("its folder cannot be created")) << problem->reason.toStdString();
    EXPECT_TRUE(QFileInfo(dir.filePath("blocker")).isFile());
}

// A disk that fills during a write: on a real tmpfs of 64 KiB filled to the brim, the write fails with
// the system's words, the value stays in memory, and once space is freed the next write reaches the
// disk and says so. Mounting needs root (the README's test command runs as root); elsewhere it skips.
TEST(FileDefaultsWhatIsThere, AFullDiskIsSaidInTheSystemsWordsAndTheNextGoodWriteIsTold)
{
    QTemporaryDir dir;
    const QByteArray mountPoint = QFile::encodeName(dir.path());
    if (::mount("tavirel-test", mountPoint.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0700") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
    struct Unmount {
        QByteArray point;
        ~Unmount() { ::umount2(point.constData(), MNT_DETACH); }
    } unmount { mountPoint };

    FileDefaults suite(suiteName, asideClock, dir.path());
    std::vector<Defaults::WriteProblem> failures;
    int successes = 0;
    suite.setWriteFailureHandler([&](const Defaults::WriteProblem& p) { failures.push_back(p); });
    suite.setWriteSuccessHandler([&] { ++successes; });
    suite.setString("first", "fits");
    EXPECT_EQ(successes, 1);

    // All but one page taken by another file: the next write starts, and the disk fills part way
    // through it (the case where a buffered file's error text said only "Unknown error").
    const QString fillerPath = dir.filePath("filler");
    {
        QFile filler(fillerPath);
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) { }
        ASSERT_TRUE(filler.resize(filler.size() - 4096));
    }
    suite.setString("second", QString(8192, QLatin1Char('s')));
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], (Defaults::WriteProblem { suitePath(dir.path()), QString::fromLocal8Bit(std::strerror(ENOSPC)) }));
    EXPECT_EQ(failures[0].reason.toStdString(), "No space left on device");
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(suite.stringValue("second"), QString(8192, QLatin1Char('s'))) << "kept in memory";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList { "filler", "suite.json" }))
        << "no half-written temporary file left";
    EXPECT_FALSE(FileDefaults(suiteName, asideClock, dir.path()).contains("second")) << "the last good file stands";

    ASSERT_TRUE(QFile::remove(fillerPath));
    suite.setBool("third", true);
    EXPECT_EQ(successes, 2);
    EXPECT_EQ(failures.size(), 1u);
    FileDefaults reopened(suiteName, asideClock, dir.path());
    EXPECT_EQ(reopened.stringValue("second"), QString(8192, QLatin1Char('s')));
    EXPECT_EQ(reopened.boolValue("third"), true);
}
