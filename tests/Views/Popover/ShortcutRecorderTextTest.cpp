/*
 * Checks ShortcutRecorderText::decide, which turns a Qt key code and the held modifiers into one
 * decision: record a shortcut text, keep waiting, cancel, or refuse with a reason. A table of
 * single presses pins the exact outcome and wording for each kind of key. A sweep over Qt key
 * ranges and all sixteen modifier combinations checks that every recorded text parses back through
 * KeyboardShortcutSpec unchanged, keeps the held modifiers, and resolves through KeyCodeTable and
 * KeyEventsKeyMap to a pressable key. A last test posts every modifier combination through
 * KeyboardActionService into memory key events and checks the flags that reach the posted key.
 */
#include "Core/KeyCodeTable.h"
#include "Core/KeyboardShortcutInput.h"
#include "Core/KeyboardShortcutSpec.h"
#include "Platform/Keys/KeyEventsKeyMap.h"
#include "Platform/Keys/MemoryKeyEvents.h"
#include "Platform/Session/MemoryScreenLock.h"
#include "Services/KeyboardActionService.h"
#include "Views/Popover/ShortcutRecorderText.h"

#include <gtest/gtest.h>

#include <set>

using namespace tavirel;

namespace {

using Outcome = ShortcutRecorderDecision::Outcome;

// Short aliases keep each case row on one line; none is an empty flag set, and the other four are
// single flags that combine with |.
constexpr Qt::KeyboardModifiers none = Qt::NoModifier;
constexpr Qt::KeyboardModifier ctrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifier alt = Qt::AltModifier;
constexpr Qt::KeyboardModifier super = Qt::MetaModifier;
constexpr Qt::KeyboardModifier shift = Qt::ShiftModifier;

// Builders for expected decisions: record and refuse carry the shortcut text or the reason, while
// waits and cancels carry an empty text.
ShortcutRecorderDecision recorded(const char* text) { return { Outcome::record, QString::fromUtf8(text) }; }
const ShortcutRecorderDecision waits { Outcome::keepRecording, { } };
const ShortcutRecorderDecision cancels { Outcome::cancel, { } };
ShortcutRecorderDecision refused(const char* reason) { return { Outcome::refuse, QString::fromUtf8(reason) }; }

TEST(ShortcutRecorderText, KeyPresses)
{
    struct Case {
        const char* what;
        int key;
        Qt::KeyboardModifiers modifiers;
        ShortcutRecorderDecision expected;
    };
    // Each row is checked for both outcome and text, so a changed modifier order or a reworded
    // reason fails here. KeypadModifier rows show the keypad flag never reaches the text: keypad 5
    // records "5", not a modified key.
    const Case cases[] = {
        // Modifier words in their fixed order, whatever went down first.
        { "ctrl alt left", Qt::Key_Left, ctrl | alt, recorded("ctrl+alt+left") },
        { "ctrl shift super tab", Qt::Key_Tab, shift | super | ctrl, recorded("ctrl+super+shift+tab") },
        { "all four", Qt::Key_X, shift | super | alt | ctrl, recorded("ctrl+alt+super+shift+x") },
        { "super l", Qt::Key_L, super, recorded("super+l") },
        { "ctrl k", Qt::Key_K, ctrl, recorded("ctrl+k") },
        { "shift a is the letter key", Qt::Key_A, shift, recorded("shift+a") },
        // Named keys.
        { "tab", Qt::Key_Tab, none, recorded("tab") },
        { "shift tab arrives as backtab", Qt::Key_Backtab, shift, recorded("shift+tab") },
        { "ctrl shift tab", Qt::Key_Backtab, ctrl | shift, recorded("ctrl+shift+tab") },
        { "space", Qt::Key_Space, none, recorded("space") },
        { "return", Qt::Key_Return, none, recorded("return") },
        { "keypad enter", Qt::Key_Enter, Qt::KeypadModifier, recorded("return") },
        { "backspace", Qt::Key_Backspace, alt, recorded("alt+backspace") },
        { "delete", Qt::Key_Delete, ctrl, recorded("ctrl+delete") },
        { "keypad delete", Qt::Key_Delete, Qt::KeypadModifier, recorded("delete") },
        { "page down", Qt::Key_PageDown, none, recorded("pagedown") },
        { "home", Qt::Key_Home, ctrl, recorded("ctrl+home") },
        // Characters, with Shift named by the key that types the symbol.
        { "bracket", Qt::Key_BracketRight, ctrl, recorded("ctrl+]") },
        { "shifted bracket", Qt::Key_BraceRight, ctrl | shift, recorded("ctrl+shift+]") },
        { "shifted one", Qt::Key_Exclam, shift, recorded("shift+1") },
        { "shifted equals", Qt::Key_Plus, ctrl | shift, recorded("ctrl+shift+=") },
        { "keypad digit", Qt::Key_5, Qt::KeypadModifier, recorded("5") },
        { "digit", Qt::Key_7, ctrl, recorded("ctrl+7") },
        { "punctuation", Qt::Key_Semicolon, none, recorded(";") },
        // Escape cancels, held modifiers or not.
        { "escape", Qt::Key_Escape, none, cancels },
        { "ctrl escape", Qt::Key_Escape, ctrl, cancels },
        // A modifier alone keeps waiting.
        { "shift alone", Qt::Key_Shift, shift, waits },
        { "ctrl alone", Qt::Key_Control, ctrl, waits },
        { "super alone", Qt::Key_Meta, super, waits },
        { "alt alone", Qt::Key_Alt, alt, waits },
        { "caps lock", Qt::Key_CapsLock, none, waits },
        // Keys the poster could never type are refused, with the reason the same keys typed get,
        // instead of storing a dead shortcut.
        { "no name", Qt::Key_unknown, ctrl, refused("That key can\u2019t be part of a shortcut") },
        { "no key at all", 0, ctrl, refused("That key can\u2019t be part of a shortcut") },
        { "plus sign", Qt::Key_Plus, ctrl, refused("The + key can\u2019t be part of a shortcut") },
        { "keypad plus", Qt::Key_Plus, Qt::KeypadModifier, refused("The + key can\u2019t be part of a shortcut") },
        { "function key", Qt::Key_F5, none, refused("\u201cf5\u201d is not a key Tavirel can press") },
        { "function key with ctrl", Qt::Key_F5, ctrl, refused("\u201cf5\u201d is not a key Tavirel can press") },
        { "letter outside the table", Qt::Key_Adiaeresis, none, refused("\u201c\u00e4\u201d is not a key Tavirel can press") },
        { "volume key", Qt::Key_VolumeUp, none, refused("\u201cvolume up\u201d is not a key Tavirel can press") },
        { "dead key", Qt::Key_Dead_Acute, none, refused("That key can\u2019t be part of a shortcut") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The key and modifiers are passed as a QKeyEvent would carry them, so Shift arrives
        // already applied to symbols such as Key_BraceRight or Key_Exclam.
        const ShortcutRecorderDecision decision = ShortcutRecorderText::decide(c.key, c.modifiers);
        EXPECT_EQ(decision.outcome, c.expected.outcome);
        // Compared as std::string so a mismatch prints readable text instead of a QString object.
        EXPECT_EQ(decision.text.toStdString(), c.expected.text.toStdString());
    }
}

// Every text the recorder can write, over Qt's character and special keys and every combination of
// held modifiers, reads back as the keys held and names a key the poster can press on this desktop.
TEST(ShortcutRecorderText, EveryRecordedTextParsesBackAndResolves)
{
    // The first two ranges hold Qt's character codes and its special keys, which start at
    // 0x01000000; each key below is tried with all sixteen modifier masks.
    std::vector<int> keys;
    for (int key = 0; key < 0x3000; ++key)
        keys.push_back(key);
    for (int key = 0x01000000; key < 0x01001300; ++key)
        keys.push_back(key);
    for (int key = 0x01100000; key < 0x01100100; ++key)
        keys.push_back(key);

    const Qt::KeyboardModifier flags[] = { ctrl, alt, super, shift };
    int recordedCount = 0;
    std::set<std::string> names;
    for (int key : keys) {
        // Bit 0 is ctrl, 1 alt, 2 super and 3 shift; mask 5, for example, holds ctrl and super.
        for (int mask = 0; mask < 16; ++mask) {
            Qt::KeyboardModifiers modifiers;
            for (int bit = 0; bit < 4; ++bit)
                if (mask & (1 << bit))
                    modifiers |= flags[bit];
            const ShortcutRecorderDecision decision = ShortcutRecorderText::decide(key, modifiers);
            // Waiting, cancelling and refusing write nothing, so only recorded texts need to parse
            // back.
            if (decision.outcome != Outcome::record)
                continue;
            ++recordedCount;
            const std::string text = decision.text.toStdString();
            const auto parsed = KeyboardShortcutSpec::parse(text);
            ASSERT_TRUE(parsed.has_value()) << text;
            // Parsing and writing back must give the same string, so the recorder emits the
            // canonical form a typed shortcut would also be normalized to.
            EXPECT_EQ(parsed->text(), text);
            // heldModifiers is the reference for which modifiers the text should name; a mismatch
            // means one was dropped or added, for instance Shift lost when it was folded into a
            // symbol.
            EXPECT_EQ(parsed->modifiers, ShortcutRecorderText::heldModifiers(modifiers)) << text;
            // The key needs a code in KeyCodeTable and a mapping in KeyEventsKeyMap, or the poster
            // could not press what was recorded.
            const auto code = KeyCodeTable::code(parsed->key);
            ASSERT_TRUE(code.has_value()) << text;
            EXPECT_TRUE(KeyEventsKeyMap::key(*code).has_value()) << text;
            EXPECT_NE(parsed->key, "escape");
            names.insert(parsed->key);
        }
    }
    // Without this, a decide that refused everything would pass the loop vacuously.
    EXPECT_GT(recordedCount, 0);
    // Every key of the table but the ones the recorder never writes (Escape cancels; the volume keys
    // belong to the desktop; "enter" and "esc" are second names) can be recorded.
    for (const KeyCodeEntry& entry : KeyCodeTable::entries) {
        // These five table names are the only ones the sweep may not produce; every other entry
        // must have been recorded at least once.
        const bool unwritten = entry.name == "escape" || entry.name == "esc" || entry.name == "enter"
            || entry.name == "volumeup" || entry.name == "volumedown";
        // The check fails both ways: a writable key never recorded, or an unwritten name that did
        // appear.
        EXPECT_EQ(names.contains(std::string(entry.name)), !unwritten) << entry.name;
    }
}

// Every combination of held modifiers is written in the words a person types for those keys, is taken
// back by the shortcut field, and posts exactly the keys that were held.
TEST(ShortcutRecorderText, EveryModifierCombinationRoundTripsInPcWords)
{
    // Each modifier is paired with the word the recorder must write for it and the flag expected
    // on the posted key event.
    const struct {
        Qt::KeyboardModifier held;
        const char* word;
        std::uint64_t posted;
    } modifiers[] = {
        { ctrl, "ctrl", KeyEventFlag::ctrl },
        { alt, "alt", KeyEventFlag::alt },
        { super, "super", KeyEventFlag::super },
        { shift, "shift", KeyEventFlag::shift },
    };
    // The service posts into memory key events, so each shortcut's posted keys can be read back
    // and inspected.
    auto keys = std::make_shared<MemoryKeyEvents>();
    KeyboardActionService poster(keys, std::make_shared<MemoryScreenLock>());
    for (int mask = 0; mask < 16; ++mask) {
        Qt::KeyboardModifiers held;
        std::string expected;
        std::uint64_t flags = 0;
        // Words are appended in ctrl, alt, super, shift order, matching the recorder's fixed
        // order; mask 9 gives "ctrl+shift+t" with the ctrl and shift flags set.
        for (int bit = 0; bit < 4; ++bit) {
            if (mask & (1 << bit)) {
                held |= modifiers[bit].held;
                expected += std::string(modifiers[bit].word) + "+";
                flags |= modifiers[bit].posted;
            }
        }
        expected += "t";
        SCOPED_TRACE(expected);
        const ShortcutRecorderDecision decision = ShortcutRecorderText::decide(Qt::Key_T, held);
        ASSERT_EQ(decision.outcome, Outcome::record);
        EXPECT_EQ(decision.text.toStdString(), expected);
        // The recorded text must also be accepted as typed input, so recording and typing never
        // disagree about what is valid.
        EXPECT_TRUE(KeyboardShortcutInput::check(expected).accepted());

        // Clearing first leaves only this combination's events in postedKeys.
        keys->clear();
        ASSERT_TRUE(poster.perform(ZeriAction::customShortcut, decision.text));
        const auto posted = keys->postedKeys();
        // Exactly two events are posted even with four modifiers held, so the modifiers travel as
        // flags on the t key event rather than as key events of their own.
        ASSERT_EQ(posted.size(), 2u);
        EXPECT_EQ(posted[0].virtualKey, *KeyCodeTable::code("t"));
        EXPECT_EQ(posted[0].flags, flags);
    }
}

} // namespace
