/*
 * Keeps settings in an ordered map in memory, so values last only as long as this object.
 */
#include "Platform/Settings/MemoryDefaults.h"

namespace tavirel {

std::optional<DefaultsValue> MemoryDefaults::value(const QString& key) const
{
    const auto it = values_.find(key);
    return it == values_.end() ? std::nullopt : std::optional<DefaultsValue>(it->second);
}

void MemoryDefaults::setValue(const QString& key, const DefaultsValue& value) { values_[key] = value; }
void MemoryDefaults::remove(const QString& key) { values_.erase(key); }

QStringList MemoryDefaults::keysStartingWith(const QString& prefix) const
{
    QStringList keys;
    // Keys with the prefix sort together right after it, so the walk starts past the prefix and
    // stops at the first key without it. A key equal to the prefix itself is not listed.
    for (auto it = values_.upper_bound(prefix); it != values_.end() && it->first.startsWith(prefix); ++it)
        keys.push_back(it->first);
    return keys;
}

} // namespace tavirel
