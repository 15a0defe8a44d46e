#pragma once

#include <optional>
#include <string_view>

namespace tavirel {

// Every settings enumeration lists its cases, in menu order, by specialising this template in its own
// header: `template <> constexpr auto allCases<ControlTarget>() { return std::array{...}; }`.
template <typename E>
constexpr auto allCases();

// The case whose stored name is exactly `name` (letter case and spaces included), or nothing. The
// enumeration's header supplies `storedName(E)`; callers fall back to their own default on nothing,
// so a renamed or hand-edited stored value can never select the wrong case.
template <typename E>
constexpr std::optional<E> caseFromStoredName(std::string_view name)
{
    for (E value : allCases<E>()) {
        if (storedName(value) == name)
            return value;
    }
    return std::nullopt;
}

} // namespace tavirel
