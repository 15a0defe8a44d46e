/*
 * Builds a settings suite's typed reads and generic helpers on its three primitives: value,
 * setValue and remove. A typed read answers only when the stored variant holds the asked kind. The
 * moveEntry, storedText and removeAll here are defaults that the file-backed suite overrides.
 */
#include "Platform/Settings/Defaults.h"

#include "Platform/Settings/FileDefaults.h"

namespace tavirel {

namespace {

template<typename T>
std::optional<T> get(const std::optional<DefaultsValue>& v)
{
    if (v && std::holds_alternative<T>(*v))
        return std::get<T>(*v);
    return std::nullopt;
}
} // namespace

std::optional<bool> Defaults::boolValue(const QString& key) const { return get<bool>(value(key)); }
// An integer also reads as a double: 3 stored with setInteger reads back as 3.0, while a stored
// double never reads as an integer.
std::optional<double> Defaults::doubleValue(const QString& key) const
{
    const auto v = value(key);
    if (auto i = get<int64_t>(v))
        return double(*i);
    return get<double>(v);
}
std::optional<int64_t> Defaults::integerValue(const QString& key) const { return get<int64_t>(value(key)); }
std::optional<QString> Defaults::stringValue(const QString& key) const { return get<QString>(value(key)); }
std::optional<QByteArray> Defaults::dataValue(const QString& key) const { return get<QByteArray>(value(key)); }

bool Defaults::moveEntry(const QString& from, const QString& to, QString*)
{
    const auto moved = value(from);
    // Refuses a move onto itself, from an empty key or onto a taken one; otherwise the value is
    // written under `to` before `from` is removed.
    if (!moved || from == to || holds(to))
        return false;
    setValue(to, *moved);
    remove(from);
    return true;
}

std::optional<QByteArray> Defaults::storedText(const QString& key) const
{
    const auto stored = value(key);
    if (!stored)
        return std::nullopt;
    // The kind first, so that text and data of the same bytes differ.
    struct Visitor {
        QByteArray operator()(bool v) const { return v ? "b1" : "b0"; }
        QByteArray operator()(int64_t v) const { return "i" + QByteArray::number(qint64(v)); }
        // Seventeen significant digits, so distinct doubles never store alike.
        QByteArray operator()(double v) const { return "d" + QByteArray::number(v, 'g', 17); }
        QByteArray operator()(const QString& v) const { return "s" + v.toUtf8(); }
        QByteArray operator()(const QByteArray& v) const { return "x" + v; }
    };
    return std::visit(Visitor { }, *stored);
}

bool Defaults::removeAll(const QStringList& keys)
{
    for (const QString& key : keys)
        remove(key);
    // Reports true whatever the removals did.
    return true;
}

Defaults& Defaults::standard()
{
    return FileDefaults::standardSuite();
}

} // namespace tavirel
