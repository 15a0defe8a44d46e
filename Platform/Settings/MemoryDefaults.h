#pragma once

#include "Platform/Settings/Defaults.h"

#include <map>

namespace tavirel {

// Settings kept in memory only; for tests and the UI lab.
class MemoryDefaults final : public Defaults {
public:
    std::optional<DefaultsValue> value(const QString& key) const override;
    void setValue(const QString& key, const DefaultsValue& value) override;
    void remove(const QString& key) override;
    QStringList keysStartingWith(const QString& prefix) const override;

private:
    std::map<QString, DefaultsValue> values_;
};

} // namespace tavirel
