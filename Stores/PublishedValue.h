#pragma once

#include <type_traits>

namespace tavirel {

// One published property of an observable owner: its value, the owner's change signal and, where the
// property has one, the owner's step that runs after each assignment. The owner assigns it through one
// path of its own, so every property keeps the same order of notice, value and effect.
template <typename Owner, typename T>
struct PublishedValue {
    using Argument = std::conditional_t<std::is_class_v<T>, const T&, T>;
    using Signal = void (Owner::*)(Argument);
    using Effect = void (Owner::*)();

    T value;
    Signal changed;
    Effect effect = nullptr;
};

} // namespace tavirel
