#include "Platform/Files/PathName.h"

#include <gtest/gtest.h>

using namespace tavirel;

// Every name the system can give comes back byte for byte, UTF-8 or not, and one that is UTF-8 is held
// as the text it spells.
TEST(PathName, EveryByteNameComesBackAsItWas)
{
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        { "Latin-1 bytes", "caf\xe9-\xff" },
        { "UTF-8", "caf\xc3\xa9/\xe2\x82\xac/\xf0\x9f\x8e\xb5" },
        { "an overlong slash", "a\xc0\xaf" "b" },
        { "a surrogate spelled in UTF-8", "\xed\xa0\x80" },
        { "a character cut short", "x\xe2\x82" },
        { "a lone continuation byte", "\x80" },
        { "past the last code point", "\xf4\x90\x80\x80" },
        { "plain ASCII", "/home/u/.config" },
        { "nothing", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PathName::toBytes(PathName::fromBytes(c.bytes)), c.bytes);
    }
    EXPECT_EQ(PathName::fromBytes("caf\xc3\xa9"), QString::fromUtf8("caf\xc3\xa9"));
    EXPECT_FALSE(PathName::fromBytes("caf\xe9").contains(QChar(0xFFFD))) << "no byte is lost to U+FFFD";
    EXPECT_NE(PathName::fromBytes("caf\xe9"), PathName::fromBytes("caf\xe8"));
}
