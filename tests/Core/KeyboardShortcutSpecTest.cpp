/*
 * Checks how shortcut text is read into a key and a set of modifiers and written back. parse trims
 * each piece, matches modifier words case-insensitively, drops empty pieces, takes the last piece
 * as the key and refuses unknown modifiers; parseEarlierWords reads the older words with its own
 * mapping. text() writes modifiers in a fixed order, and every table key with every modifier
 * subset must round-trip.
 */
#include "Core/KeyCodeTable.h"
#include "Core/KeyboardShortcutSpec.h"

#include <gtest/gtest.h>

#include <random>

using namespace tavirel;

namespace {

using M = KeyboardShortcutModifier;

struct ParseCase {
    std::string_view text;
    std::optional<KeyboardShortcutSpec> expected;
};

TEST(KeyboardShortcutSpec, Parse)
{
    // Order and repeats of modifiers collapse into a set, and the key is never checked against the
    // key table, so notakey passes.
    const ParseCase cases[] = {
        { "ctrl+[", KeyboardShortcutSpec("[", { M::ctrl }) },
        { "ctrl+shift+]", KeyboardShortcutSpec("]", { M::ctrl, M::shift }) },
        { "ctrl+space", KeyboardShortcutSpec("space", { M::ctrl }) },
        { " CTRL + Shift + ] ", KeyboardShortcutSpec("]", { M::ctrl, M::shift }) },
        { "Control+Alt+Delete", KeyboardShortcutSpec("delete", { M::ctrl, M::alt }) },
        { "shift+ctrl+]", KeyboardShortcutSpec("]", { M::ctrl, M::shift }) },
        { "ctrl+ctrl+shift+]", KeyboardShortcutSpec("]", { M::ctrl, M::shift }) },
        // One key, three names.
        { "super+x", KeyboardShortcutSpec("x", { M::super }) },
        { "Meta+x", KeyboardShortcutSpec("x", { M::super }) },
        { "win+x", KeyboardShortcutSpec("x", { M::super }) },
        { "ctrl+alt+super+shift+x", KeyboardShortcutSpec("x", { M::ctrl, M::alt, M::super, M::shift }) },
        { "k", KeyboardShortcutSpec("k") },
        { "ctrl+shift", KeyboardShortcutSpec("shift", { M::ctrl }) },
        { "ctrl++k", KeyboardShortcutSpec("k", { M::ctrl }) },
        { "ctrl++", KeyboardShortcutSpec("ctrl") },
        { "ctrl+notakey", KeyboardShortcutSpec("notakey", { M::ctrl }) },
        { "+ctrl+k+", KeyboardShortcutSpec("k", { M::ctrl }) },
        // Unicode blanks and line breaks around pieces are trimmed too.
        { "\u00A0ctrl\u3000+\t\r\nk\u2028", KeyboardShortcutSpec("k", { M::ctrl }) },
        // Only the ends are trimmed: a blank inside a piece stays part of it.
        { "ctrl+page up", KeyboardShortcutSpec("page up", { M::ctrl }) },
        { "", std::nullopt },
        { "   ", std::nullopt },
        { "+", std::nullopt },
        { " + \n+ ", std::nullopt },
        { "ctrl+hyper+k", std::nullopt },
        { "fn+k", std::nullopt },
        { "ctrl shift+k", std::nullopt },
        // The other keyboard's words and glyphs name nothing here.
        { "cmd+k", std::nullopt },
        { "option+k", std::nullopt },
        { "\u2318+\u21E7+]", std::nullopt },
        { "^+c", std::nullopt },
    };
    // The last non-empty piece is the key even if it names a modifier: ctrl+shift gives key shift
    // held with ctrl, and ctrl++ gives a bare ctrl key.
    for (const ParseCase& c : cases) {
        SCOPED_TRACE("\"" + std::string(c.text) + "\"");
        EXPECT_EQ(KeyboardShortcutSpec::parse(c.text), c.expected);
    }
}

// Texts stored by earlier builds keep the keys those builds pressed for them.
TEST(KeyboardShortcutSpec, EarlierWordsReadAsTheyWereMeant)
{
    // The older reader maps cmd and its glyph to ctrl, option to alt, and control, ctrl or the
    // caret to super, and does not know super; so Control reads as ctrl in parse but super here.
    const ParseCase cases[] = {
        { "cmd+[", KeyboardShortcutSpec("[", { M::ctrl }) },
        { "Command+Shift+]", KeyboardShortcutSpec("]", { M::ctrl, M::shift }) },
        { "\u2318+\u21E7+]", KeyboardShortcutSpec("]", { M::ctrl, M::shift }) },
        { "option+left", KeyboardShortcutSpec("left", { M::alt }) },
        { "opt+\u2325+alt+a", KeyboardShortcutSpec("a", { M::alt }) },
        { "control+l", KeyboardShortcutSpec("l", { M::super }) },
        { "ctrl+^+\u2303+l", KeyboardShortcutSpec("l", { M::super }) },
        { "cmd+option+control+shift+x", KeyboardShortcutSpec("x", { M::ctrl, M::alt, M::super, M::shift }) },
        { "super+x", std::nullopt },
        { "", std::nullopt },
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE("\"" + std::string(c.text) + "\"");
        EXPECT_EQ(KeyboardShortcutSpec::parseEarlierWords(c.text), c.expected);
    }
}

TEST(KeyboardShortcutSpec, ConstructionKeepsTheKeyAsGiven)
{
    // The constructor keeps the key's case, so K and k differ; the lowering seen in parse is not
    // done here.
    const KeyboardShortcutSpec spec("K");
    EXPECT_EQ(spec.key, "K");
    EXPECT_TRUE(spec.modifiers.empty());
    EXPECT_NE(spec, KeyboardShortcutSpec("k"));
}

TEST(KeyboardShortcutSpec, WrittenFormListsModifiersInFixedOrder)
{
    // Modifiers are written as ctrl, alt, super, shift whatever order they were given in.
    EXPECT_EQ(KeyboardShortcutSpec("left", { M::alt, M::ctrl }).text(), "ctrl+alt+left");
    EXPECT_EQ(KeyboardShortcutSpec("tab", { M::shift, M::super, M::ctrl }).text(), "ctrl+super+shift+tab");
    EXPECT_EQ(KeyboardShortcutSpec("space").text(), "space");
    // A key with no name: what the recorder writes for a key that types nothing.
    EXPECT_EQ(KeyboardShortcutSpec("", { M::ctrl, M::shift }).text(), "ctrl+shift+");
    EXPECT_EQ(KeyboardShortcutSpec("").text(), "");
    // The recorder's nameless-key text does not round-trip: the trailing empty piece is dropped
    // and shift becomes the key.
    EXPECT_EQ(KeyboardShortcutSpec::parse("ctrl+shift+"), KeyboardShortcutSpec("shift", { M::ctrl }));
}

// Whatever combination is recorded from a key of the shared table reads back as the same key and
// modifiers, and that key resolves to a code the poster can send.
TEST(KeyboardShortcutSpec, EveryRecordableTextReadsBack)
{
    // With four modifiers, masks 0 to 15 cover every subset for each table entry.
    const auto modifiers = allCases<KeyboardShortcutModifier>();
    for (const KeyCodeEntry& entry : KeyCodeTable::entries) {
        for (unsigned mask = 0; mask < 16; ++mask) {
            KeyboardShortcutModifiers held;
            for (size_t bit = 0; bit < modifiers.size(); ++bit) {
                if (mask & (1u << bit))
                    held.insert(modifiers[bit]);
            }
            const KeyboardShortcutSpec recorded(std::string(entry.name), held);
            const auto parsed = KeyboardShortcutSpec::parse(recorded.text());
            // ASSERT stops here on failure, since the next line dereferences the parsed result.
            ASSERT_EQ(parsed, recorded) << recorded.text();
            EXPECT_EQ(KeyCodeTable::code(parsed->key), entry.code) << recorded.text();
        }
    }
}

// The plus key cannot survive the text form: its text ends in "++" and reads back as another key.
TEST(KeyboardShortcutSpec, PlusKeyDoesNotReadBack)
{
    const KeyboardShortcutSpec plus("+", { M::ctrl, M::shift });
    EXPECT_EQ(plus.text(), "ctrl+shift++");
    // ctrl+shift++ splits into ctrl, shift and two empty pieces; with the empties dropped, shift
    // is read as the key.
    EXPECT_EQ(KeyboardShortcutSpec::parse(plus.text()), KeyboardShortcutSpec("shift", { M::ctrl }));
}

TEST(KeyboardShortcutSpec, MalformedBytesNeverCrash)
{
    // Truncated UTF-8, stray continuation bytes and an embedded null must pass through both
    // readers; only not crashing is checked.
    for (std::string_view text : { std::string_view("\xE2\x8C+k"), std::string_view("ctrl+\xFF\xFE"),
             std::string_view("\xC2", 1), std::string_view("\x80+\x80"), std::string_view("k\0+ctrl", 7) }) {
        (void)KeyboardShortcutSpec::parse(text);
        (void)KeyboardShortcutSpec::parseEarlierWords(text);
    }
    // A lone invalid byte after a modifier is kept as the key.
    EXPECT_EQ(KeyboardShortcutSpec::parse("ctrl+\xFF"), KeyboardShortcutSpec("\xFF", { M::ctrl }));
    // An unreadable first piece counts as an unknown modifier, so the whole text is refused.
    EXPECT_EQ(KeyboardShortcutSpec::parse("\xE2\x8C+k"), std::nullopt);

    // Seed 7 fixes 2000 rounds of up to 11 characters, odd rounds drawn from plus, blanks, UTF-8
    // lead and continuation bytes and letters of ctrl, even rounds from raw bytes.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255);
    const char alphabet[] = { '+', ' ', '\xE2', '\x8C', '\x98', '\xA0', 'c', 't', 'r', 'l', '\n' };
    std::uniform_int_distribution<size_t> pick(0, sizeof alphabet - 1);
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        for (int i = 0; i < round % 12; ++i)
            text += round % 2 ? alphabet[pick(random)] : static_cast<char>(byte(random));
        const auto parsed = KeyboardShortcutSpec::parse(text);
        // Any accepted result must carry a non-empty key.
        if (parsed) {
            EXPECT_FALSE(parsed->key.empty());
        }
    }
}

} // namespace
