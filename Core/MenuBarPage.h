#pragma once

#include "Core/StoredEnum.h"

#include <array>
#include <optional>
#include <string_view>

namespace tavirel {

// The popover's pages, stored (and picked by the UI lab) by their case names. In the core library so
// that the lab's switches can name them.
enum class MenuBarPage { main, settings, about, stats, shortcuts };

template <>
constexpr auto allCases<MenuBarPage>()
{
    return std::array { MenuBarPage::main, MenuBarPage::settings, MenuBarPage::about, MenuBarPage::stats,
        MenuBarPage::shortcuts };
}

constexpr std::string_view storedName(MenuBarPage page)
{
    constexpr std::array<std::string_view, 5> names { "main", "settings", "about", "stats", "shortcuts" };
    return names[static_cast<size_t>(page)];
}

// The page whose case name is exactly `name`, or nothing.
constexpr std::optional<MenuBarPage> menuBarPageFromRawValue(std::string_view name)
{
    return caseFromStoredName<MenuBarPage>(name);
}

} // namespace tavirel
