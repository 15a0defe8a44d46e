#pragma once

#include "Core/StoredEnum.h"

#include <array>
#include <string_view>

namespace tavirel {

// The popover's pages; the raw values are the names the UI lab takes to open the popover on a page.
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

} // namespace tavirel
