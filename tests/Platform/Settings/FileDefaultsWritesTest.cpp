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

#include <cstring>
#include <iterator>
#include <vector>

#include <dirent.h>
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
// version is not blown up past what is read, and a file at the bound does not grow past it when one
// more setting is written: the other version's entries give way, whatever their shape (an entry this
// version cannot read, or readable entries under keys this version does not store). This version's
// own entries never do, though this run never read them (the update check's, a display not connected
// now): where only they would pass the bound, the change is not written at all, said with the reason,
// and the file stays byte for byte.
TEST(FileDefaultsWrites, OnlyAnotherVersionsEntriesGiveWayNearTheBound)
{
    // This version's, under keys and a family of its own, none of them read before the write.
    const QByteArray own = R"("automaticallyChecksForUpdates":{"bool":false},"lastUpdateCheckTime":{"double":1700000000.5},)"
                           R"("gammaBrightness_HDMI-1":{"double":0.4})";
    const QStringList ownKeys { "automaticallyChecksForUpdates", "lastUpdateCheckTime", "gammaBrightness_HDMI-1" };
    const QByteArray deep = QByteArray(1000, '[') + QByteArray(1000, ']');
    // Files of exactly the bound, with no space the write leaves out, so that the entry the write adds
    // passes it. The last value takes the spaces that make up the size: they are its own.
    const auto atTheBound = [](QByteArray file) {
        file.chop(1);
        return file.insert(file.size() - 1, QByteArray(FileDefaults::largestFileRead - file.size() - 1, ' ')) + "}";
    };
    QByteArray numbers = "{" + own + R"(,"newer":[)";
    while (numbers.size() < FileDefaults::largestFileRead - 64)
        numbers += "1e9,";
    numbers += "1e9]}";
    // Readable entries of their own, under `prefix` and a count.
    const auto entries = [&](const char* prefix) {
        QByteArray file = "{" + own;
        for (int n = 0; file.size() < FileDefaults::largestFileRead - 64; ++n)
            file += QStringLiteral(R"(,"%1%2":{"double":1e9})").arg(QLatin1String(prefix)).arg(n).toLatin1();
        return atTheBound(file + "}");
    };
    const struct {
        const char* what;
        QByteArray file;
        const char* other; // an entry of another version, or one more of this version's
        bool otherEntryStays;
        bool written;
    } cases[] = {
        { "a deep entry of 2 KB", "{" + own + R"(, "newer": )" + deep + "}", "newer", true, true },
        { "a file at the bound", atTheBound(numbers), "newer", false, true },
        { "readable entries at the bound", entries("n"), "n0", false, true },
        { "this version's own entries at the bound", entries("gammaBrightness_DP-"), "gammaBrightness_DP-0", true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath("suite.json");
        put(path, c.file);
        ASSERT_LE(c.file.size(), FileDefaults::largestFileRead);
        Log::Capture log;
        std::optional<Defaults::WriteProblem> failed;
        {
            FileDefaults suite("suite", writesClock, dir.path());
            ASSERT_FALSE(suite.keptAside());
            suite.setWriteFailureHandler([&](const Defaults::WriteProblem& problem) { failed = problem; });
            suite.setBool("isEnabled", false);
        }
        EXPECT_LE(QFileInfo(path).size(), FileDefaults::largestFileRead);
        const QJsonObject before = QJsonDocument::fromJson(c.file).object();
        const QJsonObject after = QJsonDocument::fromJson(bytesOf(path)).object();
        const FileDefaults reopened("suite", writesClock, dir.path());
        EXPECT_FALSE(reopened.keptAside()) << (reopened.keptAside() ? reopened.keptAside()->reason.toStdString() : "");
        for (const QString& key : ownKeys)
            EXPECT_EQ(after.value(key), before.value(key)) << key.toStdString() << " stands as it stood";
        EXPECT_EQ(after.contains(c.other), c.otherEntryStays);
        EXPECT_EQ(log.contains("are left out"), !c.otherEntryStays) << log.lines().join("\n").left(2000).toStdString();
        if (c.written) {
            EXPECT_FALSE(failed);
            EXPECT_EQ(reopened.boolValue("isEnabled"), false);
        } else {
            ASSERT_TRUE(failed);
            EXPECT_TRUE(failed->reason.startsWith("the settings would take more than 1 MB, more than Tavirel reads back at "
                                                  "start; most of it is the brightness levels of "))
                << failed->reason.toStdString();
            EXPECT_EQ(bytesOf(path), c.file) << "the last good file stays, byte for byte";
        }
    }

    QTemporaryDir dir;
    FileDefaults suite("suite", writesClock, dir.path());
    suite.setBool("flag", true);
    const QByteArray before = bytesOf(dir.filePath("suite.json"));
    std::optional<Defaults::WriteProblem> failed;
    suite.setWriteFailureHandler([&](const Defaults::WriteProblem& problem) { failed = problem; });
    suite.setData("huge", QByteArray(int(FileDefaults::largestFileRead), 'x'));
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->reason, "the settings would take more than 1 MB, more than Tavirel reads back at start; most of it "
                              "is the setting \u201chuge\u201d (1366 KB)");
    EXPECT_EQ(bytesOf(dir.filePath("suite.json")), before) << "the last good file stays";
}

namespace {

// One entry of a compact settings file, "key":{"kind":"aaa…"}, `size` bytes long in all.
QByteArray paddedEntry(const QByteArray& key, const char* kind, qint64 size)
{
    const QByteArray head = "\"" + key + "\":{\"" + kind + "\":\"";
    return head + QByteArray(size - head.size() - 2, 'a') + "\"}";
}

} // namespace

// Near the bound, statistics kept aside as damaged are copies too: they give way after another
// version's entries and before any setting of this version, oldest first ("-10" is a later copy of the
// same second than "-9") and only as many as the write needs. Where even all of them are not enough,
// the write is refused, said with what fills the file.
TEST(FileDefaultsWrites, KeptAsideStatisticsGiveWayAfterAnotherVersionsEntriesAndBeforeAnySetting)
{
    const QByteArray kept[] = { "usageStats.v1.corrupt-20231114T221320Z-9", "usageStats.v1.corrupt-20231114T221320Z-10",
        "usageStats.v1.corrupt-20240101T000000Z" }; // oldest first
    constexpr qint64 keptSize = 200 * 1024;
    const struct {
        const char* what;
        qint64 foreignSize; // of another version's entry; none when 0
        qint64 grows;       // what the write adds
        int keptGone;       // how many of the oldest kept copies go
        bool written;
    } cases[] = {
        { "another version's entry makes room", 100 * 1024, 50 * 1024, 0, true },
        { "the oldest copy makes room", 0, 150 * 1024, 1, true },
        { "two copies make room", 0, 300 * 1024, 2, true },
        { "another version's entry and one copy", 100 * 1024, 250 * 1024, 1, true },
        { "not even every copy makes room", 0, 700 * 1024, 0, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath("suite.json");
        QByteArrayList entries { R"("isEnabled":{"bool":false})" };
        for (const QByteArray& key : kept)
            entries.push_back(paddedEntry(key, "data", keptSize));
        if (c.foreignSize > 0)
            entries.push_back(paddedEntry("newer", "string", c.foreignSize));
        // The person's own long shortcut text fills the file to just under the bound.
        qint64 used = 2 + entries.size();
        for (const QByteArray& entry : entries)
            used += entry.size();
        entries.push_back(paddedEntry("leftCustomShortcut", "string", FileDefaults::largestFileRead - 16 - used));
        const QByteArray file = "{" + entries.join(',') + "}";
        ASSERT_LE(file.size(), FileDefaults::largestFileRead);
        put(path, file);
        Log::Capture log;
        std::optional<Defaults::WriteProblem> failed;
        {
            FileDefaults suite("suite", writesClock, dir.path());
            ASSERT_FALSE(suite.keptAside());
            suite.setWriteFailureHandler([&](const Defaults::WriteProblem& problem) { failed = problem; });
            suite.setString("rightCustomShortcut", QString(int(c.grows), QLatin1Char('r')));
        }
        EXPECT_LE(QFileInfo(path).size(), FileDefaults::largestFileRead);
        const FileDefaults reopened("suite", writesClock, dir.path());
        EXPECT_EQ(reopened.boolValue("isEnabled"), false);
        EXPECT_TRUE(reopened.stringValue("leftCustomShortcut")) << "no setting gives way";
        EXPECT_EQ(reopened.holds("newer"), !c.written && c.foreignSize > 0);
        for (int n = 0; n < 3; ++n)
            EXPECT_EQ(reopened.holds(kept[n]), n >= c.keptGone) << kept[n].toStdString();
        if (c.written) {
            EXPECT_FALSE(failed);
            EXPECT_EQ(reopened.stringValue("rightCustomShortcut").value_or("").size(), c.grows);
            EXPECT_EQ(log.contains("the oldest statistics kept aside as damaged"), c.keptGone > 0);
        } else {
            ASSERT_TRUE(failed);
            EXPECT_EQ(failed->reason, "the settings would take more than 1 MB, more than Tavirel reads back at start; most "
                                      "of it is the setting \u201crightCustomShortcut\u201d (701 KB)")
                << failed->reason.toStdString();
            EXPECT_EQ(bytesOf(path), file) << "the last good file stays, byte for byte";
        }
    }
}

// A move is said done only once it is on the disk. Where it cannot be (a write refused; a file at the
// bound that could take the moved entry only by leaving it out), nothing is moved, on the disk or in
// memory: the entry stands under its old key, byte for byte, and no later write drops it. Older copies
// kept aside still make room for the move, as for any write.
TEST(FileDefaultsWrites, AMoveIsDoneOnlyOnceItIsOnTheDisk)
{
    const QString from = "usageStats.v1";
    const QString to = "usageStats.v1.corrupt-20231114T221320Z";
    {
        QTemporaryDir dir;
        FileDefaults suite("suite", writesClock, dir.path());
        suite.setData(from, "damaged");
        EXPECT_TRUE(suite.moveEntry(from, to));
        const FileDefaults reopened("suite", writesClock, dir.path());
        EXPECT_EQ(reopened.dataValue(to), "damaged");
        EXPECT_FALSE(reopened.holds(from));
    }
    // The kept-aside key is longer than the record's: in a file at the bound the copy itself has no room.
    const QByteArray record = paddedEntry("usageStats.v1", "data", 100 * 1024);
    const QByteArray older = paddedEntry("usageStats.v1.corrupt-20230101T000000Z", "data", 1024);
    const struct {
        const char* what;
        QByteArrayList entries; // besides the person's long shortcut, which fills the file to the bound
        bool moved;
        const char* why;
    } cases[] = {
        { "no room for the copy", { record }, false,
          "the settings would take more than 1 MB, more than Tavirel reads back at start; most of it is the setting "
          "\u201cleftCustomShortcut\u201d (924 KB)" },
        { "an older copy makes room", { older, record }, true, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        qint64 rest = FileDefaults::largestFileRead - 2 - qint64(c.entries.size());
        for (const QByteArray& entry : c.entries)
            rest -= entry.size();
        const QByteArray file = "{" + (QByteArrayList { paddedEntry("leftCustomShortcut", "string", rest) } + c.entries).join(',') + "}";
        ASSERT_EQ(file.size(), FileDefaults::largestFileRead);
        put(dir.filePath("suite.json"), file);
        Log::Capture log;
        FileDefaults suite("suite", writesClock, dir.path());
        std::optional<Defaults::WriteProblem> failed;
        suite.setWriteFailureHandler([&](const Defaults::WriteProblem& problem) { failed = problem; });
        const QByteArray damaged = suite.dataValue(from).value_or("none");
        QString why;
        EXPECT_EQ(suite.moveEntry(from, to, &why), c.moved);
        EXPECT_EQ(why.toStdString(), c.why);
        EXPECT_FALSE(failed) << "no change of the person's is left unsaved";
        if (!c.moved) {
            EXPECT_EQ(bytesOf(dir.filePath("suite.json")), file) << "nothing written";
            EXPECT_FALSE(log.contains("are left out"));
            EXPECT_EQ(suite.dataValue(from), damaged) << "the record stays under its own key in memory";
            EXPECT_FALSE(suite.holds(to));
            // A later write near the bound keeps it too.
            suite.setBool("isEnabled", false);
        }
        const FileDefaults reopened("suite", writesClock, dir.path());
        EXPECT_EQ(reopened.dataValue(c.moved ? to : from), damaged);
        EXPECT_FALSE(reopened.holds(c.moved ? from : to));
        EXPECT_FALSE(reopened.holds("usageStats.v1.corrupt-20230101T000000Z"));
        EXPECT_TRUE(reopened.holds("leftCustomShortcut"));
    }
    {
        QTemporaryDir dir;
        FileDefaults suite("suite", writesClock, dir.path());
        suite.setData(from, "damaged");
        suite.setWriteGuard([](const SettingsPlace&) { return std::optional<QString>("another program holds the settings folder"); });
        QString why;
        EXPECT_FALSE(suite.moveEntry(from, to, &why));
        EXPECT_EQ(why, "another program holds the settings folder");
        EXPECT_EQ(suite.dataValue(from), "damaged");
        EXPECT_FALSE(suite.holds(to));
        suite.setWriteGuard(nullptr);
        suite.setBool("isEnabled", false);
        const FileDefaults reopened("suite", writesClock, dir.path());
        EXPECT_EQ(reopened.dataValue(from), "damaged");
        EXPECT_FALSE(reopened.holds(to));
    }
}

// A string that opens with U+FEFF (ZERO WIDTH NO-BREAK SPACE), which the toolkit alone would drop as a
// byte-order mark, is read with it, raw or escaped, as a value and as a key, and reads the same after a
// write. A byte-order mark before the document is still only that.
TEST(FileDefaultsWrites, AStringThatOpensWithU_FEFFKeepsIt)
{
    const QString mark = QStringLiteral("\uFEFF");
    const struct {
        const char* what;
        QByteArray file;
        QString key;
        QString value;
    } cases[] = {
        { "a raw value", "{\"s\": {\"string\": \"\xEF\xBB\xBFx\"}}", "s", mark + "x" },
        { "an escaped value", R"({"s": {"string": "\ufeffx"}})", "s", mark + "x" },
        { "a raw key", "{\"\xEF\xBB\xBFk\": {\"string\": \"x\"}}", mark + "k", "x" },
        { "within a value", "{\"s\": {\"string\": \"a\xEF\xBB\xBF\"}}", "s", "a" + mark },
        { "a byte-order mark before the document", "\xEF\xBB\xBF{\"s\": {\"string\": \"\xEF\xBB\xBFx\"}}", "s", mark + "x" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        put(dir.filePath("suite.json"), c.file);
        {
            FileDefaults suite("suite", writesClock, dir.path());
            ASSERT_FALSE(suite.keptAside());
            EXPECT_EQ(suite.stringValue(c.key), c.value);
            suite.setBool("isEnabled", false);
        }
        const FileDefaults reopened("suite", writesClock, dir.path());
        EXPECT_EQ(reopened.stringValue(c.key), c.value) << bytesOf(dir.filePath("suite.json")).toStdString();
        EXPECT_EQ(reopened.boolValue("isEnabled"), false);
    }
}

// A raw U+FEFF is a character only within a string. After an odd run of backslashes it is an escape
// JSON does not know, and outside every string (but as a byte-order mark before the document) it is no
// JSON: such a file is kept aside, never read as another value. After an even run the backslashes are
// characters of their own and the mark is one too.
TEST(FileDefaultsWrites, AU_FEFFThatIsNoCharacterOfAStringLeavesTheFileRefused)
{
    const QString mark = QStringLiteral("\uFEFF");
    const QByteArray raw = "\xEF\xBB\xBF";
    const struct {
        const char* what;
        QByteArray file;
        std::optional<QString> value; // of "s"; nothing: kept aside
    } cases[] = {
        { "after one backslash", R"({"s": {"string": "a\)" + raw + R"("}})", std::nullopt },
        { "after three backslashes", R"({"s": {"string": "a\\\)" + raw + R"("}})", std::nullopt },
        { "after one backslash in a key", R"({"\)" + raw + R"(s": {"string": "x"}})", std::nullopt },
        { "after two backslashes", R"({"s": {"string": "a\\)" + raw + R"("}})", "a\\" + mark },
        { "after four backslashes", R"({"s": {"string": "a\\\\)" + raw + R"("}})", "a\\\\" + mark },
        { "after an escaped quote", R"({"s": {"string": "a\")" + raw + R"("}})", "a\"" + mark },
        { "between two members", R"({"s": {"string": "x"},)" + raw + R"("t": {"bool": true}})", std::nullopt },
        { "after a string, before its colon", R"({"s")" + raw + R"(: {"string": "x"}})", std::nullopt },
        { "at the end of the document", R"({"s": {"string": "x"}})" + raw, std::nullopt },
        { "twice at the start", raw + raw + R"({"s": {"string": "x"}})", std::nullopt },
        { "at the start after a space", " " + raw + R"({"s": {"string": "x"}})", std::nullopt },
        { "at the start, once", raw + R"({"s": {"string": "\\)" + raw + R"("}})", "\\" + mark },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        put(dir.filePath("suite.json"), c.file);
        const FileDefaults suite("suite", writesClock, dir.path());
        EXPECT_EQ(suite.keptAside().has_value(), !c.value.has_value());
        EXPECT_EQ(suite.stringValue("s"), c.value);
        if (!c.value) {
            EXPECT_EQ(bytesOf(suite.keptAside()->keptAs), c.file) << "kept aside as it was";
        }
    }
}

// Text that is not JSON as RFC 8259 has it is a damaged settings file, however near to JSON it looks:
// it is kept aside byte for byte and said with what is wrong where, the suite starts empty, and nothing
// in it is read as something else (a shortcut "ctrl+\q" as "ctrl+q", a path "C:\Users" as "C:Users").
TEST(FileDefaultsJson, TextThatIsNotJsonIsKeptAsideAndSaid)
{
    const struct {
        const char* what;
        QByteArray file;
        const char* reason;
    } cases[] = {
        { "an escape JSON does not know", R"({"leftCustomShortcut": {"string": "ctrl+\q"}})",
          "not valid JSON at line 1, column 42: invalid string: forbidden character after backslash" },
        { "a path with single backslashes", "{\n  \"s\": {\"string\": \"C:\\Users\"}\n}",
          "not valid JSON at line 2, column 23: invalid string: forbidden character after backslash" },
        { "a raw control character in a string", "{\"s\": {\"string\": \"a\x01\"}}",
          "not valid JSON at line 1, column 20: invalid string: control character U+0001 (SOH) must be escaped to \\u0001" },
        { "a raw tab in a string", "{\"s\": {\"string\": \"a\tb\"}}",
          "not valid JSON at line 1, column 20: invalid string: control character U+0009 (HT) must be escaped to \\u0009 or \\t" },
        { "a NUL in a string", QByteArray("{\"s\": {\"string\": \"a\0b\"}}", 24), "not valid JSON at line 1, column 20: a NUL byte" },
        { "a NUL and more after the document", QByteArray("{\"s\": {\"bool\": true}}\0{\"t\": 1", 29),
          "not valid JSON at line 1, column 22: a NUL byte" },
        { "a number that ends in a point", R"({"s": {"double": 1.}})",
          "not valid JSON at line 1, column 20: invalid number; expected digit after '.'" },
        { "a leading zero", R"({"s": {"double": 01}})", "not valid JSON at line 1, column 19: unexpected number literal; expected '}'" },
        { "a lone surrogate", R"({"s": {"string": "\ud800"}})",
          "not valid JSON at line 1, column 25: invalid string: surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF" },
        { "bytes that are not UTF-8", "{\"s\": {\"string\": \"caf\xE9\"}}",
          "not valid JSON at line 1, column 23: invalid string: ill-formed UTF-8 byte" },
        { "a number beyond a double's range", R"({"s": {"double": 1e400}})",
          "not valid JSON at line 1, column 22: the number that ends there is too large to read" },
        { "a comma after the last entry", R"({"s": {"bool": true},})",
          "not valid JSON at line 1, column 22: unexpected '}'; expected string literal" },
        { "text after the document", R"({"s": {"bool": true}} x)", "not valid JSON at line 1, column 23: invalid literal" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        put(dir.filePath("suite.json"), c.file);
        FileDefaults suite("suite", writesClock, dir.path());
        EXPECT_TRUE(suite.keptAside());
        if (!suite.keptAside())
            continue;
        EXPECT_EQ(suite.keptAside()->reason.toStdString(), c.reason);
        EXPECT_EQ(bytesOf(suite.keptAside()->keptAs), c.file) << "kept aside as it was";
        EXPECT_TRUE(suite.keysStartingWith({ }).isEmpty());
        EXPECT_FALSE(suite.holds("s") || suite.holds("leftCustomShortcut"));
    }
}

// Just inside: the same characters spelled as JSON has them are read as what they spell.
TEST(FileDefaultsJson, TheSameSpelledAsJsonIsRead)
{
    const struct {
        const char* what;
        QByteArray file;
        DefaultsValue value; // of "s"
    } cases[] = {
        { "an escaped backslash", R"({"s": {"string": "ctrl+\\q"}})", QString("ctrl+\\q") },
        { "escaped control characters and NUL", R"({"s": {"string": "a\u0001\t\u0000b"}})", QString::fromUtf16(u"a\x01\t\0b", 5) },
        { "a surrogate pair", R"({"s": {"string": "\ud83d\ude00"}})", QString::fromUtf8("\xF0\x9F\x98\x80") },
        { "a decimal point with a digit", R"({"s": {"double": 1.0}})", 1.0 },
        { "an integer beyond 64 bits as a double", R"({"s": {"double": 123456789012345678901}})", 123456789012345678901.0 },
        { "an integer", R"({"s": {"integer": "-9223372036854775808"}})", int64_t(INT64_MIN) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        put(dir.filePath("suite.json"), c.file);
        const FileDefaults suite("suite", writesClock, dir.path());
        ASSERT_FALSE(suite.keptAside()) << suite.keptAside()->reason.toStdString();
        EXPECT_EQ(suite.value("s"), c.value);
    }
}

// Another version's entries, and this version's until they are set, go back as the file spelled them:
// the digits of a number beyond 64 bits, escapes, spaces within a value, a key spelled with an escape,
// an entry of a kind this version does not know. Only an entry whose key is set is spelled anew, and
// one removed is gone; the others still stand as they stood.
TEST(FileDefaultsJson, EntriesGoBackAsTheFileSpelledThem)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("suite.json");
    put(path, R"({
  "isEnabled": {"bool": true},
  "big": 123456789012345678901,
  "wide": {"double": 123456789012345678901},
  "k\u0065yed": [ 1 , {"a" : 1E+2} ],
  "newKind": {"decimal": 0.10},
  "spelled": {"string": "caf\u00e9 \/ done"},
  "sensitivity": {"string": "high"}
}
)");
    {
        FileDefaults suite("suite", writesClock, dir.path());
        ASSERT_FALSE(suite.keptAside());
        EXPECT_EQ(suite.storedText("big"), "123456789012345678901");
        EXPECT_EQ(suite.stringValue("spelled"), QString::fromUtf8("caf\xC3\xA9 / done"));
        EXPECT_TRUE(suite.holds("keyed"));
        suite.setBool("isEnabled", false);
        EXPECT_EQ(bytesOf(path), R"({"big":123456789012345678901,"isEnabled":{"bool":false},"k\u0065yed":[ 1 , {"a" : 1E+2} ],)"
                                   R"("newKind":{"decimal": 0.10},"sensitivity":{"string": "high"},)"
                                   R"("spelled":{"string": "caf\u00e9 \/ done"},"wide":{"double": 123456789012345678901}})");
        suite.setDouble("wide", 0.5);
        suite.remove("big");
        suite.setString("sensitivity", "low");
    }
    EXPECT_EQ(bytesOf(path), R"({"isEnabled":{"bool":false},"k\u0065yed":[ 1 , {"a" : 1E+2} ],"newKind":{"decimal": 0.10},)"
                               R"("sensitivity":{"string":"low"},"spelled":{"string": "caf\u00e9 \/ done"},"wide":{"double":0.5}})");
    const FileDefaults reopened("suite", writesClock, dir.path());
    EXPECT_FALSE(reopened.keptAside());
    EXPECT_EQ(reopened.doubleValue("wide"), 0.5);
    EXPECT_EQ(reopened.stringValue("sensitivity"), "low");
}

// A file edited on another system has CRLF line ends, or lone CRs, and any mix of JSON's four spaces
// between and around its entries: it is read whole, each entry's value keeps its own spelling (a CRLF
// within it too), and a write puts the entries back compact, which the next start reads the same.
TEST(FileDefaultsJson, CrLfAndEveryOtherSpaceAroundEntriesIsReadAndWrittenBackCompact)
{
    const QByteArray entries[] = { R"("isEnabled")", R"({"bool": false})", R"("big")", "[1,\r\n 2]", R"("k\u0065y")",
        R"({"string": "a\r\nb"})" };
    const auto spaced = [&](const QByteArray& lineEnd, const QByteArray& aroundColon) {
        QByteArray file = "{" + lineEnd;
        for (size_t i = 0; i < std::size(entries); i += 2)
            file += "  " + entries[i] + aroundColon + ":" + aroundColon + entries[i + 1] + (i + 2 < std::size(entries) ? "," : "") + lineEnd;
        return file + "}" + lineEnd;
    };
    const struct {
        const char* what;
        QByteArray file;
    } cases[] = {
        { "CRLF line ends", spaced("\r\n", "") },
        { "lone CRs", spaced("\r", "") },
        { "CRLF around the colons too", spaced("\r\n", "\r\n") },
        { "tabs and CRs, a byte-order mark first", "\xEF\xBB\xBF" + spaced("\t\r", "\r\t ") },
        { "no spaces at all", "{" + entries[0] + ":" + entries[1] + "," + entries[2] + ":" + entries[3] + "," + entries[4] + ":" + entries[5] + "}" },
    };
    const QByteArray written = R"({"big":[1,)" "\r\n" R"( 2],"isEnabled":{"bool": false},"k\u0065y":{"string": "a\r\nb"},"sensitivity":{"string":"low"}})";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath("suite.json");
        put(path, c.file);
        {
            FileDefaults suite("suite", writesClock, dir.path());
            ASSERT_FALSE(suite.keptAside()) << suite.keptAside()->reason.toStdString();
            EXPECT_EQ(suite.boolValue("isEnabled"), false);
            EXPECT_EQ(suite.stringValue("key"), "a\r\nb");
            EXPECT_EQ(suite.storedText("big"), "[1,\r\n 2]");
            EXPECT_EQ(bytesOf(path), c.file) << "loading changes nothing";
            suite.setString("sensitivity", "low");
        }
        EXPECT_EQ(bytesOf(path), written);
        const FileDefaults reopened("suite", writesClock, dir.path());
        EXPECT_FALSE(reopened.keptAside());
        EXPECT_EQ(reopened.boolValue("isEnabled"), false);
        EXPECT_EQ(reopened.stringValue("key"), "a\r\nb");
    }
}

// Each entry goes back into the file as its text stands, so the texts the file is cut into are checked
// against what the JSON reader read, in the built program: only the very entries agree. Anything else
// (texts that stop early, as a splitter that took CR for no space would leave them; a text cut within a
// value; two entries in one) makes the file count as damaged rather than be read past its last text
// or written back as other settings.
TEST(FileDefaultsJson, TheTextsAFileIsCutIntoAreCheckedAgainstTheReader)
{
    const QByteArray json = "{\r\n \"a\" :\r\n{\"bool\":true},\r\n\"b\":[1, 2],\"c\":12345,\"d\":{\"x\":1,\"b\":2}}\r\n";
    const QByteArray a = R"("a":{"bool":true})";
    const QByteArray b = R"("b":[1, 2])";
    const QByteArray c = R"("c":12345)";
    const QByteArray d = R"("d":{"x":1,"b":2})";
    const struct {
        const char* what;
        std::vector<QByteArray> texts;
        bool agree;
    } cases[] = {
        { "the entries", { a, b, c, d }, true },
        { "none found", {}, false },
        { "the last one missing", { a, b, c }, false },
        { "one more", { a, b, c, d, d }, false },
        { "a number cut within its digits", { a, b, R"("c":123)", d }, false },
        { "another value under the key", { R"("a":{"bool":false})", b, c, d }, false },
        { "cut at a comma within a value", { a, R"("b":[1)", R"(2],"c":12345)", d }, false },
        { "cut within a value where a key of its own follows", { a, b, R"("c":12345,"d":{"x":1)", R"("b":2})" }, false },
        { "two entries in one, an empty one after", { a, b + "," + c, "", d }, false },
    };
    for (const auto& cut : cases)
        EXPECT_EQ(FileDefaults::entriesAgree(json, cut.texts), cut.agree) << cut.what;
    EXPECT_FALSE(FileDefaults::entriesAgree("[1]", {}));
    EXPECT_FALSE(FileDefaults::entriesAgree("{\"a\":1", { R"("a":1)" })) << "no JSON";
    EXPECT_TRUE(FileDefaults::entriesAgree("{}", {}));
}

// Whatever text a setting holds is written as JSON the next start reads: control characters, NUL,
// quotes and backslashes escaped, and a lone surrogate, which no UTF-8 holds, as "?" (the toolkit's
// spelling "\ud800" is no JSON). The same for a key.
TEST(FileDefaultsJson, AnyTextIsWrittenAsJson)
{
    const QString lone = QString(QChar(0xD800)) + "x";
    const struct {
        const char* what;
        QString text;
        QString readBack;
    } cases[] = {
        { "control characters and NUL", QString::fromUtf16(u"a\x01\x1f\t\n\0b", 7), QString::fromUtf16(u"a\x01\x1f\t\n\0b", 7) },
        { "quotes, backslashes and a slash", R"(ctrl+\q "C:\Users"/)", R"(ctrl+\q "C:\Users"/)" },
        { "U+FEFF first, U+2028 and a character beyond the first plane", QString::fromUtf8("\xEF\xBB\xBF\xE2\x80\xA8\xF0\x9F\x98\x80"),
          QString::fromUtf8("\xEF\xBB\xBF\xE2\x80\xA8\xF0\x9F\x98\x80") },
        { "a lone surrogate", lone, "?x" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        {
            FileDefaults suite("suite", writesClock, dir.path());
            suite.setString("s", c.text);
            suite.setBool(c.text, true);
        }
        const FileDefaults reopened("suite", writesClock, dir.path());
        ASSERT_FALSE(reopened.keptAside()) << reopened.keptAside()->reason.toStdString();
        EXPECT_EQ(reopened.stringValue("s"), c.readBack);
        EXPECT_EQ(reopened.boolValue(c.readBack), true);
    }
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

// A run whose start said nothing is saved (a settings file linked into a folder of root's) reads its
// settings, but moves, removes and writes nothing, however the place looks later: a damaged file stays
// where it is, said so with the start's reason, and so does a write's leftover.
TEST(FileDefaultsWrites, ARunThatSavesNothingTouchesNothing)
{
    const Defaults::WriteProblem verdict { "elsewhere", "it links into /etc/tavirel: Permission denied" };
    for (const QByteArray& file : { QByteArray(R"({"kept": {"string": "from before"}})"), QByteArray("{\"kept\": {\"str") }) {
        SCOPED_TRACE(file.toStdString());
        QTemporaryDir dir;
        put(dir.filePath("suite.json"), file);
        const QString stale = dir.filePath(QStringLiteral("suite.json.tmp-%1").arg(goneProcessId()));
        put(stale, "{\"kept\": {\"str");
        FileDefaults suite("suite", writesClock, dir.path(), verdict);
        const bool readable = file.endsWith('}');
        EXPECT_EQ(suite.stringValue("kept"), readable ? std::optional<QString>("from before") : std::nullopt);
        ASSERT_TRUE(suite.writeProblem());
        EXPECT_EQ(suite.writeProblem()->reason, verdict.reason);
        EXPECT_EQ(suite.writeProblem()->file, dir.filePath("suite.json"));
        if (!readable) {
            ASSERT_TRUE(suite.keptAside());
            EXPECT_EQ(suite.keptAside()->keptAs, QString()) << "not moved";
            EXPECT_EQ(suite.keptAside()->notMoved, verdict.reason);
        }
        suite.setBool("flag", true);
        suite.remove("kept");
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({ "suite.json", QFileInfo(stale).fileName() }));
        EXPECT_EQ(bytesOf(dir.filePath("suite.json")), file);
    }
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

// A configuration folder named in bytes that are not UTF-8 is the folder used: the settings are written
// into it and read from it, and no folder of another name (U+FFFD in place of a byte) is made beside it.
TEST(FileDefaultsWrites, AConfigurationFolderNamedInBytesThatAreNotUtf8IsThatFolder)
{
    QTemporaryDir home;
    const QByteArray config = QFile::encodeName(home.path()) + "/caf\xe9-\xff";
    ASSERT_EQ(::mkdir(config.constData(), 0700), 0);
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    ASSERT_TRUE(qputenv("XDG_CONFIG_HOME", config));
    {
        FileDefaults suite("suite", writesClock);
        EXPECT_EQ(suite.writeProblem(), std::nullopt);
        suite.setBool("flag", true);
        const FileDefaults reopened("suite", writesClock);
        EXPECT_EQ(reopened.boolValue("flag"), true);
    }
    qputenv("XDG_CONFIG_HOME", saved);
    struct stat info { };
    EXPECT_EQ(::stat((config + "/tavirel/suite.json").constData(), &info), 0) << "written into the folder the bytes name";
    // Counted in bytes: the toolkit's own listing passes over a name that is not UTF-8.
    QList<QByteArray> beside;
    if (DIR* entries = ::opendir(QFile::encodeName(home.path()).constData())) {
        while (const dirent* entry = ::readdir(entries))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                beside.push_back(entry->d_name);
        ::closedir(entries);
    }
    EXPECT_EQ(beside, QList<QByteArray> { "caf\xe9-\xff" }) << "nothing made beside it";
    // Removed in bytes too, which the temporary folder cannot do itself.
    ::unlink((config + "/tavirel/suite.json").constData());
    ::rmdir((config + "/tavirel").constData());
    ::rmdir(config.constData());
}

// A home folder this user cannot write: the reason told at quit, when the settings are written, is the
// reason told at start ("Permission denied"), not the folder it left missing. Root writes anywhere, so
// the suite runs in a child process of a user with no rights here.
TEST(FileDefaultsWrites, AnUnwritableHomeIsSaidWithOneReasonAtStartAndAtQuit)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to play a user with no rights here";
    QTemporaryDir top;
    const QString home = top.filePath("home");
    ASSERT_TRUE(QDir().mkpath(home));
    ASSERT_EQ(::chmod(QFile::encodeName(top.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(home).constData(), 0755), 0);
    int channel[2];
    ASSERT_EQ(::pipe(channel), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(channel[0]);
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        FileDefaults suite("suite", writesClock, home + "/.config/tavirel");
        QString failed;
        suite.setWriteFailureHandler([&](const Defaults::WriteProblem& problem) { failed = problem.reason; });
        const auto atStart = suite.writeProblem();
        suite.setBool("flag", true);
        const QByteArray report = (atStart ? atStart->reason : QStringLiteral("none")).toUtf8() + "\n" + failed.toUtf8();
        const bool sent = ::write(channel[1], report.constData(), size_t(report.size())) == report.size();
        ::_exit(sent ? 0 : 3);
    }
    ::close(channel[1]);
    QByteArray report;
    char buffer[512];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, n);
    ::close(channel[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    EXPECT_EQ(report, "Permission denied\nPermission denied");
}
