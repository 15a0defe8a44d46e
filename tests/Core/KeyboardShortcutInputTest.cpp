/*
 * Checks the validator that turns typed text into a shortcut or a short refusal. Accepted text
 * carries the spec the parser gives and an empty refusal; refused text has accepted() false and
 * one fixed phrase per kind of fault: blanks, lone modifiers, the plus key, other keyboards'
 * modifier words, unknown modifiers or keys, length and control characters. A seeded random run
 * checks that every input gets exactly one of the two answers.
 */
#include "Core/KeyboardShortcutInput.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace tavirel;

namespace {

using M = KeyboardShortcutModifier;

TEST(KeyboardShortcutInput, AcceptsWhatThePosterCanPress)
{
    const struct {
        std::string_view text;
        KeyboardShortcutSpec expected;
    } cases[] = {
        { "ctrl+t", KeyboardShortcutSpec("t", { M::ctrl }) },
        { " Alt + Left ", KeyboardShortcutSpec("left", { M::alt }) },
        { "super+x", KeyboardShortcutSpec("x", { M::super }) },
        { "win+shift+s", KeyboardShortcutSpec("s", { M::super, M::shift }) },
        { "pagedown", KeyboardShortcutSpec("pagedown") },
        // The keys labelled Backspace and Delete, by those labels.
        { "ctrl+backspace", KeyboardShortcutSpec("backspace", { M::ctrl }) },
        { "Ctrl+Delete", KeyboardShortcutSpec("delete", { M::ctrl }) },
        { "ctrl+\t\n]", KeyboardShortcutSpec("]", { M::ctrl }) },
    };
    for (const auto& c : cases) {
        const KeyboardShortcutInput input = KeyboardShortcutInput::check(c.text);
        EXPECT_EQ(input.shortcut, c.expected) << c.text;
        EXPECT_EQ(input.refusal, "") << c.text;
    }
}

// Every refused text says why in a few words; none names a shortcut.
TEST(KeyboardShortcutInput, RefusesAnythingElseWithAReason)
{
    // Ten kibibytes of one letter exceed the length limit; so does ctrl+t padded with 200 blanks,
    // which would pass once trimmed, so length is judged on the raw text.
    const std::string huge(10 * 1024, 'k');
    // An unknown key of nine two-byte letters is quoted cut to eight plus an ellipsis, so the cut
    // falls between characters rather than inside one.
    const struct {
        std::string text;
        std::string refusal;
    } cases[] = {
        { "", "Type a key, like ctrl+t" },
        { "   \n", "Type a key, like ctrl+t" },
        { "+++", "Type a key, like ctrl+t" },
        { "ctrl", "Add a key after the modifiers" },
        { "ctrl+shift", "Add a key after the modifiers" },
        { "ctrl+alt+", "Add a key after the modifiers" },
        { "ctrl++", "The + key can\u2019t be part of a shortcut" },
        { "cmd+t", "Use Ctrl, Alt, Super or Shift, not \u201Ccmd\u201D" },
        { "ctrl+option+t", "Use Ctrl, Alt, Super or Shift, not \u201Coption\u201D" },
        { "\u2318", "Use Ctrl, Alt, Super or Shift, not \u201C\u2318\u201D" },
        { "hyper+k", "\u201Chyper\u201D is not Ctrl, Alt, Super or Shift" },
        { "ctrl shift+k", "\u201Cctrl shift\u201D is not Ctrl, Alt, Super or Shift" },
        { "ctrl+f5", "\u201Cf5\u201D is not a key Tavirel can press" },
        { "ctrl+\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4",
            "\u201C\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\u2026\u201D is not a key Tavirel can press" },
        { huge, "Too long for a shortcut" },
        { "ctrl+" + std::string(200, ' ') + "t", "Too long for a shortcut" },
        { std::string("ctrl+\0t", 7), "Holds a control character" },
        { "ctrl+\x1B", "Holds a control character" },
        { "ctrl+t\x7F", "Holds a control character" },
    };
    for (const auto& c : cases) {
        const KeyboardShortcutInput input = KeyboardShortcutInput::check(c.text);
        EXPECT_FALSE(input.accepted()) << c.text.substr(0, 40);
        EXPECT_EQ(input.refusal, c.refusal) << c.text.substr(0, 40);
    }
}

// Whatever bytes arrive, the answer is a usable shortcut or a reason, and the accepted ones are
// exactly the parser's shortcuts.
TEST(KeyboardShortcutInput, AnyBytesGetAnAnswer)
{
    // Seed 11 makes the 3000 rounds repeat exactly; each text has round % 9 pieces, raw bytes when
    // round % 3 is 0, otherwise words including modifiers, plus, a curly quote and a control byte.
    std::mt19937 random(11);
    std::uniform_int_distribution<int> byte(0, 255);
    const char* words[] = { "ctrl", "alt", "super", "shift", "cmd", "+", " ", "t", "left", "\xE2\x80\x9C", "\x01" };
    std::uniform_int_distribution<size_t> pick(0, std::size(words) - 1);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        for (int i = 0; i < round % 9; ++i)
            text += round % 3 ? std::string(words[pick(random)]) : std::string(1, static_cast<char>(byte(random)));
        const KeyboardShortcutInput input = KeyboardShortcutInput::check(text);
        // Exactly one answer: accepted() must differ from having a refusal.
        EXPECT_NE(input.accepted(), !input.refusal.empty());
        if (input.accepted()) {
            // The validator may refuse more than the parser, but never yields a shortcut other
            // than the parser's.
            EXPECT_EQ(input.shortcut, KeyboardShortcutSpec::parse(text));
        }
    }
}

} // namespace
