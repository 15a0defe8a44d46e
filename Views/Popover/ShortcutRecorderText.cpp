#include "Views/Popover/ShortcutRecorderText.h"

#include "Core/KeyCodeTable.h"
#include "Core/KeyboardShortcutInput.h"
#include "Core/KeyboardShortcutSpec.h"

#include <QKeySequence>

#include <algorithm>
#include <array>
#include <utility>

namespace tavirel::ShortcutRecorderText {

namespace {

// Qt's keys for the named keys, by the key code under which the shared table names them.
constexpr std::array<std::pair<int, std::uint16_t>, 16> namedKeys { {
    { Qt::Key_Return, 36 },
    { Qt::Key_Enter, 36 },
    { Qt::Key_Tab, 48 },
    { Qt::Key_Backtab, 48 }, // Shift+Tab
    { Qt::Key_Space, 49 },
    { Qt::Key_Backspace, 51 },
    { Qt::Key_Escape, 53 },
    { Qt::Key_Home, 115 },
    { Qt::Key_PageUp, 116 },
    { Qt::Key_Delete, 117 },
    { Qt::Key_End, 119 },
    { Qt::Key_PageDown, 121 },
    { Qt::Key_Left, 123 },
    { Qt::Key_Right, 124 },
    { Qt::Key_Down, 125 },
    { Qt::Key_Up, 126 },
} };

// The symbols Shift types on the US layout, and the key that types them.
constexpr std::array<std::pair<char, char>, 21> shiftedSymbols { {
    { '~', '`' }, { '!', '1' }, { '@', '2' }, { '#', '3' }, { '$', '4' }, { '%', '5' }, { '^', '6' },
    { '&', '7' }, { '*', '8' }, { '(', '9' }, { ')', '0' }, { '_', '-' }, { '+', '=' }, { '{', '[' },
    { '}', ']' }, { '|', '\\' }, { ':', ';' }, { '"', '\'' }, { '<', ',' }, { '>', '.' }, { '?', '/' },
} };

constexpr int firstSpecialKey = 0x01000000; // Qt's keys below it are the characters they type

} // namespace

KeyboardShortcutModifiers heldModifiers(Qt::KeyboardModifiers modifiers)
{
    KeyboardShortcutModifiers held;
    if (modifiers & Qt::ControlModifier)
        held.insert(KeyboardShortcutModifier::ctrl);
    if (modifiers & Qt::AltModifier)
        held.insert(KeyboardShortcutModifier::alt);
    if (modifiers & Qt::MetaModifier)
        held.insert(KeyboardShortcutModifier::super);
    if (modifiers & Qt::ShiftModifier)
        held.insert(KeyboardShortcutModifier::shift);
    return held;
}

std::optional<std::string> keyName(int key, Qt::KeyboardModifiers modifiers)
{
    for (const auto& [qtKey, code] : namedKeys) {
        if (qtKey == key) {
            if (const auto name = KeyCodeTable::recordedName(code))
                return std::string(*name);
            return std::nullopt;
        }
    }
    if (key <= 0x20 || key >= firstSpecialKey)
        return std::nullopt;
    if (modifiers & Qt::ShiftModifier) {
        for (const auto& [shifted, base] : shiftedSymbols) {
            if (shifted == key)
                return std::string(1, base);
        }
    }
    const char32_t character = static_cast<char32_t>(key);
    return QString::fromUcs4(&character, 1).toLower().toStdString();
}

std::optional<QString> shortcutString(int key, Qt::KeyboardModifiers modifiers)
{
    const std::optional<std::string> name = keyName(key, modifiers);
    if (!name || !KeyCodeTable::code(*name))
        return std::nullopt;
    const KeyboardShortcutSpec shortcut(*name, heldModifiers(modifiers));
    const std::string text = shortcut.text();
    // The poster must read back exactly the keys that were held.
    if (KeyboardShortcutSpec::parse(text) != shortcut)
        return std::nullopt;
    return QString::fromStdString(text);
}

bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Mode_switch:
        return true;
    default:
        return false;
    }
}

ShortcutRecorderDecision decide(int key, Qt::KeyboardModifiers modifiers)
{
    using Outcome = ShortcutRecorderDecision::Outcome;
    if (key == Qt::Key_Escape)
        return { Outcome::cancel, { } };
    if (isModifierKey(key))
        return { Outcome::keepRecording, { } };
    if (const std::optional<QString> text = shortcutString(key, modifiers))
        return { Outcome::record, *text };
    return { Outcome::refuse, refusalFor(key, modifiers) };
}

QString refusalFor(int key, Qt::KeyboardModifiers modifiers)
{
    const QString unnamed = QStringLiteral("That key can\u2019t be part of a shortcut");
    // A character key by the character it types, any other by the name the keyboard gives it.
    QString name;
    if (key >= Qt::Key_Escape && key != Qt::Key_unknown) {
        name = QKeySequence(key).toString(QKeySequence::PortableText).toLower();
        // Only a plain name ("f5", "volume up"); a dead key has none worth quoting.
        const bool plain = std::all_of(name.cbegin(), name.cend(), [](QChar c) {
            return c.unicode() < 0x80 && (c.isLetterOrNumber() || c == QLatin1Char(' '));
        });
        if (!plain)
            name.clear();
    }
    else if (const std::optional<std::string> known = keyName(key, modifiers))
        name = QString::fromStdString(*known);
    if (name.isEmpty())
        return unnamed;
    // Typed alone, "+" reads as no key at all; pressed, it is the + key that cannot be used.
    if (name == QStringLiteral("+"))
        return QString::fromUtf8(KeyboardShortcutInput::plusKeyRefusal.data(), qsizetype(KeyboardShortcutInput::plusKeyRefusal.size()));
    const std::string typed = KeyboardShortcutSpec(name.toStdString(), heldModifiers(modifiers)).text();
    const KeyboardShortcutInput input = KeyboardShortcutInput::check(typed);
    return input.refusal.empty() ? unnamed : QString::fromStdString(input.refusal);
}

} // namespace tavirel::ShortcutRecorderText
