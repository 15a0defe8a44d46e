#pragma once

#include "Platform/Settings/Defaults.h"

#include <QString>

#include <array>
#include <optional>

namespace tavirel {

// How the custom shortcut texts are read from and written to the settings store. Builds before the PC
// key names wrote "cmd" for Ctrl, "option" for Alt and "control" for Super; a settings file they
// wrote has no `wordsKey`. While it is missing, a stored text is read in those earlier words and
// handed on in today's ("cmd+[" reads as "ctrl+["); nothing is written by reading. The first write
// of any shortcut rewrites every stored shortcut text in today's words and adds `wordsKey`, so the
// file is never half in one language and half in the other. A text the earlier words do not read is
// kept as it stands.
struct ShortcutTextCodec {
    static constexpr const char* wordsKey = "shortcutWords";
    static constexpr const char* pcWords = "pc";
    // The settings that hold shortcut texts.
    static const std::array<const char*, 5> shortcutKeys;

    static std::optional<QString> read(const Defaults& defaults, const QString& key);
    static void write(Defaults& defaults, const QString& key, const QString& value);

    // An earlier build's text in today's words; unchanged when the earlier words do not read it.
    static QString inTodaysWords(const QString& earlierText);
};

} // namespace tavirel
