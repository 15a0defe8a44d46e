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

bool Defaults::moveEntry(const QString& from, const QString& to)
{
    const auto moved = value(from);
    if (!moved || from == to || holds(to))
        return false;
    setValue(to, *moved);
    remove(from);
    return true;
}

Defaults& Defaults::standard()
{
    return FileDefaults::standardSuite();
}

} // namespace tavirel
