#include "Core/Clock.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Log/Log.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "Platform/Settings/FileDefaults.h"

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
