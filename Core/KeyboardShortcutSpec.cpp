/*
 * Parses and writes shortcut texts like "ctrl+shift+]". pieces() splits the text at each "+",
 * trims Unicode white space with a small UTF-8 decoder and lower-cases ASCII letters. parseWith()
 * then takes the last piece as the key and maps every earlier piece through a modifier word table,
 * either the current PC words or the words that earlier builds stored. text() writes a spec back
 * using the current words.
 */
#include "Core/KeyboardShortcutSpec.h"

#include <cstdint>
#include <vector>

namespace tavirel {

namespace {

// Unicode white space and line breaks, the set a user can paste around a shortcut's pieces.
bool isWhitespace(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680
        || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F
        || c == 0x3000;
}

// Decodes the code point starting at `at`; a malformed byte decodes as itself (never white space).
char32_t decodeAt(std::string_view text, size_t at, size_t& length)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    // Works out the byte count from the lead byte: 0xxxxxxx gives 1, 110xxxxx gives 2, 1110xxxx
    // gives 3 and 11110xxx gives 4. A continuation byte, or a byte of 0xF8 or above, gets 0 and
    // falls back below to a single byte.
    size_t expected = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (expected <= 1 || at + expected > text.size()) {
        length = 1;
        return lead;
    }
    // Keeps only the lead byte's payload bits: 0x7F >> 2 is 0x1F for a two-byte lead, 0x0F for
    // three and 0x07 for four.
    char32_t c = lead & (0x7F >> expected);
    for (size_t i = 1; i < expected; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) {
            length = 1;
            return lead;
        }
        // For example, C2 A0 gives (0x02 << 6) | 0x20 = 0xA0, the no-break space.
        c = (c << 6) | (next & 0x3F);
    }
    length = expected;
    return c;
}

// Start of the code point that ends just before `end`.
size_t previousStart(std::string_view text, size_t end)
{
    // Needs end > 0. It looks back at most four bytes, the length of the longest UTF-8 sequence.
    size_t start = end - 1;
    while (start > 0 && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
        --start;
    size_t length = 0;
    decodeAt(text, start, length);
    // If the bytes found do not decode to one code point ending exactly at end, the last byte is
    // taken alone. For example, with end 3 after 61 C2 A0, this returns start 1.
    return start + length == end ? start : end - 1;
}

std::string_view trimmed(std::string_view text)
{
    size_t begin = 0;
    while (begin < text.size()) {
        size_t length = 0;
        if (!isWhitespace(decodeAt(text, begin, length)))
            break;
        begin += length;
    }
    size_t end = text.size();
    while (end > begin) {
        const size_t start = previousStart(text, end);
        size_t length = 0;
        if (!isWhitespace(decodeAt(text, start, length)) || start + length != end)
            break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

std::string lowerCased(std::string_view text)
{
    // Only ASCII letters are changed; the bytes of multi-byte UTF-8 are left as they are, so "Ä"
    // stays as typed.
    std::string result(text);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

} // namespace

std::optional<KeyboardShortcutModifier> keyboardShortcutModifierFromStoredName(std::string_view name)
{
    return caseFromStoredName<KeyboardShortcutModifier>(name);
}

namespace {

struct ModifierWord {
    std::string_view token;
    KeyboardShortcutModifier modifier;
};

// "meta" is what Qt and X call the Super key, "win" what the key carries on many keyboards.
constexpr std::array<ModifierWord, 7> modifierWords { {
    { "ctrl", KeyboardShortcutModifier::ctrl },
    { "control", KeyboardShortcutModifier::ctrl },
    { "alt", KeyboardShortcutModifier::alt },
    { "super", KeyboardShortcutModifier::super },
    { "meta", KeyboardShortcutModifier::super },
    { "win", KeyboardShortcutModifier::super },
    { "shift", KeyboardShortcutModifier::shift },
} };

// The words earlier builds wrote and read, with the keys their poster pressed for them.
constexpr std::array<ModifierWord, 13> earlierModifierWords { {
    { "cmd", KeyboardShortcutModifier::ctrl },
    { "command", KeyboardShortcutModifier::ctrl },
    { "\u2318", KeyboardShortcutModifier::ctrl },
    { "opt", KeyboardShortcutModifier::alt },
    { "option", KeyboardShortcutModifier::alt },
    { "alt", KeyboardShortcutModifier::alt },
    { "\u2325", KeyboardShortcutModifier::alt },
    { "ctrl", KeyboardShortcutModifier::super },
    { "control", KeyboardShortcutModifier::super },
    { "\u2303", KeyboardShortcutModifier::super },
    { "^", KeyboardShortcutModifier::super },
    { "shift", KeyboardShortcutModifier::shift },
    { "\u21E7", KeyboardShortcutModifier::shift },
} };

template <size_t N>
std::optional<KeyboardShortcutModifier> lookUp(const std::array<ModifierWord, N>& words, std::string_view token)
{
    // Matches exactly and returns the first hit, so callers must pass pieces that are already
    // trimmed and lower-cased.
    for (const ModifierWord& word : words) {
        if (word.token == token)
            return word.modifier;
    }
    return std::nullopt;
}

template <typename Named>
std::optional<KeyboardShortcutSpec> parseWith(std::string_view text, Named modifierNamed)
{
    std::vector<std::string> pieces = KeyboardShortcutSpec::pieces(text);
    if (pieces.empty())
        return std::nullopt;

    // The last piece is always the key, even when it is a modifier word: "ctrl" alone parses as
    // the key "ctrl" with no modifiers.
    KeyboardShortcutSpec spec(std::move(pieces.back()));
    pieces.pop_back();
    for (const std::string& piece : pieces) {
        const auto modifier = modifierNamed(piece);
        if (!modifier)
            return std::nullopt;
        // Modifiers go into a set, so repeats and order collapse. "control+ctrl+t" holds only
        // ctrl, and "shift+ctrl+t" equals "ctrl+shift+t".
        spec.modifiers.insert(*modifier);
    }
    return spec;
}

} // namespace

std::optional<KeyboardShortcutModifier> KeyboardShortcutSpec::modifierNamed(std::string_view token)
{
    return lookUp(modifierWords, token);
}

std::vector<std::string> KeyboardShortcutSpec::pieces(std::string_view text)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    // The <= lets the piece after the last "+" be read, or the whole text when there is no "+";
    // start then moves past the end and the loop stops. Empty pieces vanish, so "ctrl++" yields
    // only ["ctrl"] and white space alone yields no pieces.
    while (start <= text.size()) {
        size_t plus = text.find('+', start);
        if (plus == std::string_view::npos)
            plus = text.size();
        std::string piece = lowerCased(trimmed(text.substr(start, plus - start)));
        if (!piece.empty())
            pieces.push_back(std::move(piece));
        start = plus + 1;
    }
    return pieces;
}

std::optional<KeyboardShortcutSpec> KeyboardShortcutSpec::parse(std::string_view text)
{
    return parseWith(text, &KeyboardShortcutSpec::modifierNamed);
}

std::optional<KeyboardShortcutSpec> KeyboardShortcutSpec::parseEarlierWords(std::string_view text)
{
    // For example, "ctrl+t" read here holds Super, and text() then writes it as "super+t".
    return parseWith(text, [](std::string_view token) { return lookUp(earlierModifierWords, token); });
}

std::string KeyboardShortcutSpec::text() const
{
    std::string result;
    for (KeyboardShortcutModifier modifier : modifiers) {
        result += storedName(modifier);
        result += '+';
    }
    result += key;
    return result;
}

} // namespace tavirel
