#pragma once

#include "Core/StoredEnum.h"
#include "Platform/Locale/TextFromUtf8.h"
#include "Platform/Settings/Defaults.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <string_view>
#include <type_traits>

namespace tavirel {

// How one kind of setting is read from and written to the settings store. A value of another kind,
// or a text that names no case, reads as nothing, so the caller falls back to its default.
template <typename T>
struct SettingCodec;

// A bool only when stored as a bool: neither 1 nor "true" counts.
template <>
struct SettingCodec<bool> {
    static std::optional<bool> read(const Defaults& defaults, const QString& key) { return defaults.boolValue(key); }
    static void write(Defaults& defaults, const QString& key, bool value) { defaults.setBool(key, value); }
};

// Any stored text, the empty one included; no trimming or checking.
template <>
struct SettingCodec<QString> {
    static std::optional<QString> read(const Defaults& defaults, const QString& key) { return defaults.stringValue(key); }
    static void write(Defaults& defaults, const QString& key, const QString& value) { defaults.setString(key, value); }
};

// A settings enumeration as its stored case name, read back by the exact name only.
template <typename E>
    requires std::is_enum_v<E>
struct SettingCodec<E> {
    static std::optional<E> read(const Defaults& defaults, const QString& key)
    {
        const auto text = defaults.stringValue(key);
        if (!text)
            return std::nullopt;
        const QByteArray utf8 = text->toUtf8();
        return caseFromStoredName<E>(std::string_view(utf8.constData(), size_t(utf8.size())));
    }
    static void write(Defaults& defaults, const QString& key, E value)
    {
        defaults.setString(key, textFromUtf8(storedName(value)));
    }
};

} // namespace tavirel
