#pragma once

#include "Stores/PublishedValue.h"
#include "Stores/SettingCodec.h"

namespace tavirel {

// A published property that lives in the settings store under `key`: read once with its codec (a
// missing or unusable value gives `defaultValue`), written back after every assignment.
template <typename Owner, typename T, typename Codec = SettingCodec<T>>
struct PersistedSetting : PublishedValue<Owner, T> {
    using Base = PublishedValue<Owner, T>;

    PersistedSetting(const char* key, T defaultValue, typename Base::Signal changed, typename Base::Effect effect = nullptr)
        : Base { defaultValue, changed, effect }, key(key), defaultValue(defaultValue)
    {
    }

    // Sets the value without an assignment: no notice, no write, no effect.
    void read(const Defaults& defaults) { this->value = Codec::read(defaults, QString::fromLatin1(key)).value_or(defaultValue); }
    void write(Defaults& defaults) const { Codec::write(defaults, QString::fromLatin1(key), this->value); }

    const char* key;
    T defaultValue;
};

} // namespace tavirel
