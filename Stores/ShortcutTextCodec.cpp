/*
 * Turns custom shortcut texts stored in earlier words into today's: `storedWords` reads the
 * marker, `read` converts without writing, and `write` first rewrites every other stored shortcut
 * text and sets the marker, then stores the new value.
 */
#include "Stores/ShortcutTextCodec.h"

#include "Core/KeyboardShortcutSpec.h"
#include "Stores/TavirelModelKeys.h"

namespace tavirel {

const std::array<const char*, 5> ShortcutTextCodec::shortcutKeys { TavirelModelKeys::leftCustomShortcut,
    TavirelModelKeys::rightCustomShortcut, TavirelModelKeys::modifierLeftCustomShortcut,
    TavirelModelKeys::modifierRightCustomShortcut, TavirelModelKeys::threeFingerCustomShortcut };

ShortcutTextCodec::Words ShortcutTextCodec::storedWords(const Defaults& defaults)
{
    const auto marker = defaults.stringValue(QString::fromLatin1(wordsKey));
    // No text under the marker: if the key exists with a non-text value, the texts are taken as
    // today's; only a missing key means the first words.
    if (!marker)
        return defaults.contains(QString::fromLatin1(wordsKey)) ? Words::today : Words::first;
    // Only "pc" means PC modifier words; "pc-keys" or any unknown marker counts as today's.
    return *marker == QLatin1String(pcModifierWords) ? Words::pcModifiers : Words::today;
}

QString ShortcutTextCodec::inTodaysWords(const QString& storedText, Words words)
{
    if (words == Words::today)
        return storedText;
    const QByteArray utf8 = storedText.toUtf8();
    const std::string_view text(utf8.constData(), size_t(utf8.size()));
    auto shortcut = words == Words::first ? KeyboardShortcutSpec::parseEarlierWords(text) : KeyboardShortcutSpec::parse(text);
    // A text these words do not parse is returned unchanged.
    if (!shortcut)
        return storedText;
    // Both earlier word sets named the Backspace key "delete".
    const bool backspace = shortcut->key == "delete";
    if (backspace)
        shortcut->key = "backspace";
    // PC modifier words already stand as today's: a text without Backspace keeps its own spelling.
    if (words == Words::pcModifiers && !backspace)
        return storedText;
    // For example, PC-modifier "ctrl+delete" is rewritten as "ctrl+backspace".
    return QString::fromStdString(shortcut->text());
}

std::optional<QString> ShortcutTextCodec::read(const Defaults& defaults, const QString& key)
{
    const auto text = defaults.stringValue(key);
    // A missing text stays nothing, so the setting falls back to its default.
    if (!text)
        return text;
    return inTodaysWords(*text, storedWords(defaults));
}

void ShortcutTextCodec::write(Defaults& defaults, const QString& key, const QString& value)
{
    const Words words = storedWords(defaults);
    if (words != Words::today) {
        for (const char* name : shortcutKeys) {
            const QString other = QString::fromLatin1(name);
            // The key being written is skipped: its new value is stored below anyway.
            if (other == key)
                continue;
            if (const auto earlier = defaults.stringValue(other)) {
                const QString today = inTodaysWords(*earlier, words);
                if (today != *earlier)
                    defaults.setString(other, today);
            }
        }
        // Set after the rewrite, so later writes see today's words and skip the loop.
        defaults.setString(QString::fromLatin1(wordsKey), QString::fromLatin1(pcKeyNames));
    }
    defaults.setString(key, value);
}

} // namespace tavirel
