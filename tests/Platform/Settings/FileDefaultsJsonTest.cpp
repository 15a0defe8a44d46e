#include "Core/Clock.h"
#include "Platform/Settings/FileDefaults.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tavirel;

namespace {

const FixedClock jsonClock(1700000000);

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void putFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

} // namespace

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
        { "a NUL in a string", QByteArray("{\"s\": {\"string\": \"a\0b\"}}", 26), "not valid JSON at line 1, column 20: a NUL byte" },
        { "a NUL and more after the document", QByteArray("{\"s\": {\"bool\": true}}\0{\"t\": 1", 30),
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
        { "an array", R"([{"s": {"bool": true}}])", "not a JSON object" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        putFile(dir.filePath("suite.json"), c.file);
        FileDefaults suite("suite", jsonClock, dir.path());
        EXPECT_TRUE(suite.keptAside());
        if (!suite.keptAside())
            continue;
        EXPECT_EQ(suite.keptAside()->reason.toStdString(), c.reason);
        EXPECT_EQ(fileBytes(suite.keptAside()->keptAs), c.file) << "kept aside as it was";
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
        putFile(dir.filePath("suite.json"), c.file);
        const FileDefaults suite("suite", jsonClock, dir.path());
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
    putFile(path, R"({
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
        FileDefaults suite("suite", jsonClock, dir.path());
        ASSERT_FALSE(suite.keptAside());
        EXPECT_EQ(suite.storedText("big"), "123456789012345678901");
        EXPECT_EQ(suite.stringValue("spelled"), QString::fromUtf8("caf\xC3\xA9 / done"));
        EXPECT_TRUE(suite.holds("keyed"));
        suite.setBool("isEnabled", false);
        EXPECT_EQ(fileBytes(path), R"({"big":123456789012345678901,"isEnabled":{"bool":false},"k\u0065yed":[ 1 , {"a" : 1E+2} ],)"
                                   R"("newKind":{"decimal": 0.10},"sensitivity":{"string": "high"},)"
                                   R"("spelled":{"string": "caf\u00e9 \/ done"},"wide":{"double": 123456789012345678901}})");
        suite.setDouble("wide", 0.5);
        suite.remove("big");
        suite.setString("sensitivity", "low");
    }
    EXPECT_EQ(fileBytes(path), R"({"isEnabled":{"bool":false},"k\u0065yed":[ 1 , {"a" : 1E+2} ],"newKind":{"decimal": 0.10},)"
                               R"("sensitivity":{"string":"low"},"spelled":{"string": "caf\u00e9 \/ done"},"wide":{"double":0.5}})");
    const FileDefaults reopened("suite", jsonClock, dir.path());
    EXPECT_FALSE(reopened.keptAside());
    EXPECT_EQ(reopened.doubleValue("wide"), 0.5);
    EXPECT_EQ(reopened.stringValue("sensitivity"), "low");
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
            FileDefaults suite("suite", jsonClock, dir.path());
            suite.setString("s", c.text);
            suite.setBool(c.text, true);
        }
        const FileDefaults reopened("suite", jsonClock, dir.path());
        ASSERT_FALSE(reopened.keptAside()) << reopened.keptAside()->reason.toStdString();
        EXPECT_EQ(reopened.stringValue("s"), c.readBack);
        EXPECT_EQ(reopened.boolValue(c.readBack), true);
    }
}
