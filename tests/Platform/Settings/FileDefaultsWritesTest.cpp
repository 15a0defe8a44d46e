#include "Core/Clock.h"
#include "Platform/Log/Log.h"
#include "Platform/Settings/FileDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tavirel;

namespace {

const FixedClock writesClock(1700000000);

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

mode_t modeOf(const QString& path)
{
    struct stat info { };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode : 0;
}

} // namespace

// A settings file kept with the user's dotfiles and linked into the settings folder: every write goes
// to the file the link names (through a relative link too), the link stays a link, and the file keeps
// the mode it was given. A file of its own keeps its mode as well.
TEST(FileDefaultsWrites, ALinkedFileIsWrittenWhereTheLinkPointsAndKeepsItsMode)
{
    const struct {
        const char* what;
        bool absoluteLink;
        bool linked;
        mode_t mode;
    } cases[] = {
        { "absolute link, private file", true, true, 0600 },
        { "relative link, group-readable file", false, true, 0640 },
        { "no link, private file", false, false, 0600 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir home;
        const QString settings = home.filePath("config/tavirel");
        const QString dotfiles = home.filePath("dotfiles");
        ASSERT_TRUE(QDir().mkpath(settings));
        ASSERT_TRUE(QDir().mkpath(dotfiles));
        const QString target = c.linked ? dotfiles + "/tavirel.json" : settings + "/suite.json";
        put(target, R"({"kept": {"string": "from before"}})");
        ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), c.mode), 0);
        if (c.linked) {
            const QByteArray pointsTo = c.absoluteLink ? QFile::encodeName(target) : QByteArray("../../dotfiles/tavirel.json");
            ASSERT_EQ(::symlink(pointsTo.constData(), QFile::encodeName(settings + "/suite.json").constData()), 0);
        }

        {
            FileDefaults suite("suite", writesClock, settings);
            suite.setBool("flag", true);
            suite.setInteger("count", 2);
            EXPECT_FALSE(suite.writeProblem());
        }
        if (c.linked) {
            EXPECT_TRUE(S_ISLNK(modeOf(settings + "/suite.json"))) << "the link stays a link";
        }
        EXPECT_TRUE(S_ISREG(modeOf(target)));
        EXPECT_EQ(modeOf(target) & 07777, c.mode) << "the file keeps its mode";
        const QJsonObject stored = QJsonDocument::fromJson(bytesOf(target)).object();
        EXPECT_EQ(stored.value("flag").toObject().value("bool"), true) << bytesOf(target).toStdString();
        EXPECT_TRUE(stored.contains("kept"));
        EXPECT_EQ(QDir(settings).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), QStringList { "suite.json" });
        EXPECT_EQ(QDir(dotfiles).entryList(QDir::Files | QDir::Hidden).size(), c.linked ? 1 : 0) << "no temporary file left";
        const FileDefaults reopened("suite", writesClock, settings);
        EXPECT_EQ(reopened.integerValue("count"), 2);
        EXPECT_EQ(reopened.stringValue("kept"), QStringLiteral("from before"));
    }
}

// Whatever is written reads back whole at the next start: a small file with a deep entry of another
// version is not blown up past what is read, and a file just under the bound does not grow past it:
// the other version's entries give way, whatever their shape (an entry this version cannot read, or
// readable entries under keys this version never asks for). Settings of this version that would pass
// it are not written at all, said with the reason.
TEST(FileDefaultsWrites, WhatIsWrittenIsReadBackWholeAtTheNextStart)
{
    const QByteArray deep = QByteArray(1000, '[') + QByteArray(1000, ']');
    // Short numbers that the writer spells out longer: "1e9" comes back as "1000000000".
    QByteArray numbers = "[";
    while (numbers.size() < FileDefaults::largestFileRead - 4096)
        numbers += "1e9,";
    numbers += "1e9]";
    // The same numbers as readable entries of their own, under keys this version never asks for.
    QByteArray doubles = R"({"kept": {"bool": true})";
    for (int n = 0; doubles.size() < FileDefaults::largestFileRead - 64; ++n)
        doubles += QStringLiteral(R"(, "n%1": {"double": 1e9})").arg(n).toLatin1();
    doubles += "}";
    const struct {
        const char* what;
        QByteArray file;
        const char* other; // an entry of another version
        bool otherEntryStays;
    } cases[] = {
        { "a deep entry of 2 KB", R"({"newer": )" + deep + R"(, "kept": {"bool": true}})", "newer", true },
        { "a file just under the bound that writing would stretch", R"({"newer": )" + numbers + R"(, "kept": {"bool": true}})",
          "newer", false },
        { "readable entries just under the bound that writing would stretch", doubles, "n0", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath("suite.json");
        put(path, c.file);
        ASSERT_LE(c.file.size(), FileDefaults::largestFileRead);
        Log::Capture log;
        {
            FileDefaults suite("suite", writesClock, dir.path());
            ASSERT_FALSE(suite.keptAside());
            EXPECT_EQ(suite.boolValue("kept"), true); // read at start, as the program reads its own keys
            suite.setBool("flag", true);
        }
        EXPECT_LE(QFileInfo(path).size(), FileDefaults::largestFileRead);
        const FileDefaults reopened("suite", writesClock, dir.path());
        EXPECT_FALSE(reopened.keptAside()) << (reopened.keptAside() ? reopened.keptAside()->reason.toStdString() : "");
        EXPECT_EQ(reopened.boolValue("flag"), true);
        EXPECT_EQ(reopened.boolValue("kept"), true);
        EXPECT_EQ(QJsonDocument::fromJson(bytesOf(path)).object().contains(c.other), c.otherEntryStays);
        EXPECT_EQ(log.contains("are left out"), !c.otherEntryStays) << log.lines().join("\n").left(2000).toStdString();
    }

    QTemporaryDir dir;
    FileDefaults suite("suite", writesClock, dir.path());
    suite.setBool("flag", true);
    const QByteArray before = bytesOf(dir.filePath("suite.json"));
    std::optional<Defaults::WriteProblem> failed;
    suite.setWriteFailureHandler([&](const Defaults::WriteProblem& problem) { failed = problem; });
    suite.setData("huge", QByteArray(int(FileDefaults::largestFileRead), 'x'));
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->reason, "the settings would take more than 1 MB, more than Tavirel reads back at start");
    EXPECT_EQ(bytesOf(dir.filePath("suite.json")), before) << "the last good file stays";
}

// A file that holds nothing is said to hold no settings, not to be broken JSON.
TEST(FileDefaultsWrites, AnEmptyFileOrNullIsSaidToHoldNoSettings)
{
    const struct {
        QByteArray file;
        const char* reason;
    } cases[] = {
        { "", "it is empty and holds no settings" },
        { " \n", "it is empty and holds no settings" },
        { "null\n", "it holds only null, no settings" },
        { "[]", "not a JSON object" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        QTemporaryDir dir;
        put(dir.filePath("suite.json"), c.file);
        const FileDefaults suite("suite", writesClock, dir.path());
        ASSERT_TRUE(suite.keptAside());
        EXPECT_EQ(suite.keptAside()->reason, c.reason);
        EXPECT_EQ(suite.keptAside()->what, "file");
    }
}

namespace {

// The id of a process that has ended, as a leftover temporary file names it.
pid_t goneProcessId()
{
    const pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    return gone;
}

} // namespace

// A link whose text passes through a linked folder and "..": the system follows the linked folder
// first and takes ".." from where it leads, so the file written is not where the text, cleaned as
// text, would put it. The leftover temporary file of a write that never finished is swept from the
// folder the system reaches, and the write check asks that folder (here the text's folder is no
// folder at all).
TEST(FileDefaultsWrites, ALinkIsFollowedAsTheSystemFollowsIt)
{
    QTemporaryDir home;
    const QString settings = home.filePath("settings");
    const QString store = home.filePath("deep/store");
    ASSERT_TRUE(QDir().mkpath(settings));
    ASSERT_TRUE(QDir().mkpath(home.filePath("deep/inner")));
    ASSERT_TRUE(QDir().mkpath(store));
    ASSERT_TRUE(QFile::link(home.filePath("deep/inner"), settings + "/via"));
    put(settings + "/store", "a file where the text would put a folder");
    ASSERT_EQ(::symlink("via/../store/suite.json", QFile::encodeName(settings + "/suite.json").constData()), 0);
    put(store + "/suite.json", R"({"kept": {"string": "from before"}})");
    const QString stale = store + QStringLiteral("/suite.json.tmp-%1").arg(goneProcessId());
    put(stale, "{\"kept\": {\"str");

    FileDefaults suite("suite", writesClock, settings);
    EXPECT_EQ(suite.stringValue("kept"), QStringLiteral("from before"));
    EXPECT_FALSE(QFile::exists(stale)) << "swept where the system finds the file";
    EXPECT_EQ(suite.writeProblem(), std::nullopt);
    suite.setBool("flag", true);
    EXPECT_EQ(QJsonDocument::fromJson(bytesOf(store + "/suite.json")).object().value("flag").toObject().value("bool"), true);
    EXPECT_TRUE(S_ISLNK(modeOf(settings + "/suite.json")));
}

// What a suite makes for itself only its owner can open: the folders of its first write 0700, the
// file 0600, whatever the process's mask would leave open.
TEST(FileDefaultsWrites, WhatItMakesOnlyItsOwnerCanOpen)
{
    const mode_t mask = ::umask(022);
    QTemporaryDir home;
    {
        FileDefaults suite("suite", writesClock, home.filePath("config/tavirel"));
        suite.setBool("flag", true);
    }
    ::umask(mask);
    EXPECT_EQ(modeOf(home.filePath("config")) & 07777, 0700u);
    EXPECT_EQ(modeOf(home.filePath("config/tavirel")) & 07777, 0700u);
    EXPECT_EQ(modeOf(home.filePath("config/tavirel/suite.json")) & 07777, 0600u);
}
