#include "Core/KeyboardShortcutInput.h"

#include "Core/KeyCodeTable.h"

#include <array>

namespace tavirel {

namespace {

KeyboardShortcutInput refused(std::string reason)
{
    return { std::nullopt, std::move(reason) };
}

// Tab, line feed and carriage return are white space the parser trims; any other control character
// would end up inside a key name.
bool holdsControlCharacter(std::string_view text)
{
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') || byte == 0x7F)
            return true;
    }
    return false;
}

// A word as the reason quotes it: at most 16 bytes, cut where a character starts.
std::string quoted(std::string_view word)
{
    constexpr size_t limit = 16;
    std::string shown;
    if (word.size() <= limit) {
        shown = word;
    } else {
        size_t cut = limit;
        while (cut > 0 && (static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80)
            --cut;
        shown = std::string(word.substr(0, cut)) + "\u2026";
    }
    return "\u201C" + shown + "\u201D";
}

// Modifier words of other keyboards: named in the reason, so the person learns which word to use.
bool isForeignModifierWord(std::string_view word)
{
    constexpr std::array<std::string_view, 8> words { "cmd", "command", "opt", "option", "\u2318", "\u2325",
        "\u2303", "\u21E7" };
    for (std::string_view foreign : words) {
        if (foreign == word)
            return true;
    }
    return false;
}

} // namespace

KeyboardShortcutInput KeyboardShortcutInput::check(std::string_view text)
{
    if (text.size() > maximumLength)
        return refused("Too long for a shortcut");
    if (holdsControlCharacter(text))
        return refused("Holds a control character");

    std::vector<std::string> pieces = KeyboardShortcutSpec::pieces(text);
    if (pieces.empty())
        return refused("Type a key, like ctrl+t");
    for (size_t i = 0; i + 1 < pieces.size(); ++i) {
        if (KeyboardShortcutSpec::modifierNamed(pieces[i]))
            continue;
        if (isForeignModifierWord(pieces[i]))
            return refused("Use Ctrl, Alt, Super or Shift, not " + quoted(pieces[i]));
        return refused(quoted(pieces[i]) + " is not Ctrl, Alt, Super or Shift");
    }

    const std::string& key = pieces.back();
    const size_t end = text.find_last_not_of(" \t\r\n");
    if (end != std::string_view::npos && end > 0 && text[end] == '+' && text[end - 1] == '+')
        return refused(std::string(plusKeyRefusal));
    if (isForeignModifierWord(key))
        return refused("Use Ctrl, Alt, Super or Shift, not " + quoted(key));
    if (KeyboardShortcutSpec::modifierNamed(key))
        return refused("Add a key after the modifiers");
    if (!KeyCodeTable::code(key))
        return refused(quoted(key) + " is not a key Tavirel can press");

    auto shortcut = KeyboardShortcutSpec::parse(text);
    if (!shortcut)
        return refused("Type a key, like ctrl+t");
    return { std::move(shortcut), { } };
}

} // namespace tavirel
