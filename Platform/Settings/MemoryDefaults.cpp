#include "Platform/Settings/MemoryDefaults.h"

namespace tavirel {

std::optional<DefaultsValue> MemoryDefaults::value(const QString& key) const
{
    const auto it = values_.find(key);
    return it == values_.end() ? std::nullopt : std::optional<DefaultsValue>(it->second);
}

void MemoryDefaults::setValue(const QString& key, const DefaultsValue& value) { values_[key] = value; }
void MemoryDefaults::remove(const QString& key) { values_.erase(key); }

} // namespace tavirel
