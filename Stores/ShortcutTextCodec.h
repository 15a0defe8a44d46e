#pragma once

#include "Core/StoredKeys.h"
#include "Platform/Settings/Defaults.h"

#include <QString>

#include <array>
#include <optional>

namespace tavirel {

// How the custom shortcut texts are read from and written to the settings store. The settings file
// says in `wordsKey` which words its shortcut texts are written in:
// - missing: the first builds' words, "cmd" for Ctrl, "option" for Alt, "control" for Super;
// - `pcModifierWords`: the PC modifier names, while "delete" still named the Backspace key;
// - `pcKeyNames` (today's): PC modifier and key names, "backspace" for Backspace and "delete" for the
//   key labelled Delete.
// A text stored in earlier words is read as the keys it pressed when it was written and handed on in
// today's words ("cmd+delete" reads as "ctrl+backspace"); nothing is written by reading. The first
// write of any shortcut rewrites every stored shortcut text in today's words and sets `wordsKey`, so
// the file is never half in one language and half in the other. A text the earlier words do not read
// is kept as it stands.
struct ShortcutTextCodec {
    static constexpr const char* wordsKey = StoredKeys::shortcutWords;
    static constexpr const char* pcModifierWords = "pc";
    static constexpr const char* pcKeyNames = "pc-keys";
    // The settings that hold shortcut texts.
    static const std::array<const char*, 5> shortcutKeys;

    enum class Words { first, pcModifiers, today };
    // A marker this build does not know was written by a later one: its texts are taken as they stand.
    static Words storedWords(const Defaults& defaults);

    static std::optional<QString> read(const Defaults& defaults, const QString& key);
    static void write(Defaults& defaults, const QString& key, const QString& value);

    // A text stored in `words`, in today's words; unchanged when those words do not read it.
    static QString inTodaysWords(const QString& storedText, Words words);
};

} // namespace tavirel
