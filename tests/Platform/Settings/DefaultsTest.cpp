#include "Core/Clock.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Log/Log.h"

#include "Platform/Settings/FileDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tavirel;

namespace {
// Settings files name their set-aside copies by this time.
const tavirel::FixedClock testClock(1700000000);
} // namespace

namespace {
QStringList filesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }
} // namespace

TEST(FileDefaults, EveryKindSurvivesAReopenAndReadsOnlyAsItsOwnType)
{
    QTemporaryDir dir;
    {
        FileDefaults suite("com.example.suite", testClock, dir.path());
        suite.setBool("flag", true);
        suite.setInteger("count", int64_t(9007199254740993LL)); // beyond a double's exact range
        suite.setDouble("ratio", 0.25);
        suite.setString("name", QStringLiteral("bottom ✓"));
        suite.setData("blob", QByteArray("\x00\xff{json}", 8));
        suite.setString("gone", "x");
        suite.remove("gone");
    }
    FileDefaults reopened("com.example.suite", testClock, dir.path());
    EXPECT_EQ(reopened.boolValue("flag"), true);
    EXPECT_EQ(reopened.integerValue("count"), int64_t(9007199254740993LL));
    EXPECT_EQ(reopened.doubleValue("ratio"), 0.25);
    EXPECT_EQ(reopened.stringValue("name"), QStringLiteral("bottom ✓"));
    EXPECT_EQ(reopened.dataValue("blob"), QByteArray("\x00\xff{json}", 8));
    EXPECT_FALSE(reopened.contains("gone"));

    // A value read as another type is absent; an integer may widen to a double.
    EXPECT_EQ(reopened.boolValue("name"), std::nullopt);
    EXPECT_EQ(reopened.stringValue("flag"), std::nullopt);
    EXPECT_EQ(reopened.integerValue("ratio"), std::nullopt);
    EXPECT_EQ(reopened.doubleValue("count"), 9007199254740993.0);
}

TEST(FileDefaults, AnUnreadableFileIsKeptAsideAndLogged)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/suite.json";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\"flag\": {\"bool\": tru");
    }
    Log::Capture capture;
    FileDefaults suite("suite", testClock, dir.path());
    EXPECT_FALSE(suite.contains("flag"));
    EXPECT_TRUE(capture.contains("is unreadable"));
    const QStringList files = filesIn(dir.path());
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].startsWith("suite.json.corrupt-"));

    // Writing afterwards makes a fresh file and leaves the kept copy alone.
    suite.setBool("flag", false);
    EXPECT_EQ(filesIn(dir.path()).size(), 2);
    EXPECT_EQ(FileDefaults("suite", testClock, dir.path()).boolValue("flag"), false);
}

// A settings file that cannot even be opened (here a folder in its place; in real life a file the
// user cannot read) is moved aside like an unparsable one, so writes go to a fresh file.
TEST(FileDefaults, AFileThatCannotBeOpenedIsKeptAsideToo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("suite.json"));
    ASSERT_TRUE(QFile(dir.path() + "/suite.json/inside").open(QIODevice::WriteOnly));
    Log::Capture capture;
    FileDefaults suite("suite", testClock, dir.path());
    EXPECT_TRUE(capture.contains("is unreadable"));

    suite.setInteger("level", 7);
    EXPECT_EQ(FileDefaults("suite", testClock, dir.path()).integerValue("level"), 7);
    const QStringList aside = QDir(dir.path()).entryList({ "suite.json.corrupt-*" }, QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(QFile::exists(dir.path() + "/" + aside[0] + "/inside"));
}

TEST(FileDefaults, ALeftoverTemporaryFileLeavesTheLastGoodFileReadable)
{
    QTemporaryDir dir;
    FileDefaults("suite", testClock, dir.path()).setInteger("level", 42);
    // An interrupted atomic write leaves only its temporary file beside the real one.
    QFile leftover(dir.path() + "/suite.json.XYZ123");
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.write("{\"level\": {\"integ");
    leftover.close();
    EXPECT_EQ(FileDefaults("suite", testClock, dir.path()).integerValue("level"), 42);
}

TEST(FileDefaults, StoredValuesOfUnknownShapeAreSkippedNotFatal)
{
    QTemporaryDir dir;
    QFile f(dir.path() + "/suite.json");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"a": 5, "b": {"integer": "12x"}, "c": {"bool": true, "string": "x"}, "d": {"string": "ok"}})");
    f.close();
    FileDefaults suite("suite", testClock, dir.path());
    EXPECT_FALSE(suite.contains("a"));
    EXPECT_FALSE(suite.contains("b"));
    EXPECT_FALSE(suite.contains("c"));
    EXPECT_EQ(suite.stringValue("d"), QStringLiteral("ok"));
}

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Damaged files that turn up within the same second each get a name of their own; none is replaced.
TEST(FileDefaults, EveryDamagedFileKeptAsideGetsANameOfItsOwn)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/suite.json";
    const QByteArray damaged[] = { "{\"a\": 1", "not json", "[1, 2]" };
    for (const QByteArray& bytes : damaged) {
        writeFile(path, bytes);
        FileDefaults suite("suite", testClock, dir.path());
        suite.setBool("written", true); // a fresh file each time
    }
    QStringList aside = QDir(dir.path()).entryList({ "suite.json.corrupt-*" }, QDir::Files);
    ASSERT_EQ(aside.size(), 3);
    QList<QByteArray> kept;
    for (const QString& name : aside)
        kept.push_back(readFile(dir.path() + "/" + name));
    for (const QByteArray& bytes : damaged)
        EXPECT_TRUE(kept.contains(bytes)) << bytes.constData();
}

// A damaged file that cannot be moved aside is never written over: the suite keeps its changes in
// memory and says so once. Here the file's name leaves room for a temporary file's name beside it but
// not for the longer set-aside name, so the rename fails even for root (in real life: a read-only
// folder, or any other failed rename).
TEST(FileDefaults, ADamagedFileThatCannotBeMovedIsNeverWrittenOver)
{
    QTemporaryDir dir;
    const QString suiteName(240 - int(qstrlen(".json")), QLatin1Char('s'));
    const QString path = dir.path() + "/" + suiteName + ".json";
    writeFile(path, "{\"flag\": {\"bool\": tru");

    Log::Capture capture;
    FileDefaults suite(suiteName, testClock, dir.path());
    suite.setBool("flag", false);
    suite.setInteger("level", 3);
    suite.remove("level");
    EXPECT_EQ(suite.boolValue("flag"), false);
    EXPECT_EQ(readFile(path), QByteArray("{\"flag\": {\"bool\": tru"));
    EXPECT_EQ(filesIn(dir.path()).size(), 1);
    EXPECT_EQ(capture.lines().size(), 1) << capture.lines().join("\n").toStdString();
    EXPECT_TRUE(capture.contains("kept in memory only"));
    // Said at start all the same (not only by the first failed write): nothing was moved, and why.
    ASSERT_TRUE(suite.keptAside());
    EXPECT_TRUE(suite.keptAside()->keptAs.isEmpty());
    EXPECT_EQ(suite.keptAside()->notMoved, "File name too long");
}

// Entries this version cannot read (out of range, of another type, of a kind a newer version writes)
// are kept as they were through every later write, and named once in the log.
TEST(FileDefaults, EntriesThisVersionCannotReadSurviveLaterWrites)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/suite.json";
    const QByteArray original = R"({
        "big": {"integer": "9223372036854775808"},
        "flag": {"bool": 1},
        "newer": {"colour": {"r": 1, "g": 0.5}},
        "plain": 5,
        "replaced": {"bool": "yes"},
        "removed": {"integer": "x"},
        "ok": {"string": "fine"}
    })";
    writeFile(path, original);
    Log::Capture capture;
    {
        FileDefaults suite("suite", testClock, dir.path());
        EXPECT_EQ(suite.stringValue("ok"), QStringLiteral("fine"));
        EXPECT_FALSE(suite.contains("big"));
        EXPECT_FALSE(suite.contains("newer"));
        suite.setString("ok", "changed");
        suite.setBool("replaced", true);
        suite.remove("removed");
    }
    EXPECT_EQ(capture.lines().filter("cannot read").size(), 1) << capture.lines().join("\n").toStdString();

    const QJsonObject before = QJsonDocument::fromJson(original).object();
    const QJsonObject after = QJsonDocument::fromJson(readFile(path)).object();
    for (const char* key : { "big", "flag", "newer", "plain" })
        EXPECT_EQ(after.value(key), before.value(key)) << key;
    EXPECT_FALSE(after.contains("removed"));
    EXPECT_EQ(FileDefaults("suite", testClock, dir.path()).boolValue("replaced"), true);
    EXPECT_EQ(FileDefaults("suite", testClock, dir.path()).stringValue("ok"), QStringLiteral("changed"));
}

// Temporary files of writes that never finished are removed when the suite loads, once the process
// that made them is gone; a living process's file is left to it.
TEST(FileDefaults, LoadingRemovesTheTemporaryFilesOfProcessesThatAreGone)
{
    QTemporaryDir dir;
    FileDefaults("suite", testClock, dir.path()).setInteger("level", 42);
    const pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    ASSERT_GT(gone, 0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const QString stale = dir.path() + QStringLiteral("/suite.json.tmp-%1").arg(gone);
    const QString living = dir.path() + QStringLiteral("/suite.json.tmp-%1").arg(::getppid());
    const QString other = dir.path() + "/other.json.tmp-1999999999";
    for (const QString& leftover : { stale, living, other })
        writeFile(leftover, "{\"level\": {\"integ");

    EXPECT_EQ(FileDefaults("suite", testClock, dir.path()).integerValue("level"), 42);
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_TRUE(QFile::exists(living));
    EXPECT_TRUE(QFile::exists(other)); // another suite's business
}

namespace {

// Gives up every capability of this process, so that root too meets the folder's mode bits (the
// tests run as root, whose CAP_DAC_OVERRIDE would write into any folder).
bool dropAllCapabilities()
{
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct data[2] { };
    return ::syscall(SYS_capset, &header, data) == 0;
}

} // namespace

// A settings folder this process may not write: the suite says so before writing, reports every
// failed write with the file and the reason, and keeps the values in memory. Run in a child process
// without capabilities, with the folder read-only.
TEST(FileDefaults, AReadOnlyFolderIsToldBeforeAndAtEveryWrite)
{
    QTemporaryDir dir;
    FileDefaults("suite", testClock, dir.path()).setBool("flag", true);
    const QString path = dir.path() + "/suite.json";
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0555), 0);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int failures = 0;
        if (!dropAllCapabilities())
            ::_exit(10);
        FileDefaults suite("suite", testClock, dir.path());
        const auto problem = suite.writeProblem();
        if (!problem || problem->file != path || problem->reason != QString::fromLocal8Bit(std::strerror(EACCES)))
            ::_exit(11);
        std::vector<Defaults::WriteProblem> reported;
        suite.setWriteFailureHandler([&](const Defaults::WriteProblem& p) { reported.push_back(p); });
        suite.setBool("flag", false);
        suite.setInteger("level", 4);
        failures += reported.size() == 2 ? 0 : 1;
        failures += !reported.empty() && reported[0].file == path ? 0 : 1;
        failures += suite.boolValue("flag") == false && suite.integerValue("level") == 4 ? 0 : 1; // kept in memory
        ::_exit(failures == 0 ? 0 : 12);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: capabilities kept, 11: no problem told before writing, 12: writes";
    EXPECT_EQ(FileDefaults("suite", testClock, dir.path()).boolValue("flag"), true) << "the file was left as it was";

    // The same folder, writable: nothing to tell.
    EXPECT_FALSE(FileDefaults("suite", testClock, dir.path()).writeProblem());
}

// A settings file linked into a folder this process may not write: what is told, before writing and at
// a failed write, names that folder, the one that refuses, not only the link. Run in a child process
// without capabilities.
TEST(FileDefaults, ALinkedFileWhoseFolderRefusesNamesThatFolder)
{
    QTemporaryDir home;
    const QString settings = home.filePath("settings");
    const QString dotfiles = home.filePath("dotfiles");
    ASSERT_TRUE(QDir().mkpath(settings));
    ASSERT_TRUE(QDir().mkpath(dotfiles));
    writeFile(dotfiles + "/suite.json", "{}");
    ASSERT_TRUE(QFile::link(dotfiles + "/suite.json", settings + "/suite.json"));
    ASSERT_EQ(::chmod(QFile::encodeName(dotfiles).constData(), 0555), 0);
    const QString expected = QStringLiteral("it links into %1: %2").arg(QFileInfo(dotfiles).canonicalFilePath(), QString::fromLocal8Bit(std::strerror(EACCES)));

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (!dropAllCapabilities())
            ::_exit(10);
        FileDefaults suite("suite", testClock, settings);
        const auto problem = suite.writeProblem();
        if (!problem || problem->file != settings + "/suite.json" || problem->reason != expected)
            ::_exit(11);
        std::optional<Defaults::WriteProblem> reported;
        suite.setWriteFailureHandler([&](const Defaults::WriteProblem& p) { reported = p; });
        suite.setBool("flag", false);
        ::_exit(reported && reported->reason == expected ? 0 : 12);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::chmod(QFile::encodeName(dotfiles).constData(), 0700);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: capabilities kept, 11: the folder not named before writing, 12: nor at a write";
}
