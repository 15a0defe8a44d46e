#pragma once

#include "Core/KeyboardShortcutSpec.h"

#include <QString>
#include <Qt>

#include <optional>
#include <string>

namespace tavirel {

// What the shortcut recorder does with one key press while it waits.
struct ShortcutRecorderDecision {
    enum class Outcome {
        record,        // write `text` and stop
        cancel,        // Escape: stop and leave the text as it was
        keepRecording, // a lone modifier
        refuse,        // a key the shortcut poster could never type: `text` says why, and it waits on
    };
    Outcome outcome = Outcome::keepRecording;
    QString text;

    bool operator==(const ShortcutRecorderDecision&) const = default;
};

// Turns a Qt key press into the shortcut text that the shortcut parser reads and the shortcut poster
// types. The keys held are written by their names, in the fixed order "ctrl", "alt", "super" (Qt's
// Meta), "shift": the words a person types for them and the keys the poster presses back. Keypad and
// layout-group flags add nothing.
namespace ShortcutRecorderText {

// The shortcut modifiers for the keys held.
KeyboardShortcutModifiers heldModifiers(Qt::KeyboardModifiers modifiers);

// The key's name in the shortcut text, or nothing for a key that types no character: Return and
// Enter are "return", Tab and Backtab "tab", Backspace "backspace", Delete "delete", the arrows,
// Home, End and the page keys their table names, Space "space"; any other key the character it types, lower-cased. With
// Shift held, a symbol is named by the unshifted key that types it on the US layout the key table
// names ("}" is "]"), so Ctrl+Shift+] is recorded as the same keys the poster presses back.
std::optional<std::string> keyName(int key, Qt::KeyboardModifiers modifiers);

// The whole text, or nothing when the key has no name, or when the text would not read back as the
// same modifiers and key (a name holding "+") or names a key the poster cannot find.
std::optional<QString> shortcutString(int key, Qt::KeyboardModifiers modifiers);

// Escape (whatever is held) cancels; a modifier key alone keeps the recorder waiting; a key without a
// usable name is refused, with the reason a typed text of the same keys gets (refusalFor()), and the
// recorder waits on; anything else records its text.
ShortcutRecorderDecision decide(int key, Qt::KeyboardModifiers modifiers);

// Why the keys cannot be recorded: what the shortcut field says of the same keys typed ("ctrl+f5");
// a general reason for a key without any name.
QString refusalFor(int key, Qt::KeyboardModifiers modifiers);

// Whether the key is a modifier (or lock) key pressed on its own.
bool isModifierKey(int key);

} // namespace ShortcutRecorderText

} // namespace tavirel
