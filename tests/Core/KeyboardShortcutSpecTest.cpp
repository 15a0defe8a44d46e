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
    const ParseCase cases[] = {
        { "cmd+[", KeyboardShortcutSpec("[", { M::command }) },
        { "cmd+shift+]", KeyboardShortcutSpec("]", { M::command, M::shift }) },
        { "cmd+space", KeyboardShortcutSpec("space", { M::command }) },
        { " CMD + Shift + ] ", KeyboardShortcutSpec("]", { M::command, M::shift }) },
        { "\u2318+\u21E7+]", KeyboardShortcutSpec("]", { M::command, M::shift }) },
        { "shift+cmd+]", KeyboardShortcutSpec("]", { M::command, M::shift }) },
        { "cmd+cmd+shift+]", KeyboardShortcutSpec("]", { M::command, M::shift }) },
        { "k", KeyboardShortcutSpec("k") },
        { "cmd+shift", KeyboardShortcutSpec("shift", { M::command }) },
        { "cmd++k", KeyboardShortcutSpec("k", { M::command }) },
        { "cmd++", KeyboardShortcutSpec("cmd") },
        { "cmd+notakey", KeyboardShortcutSpec("notakey", { M::command }) },
        { "+cmd+k+", KeyboardShortcutSpec("k", { M::command }) },
        { "Ctrl+Alt+Delete", KeyboardShortcutSpec("delete", { M::control, M::option }) },
        { "command+option+control+shift+x", KeyboardShortcutSpec("x", { M::command, M::option, M::control, M::shift }) },
        { "opt+^+\u2303+\u2325+a", KeyboardShortcutSpec("a", { M::option, M::control }) },
        // Unicode blanks and line breaks around pieces are trimmed too.
        { "\u00A0cmd\u3000+\t\r\nk\u2028", KeyboardShortcutSpec("k", { M::command }) },
        // Only the ends are trimmed: a blank inside a piece stays part of it.
        { "cmd+page up", KeyboardShortcutSpec("page up", { M::command }) },
        { "", std::nullopt },
        { "   ", std::nullopt },
        { "+", std::nullopt },
        { " + \n+ ", std::nullopt },
        { "cmd+hyper+k", std::nullopt },
        { "fn+k", std::nullopt },
        { "cmd shift+k", std::nullopt },
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE("\"" + std::string(c.text) + "\"");
        EXPECT_EQ(KeyboardShortcutSpec::parse(c.text), c.expected);
    }
}

TEST(KeyboardShortcutSpec, ConstructionKeepsTheKeyAsGiven)
{
    const KeyboardShortcutSpec spec("K");
    EXPECT_EQ(spec.key, "K");
    EXPECT_TRUE(spec.modifiers.empty());
    EXPECT_NE(spec, KeyboardShortcutSpec("k"));
}

TEST(KeyboardShortcutSpec, WrittenFormListsModifiersInFixedOrder)
{
    EXPECT_EQ(KeyboardShortcutSpec("left", { M::option, M::command }).text(), "cmd+option+left");
    EXPECT_EQ(KeyboardShortcutSpec("tab", { M::shift, M::control, M::command }).text(), "cmd+control+shift+tab");
    EXPECT_EQ(KeyboardShortcutSpec("space").text(), "space");
    // A key with no name: what the recorder writes for a key that types nothing.
    EXPECT_EQ(KeyboardShortcutSpec("", { M::command, M::shift }).text(), "cmd+shift+");
    EXPECT_EQ(KeyboardShortcutSpec("").text(), "");
    EXPECT_EQ(KeyboardShortcutSpec::parse("cmd+shift+"), KeyboardShortcutSpec("shift", { M::command }));
}

// Whatever combination is recorded from a key of the shared table reads back as the same key and
// modifiers, and that key resolves to a code the poster can send.
TEST(KeyboardShortcutSpec, EveryRecordableTextReadsBack)
{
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
            ASSERT_EQ(parsed, recorded) << recorded.text();
            EXPECT_EQ(KeyCodeTable::code(parsed->key), entry.code) << recorded.text();
        }
    }
}

// The plus key cannot survive the text form: its text ends in "++" and reads back as another key.
TEST(KeyboardShortcutSpec, PlusKeyDoesNotReadBack)
{
    const KeyboardShortcutSpec plus("+", { M::command, M::shift });
    EXPECT_EQ(plus.text(), "cmd+shift++");
    EXPECT_EQ(KeyboardShortcutSpec::parse(plus.text()), KeyboardShortcutSpec("shift", { M::command }));
}

TEST(KeyboardShortcutSpec, MalformedBytesNeverCrash)
{
    for (std::string_view text : { std::string_view("\xE2\x8C+k"), std::string_view("cmd+\xFF\xFE"),
             std::string_view("\xC2", 1), std::string_view("\x80+\x80"), std::string_view("k\0+cmd", 6) }) {
        (void)KeyboardShortcutSpec::parse(text);
    }
    EXPECT_EQ(KeyboardShortcutSpec::parse("cmd+\xFF"), KeyboardShortcutSpec("\xFF", { M::command }));
    EXPECT_EQ(KeyboardShortcutSpec::parse("\xE2\x8C+k"), std::nullopt);

    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255);
    const char alphabet[] = { '+', ' ', '\xE2', '\x8C', '\x98', '\xA0', 'c', 'm', 'd', '\n' };
    std::uniform_int_distribution<size_t> pick(0, sizeof alphabet - 1);
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        for (int i = 0; i < round % 12; ++i)
            text += round % 2 ? alphabet[pick(random)] : static_cast<char>(byte(random));
        const auto parsed = KeyboardShortcutSpec::parse(text);
        if (parsed) {
            EXPECT_FALSE(parsed->key.empty());
        }
    }
}

} // namespace
