#pragma once

#include "Core/UpdateFooterPresentation.h"

#include <QString>

#include <optional>
#include <vector>

namespace tavirel {

// The items of the popover's footer row, leading to trailing.
enum class PopoverFooterItem { stats, divider, settings, updateItem, flexibleSpace, moreMenu };

// How the footer draws the update service's button.
struct PopoverUpdateItemLook {
    QString title;
    QString systemImage;
    bool clickable = false;
    std::optional<double> progress; // the bar along the bottom edge, out of 1.0
    QString tooltip;
    QString accessibilityValue;

    bool operator==(const PopoverUpdateItemLook&) const = default;
};

// The footer's decisions, callable without a widget.
namespace PopoverFooterModel {

// "Stats", divider, "Settings", then a divider and the update item while a presentation is there,
// then the flexible space, a divider and the "More" menu.
std::vector<PopoverFooterItem> items(const std::optional<UpdateFooterPresentation>& presentation);

PopoverUpdateItemLook updateItemLook(const UpdateFooterPresentation& presentation);

// "<N> percent" with N the progress in whole percent, halves away from zero; empty without one.
QString accessibilityValue(const std::optional<double>& progress);

// The narrowest the update item's caption shrinks to before it is cut, as a share of its size.
inline constexpr double updateCaptionMinimumScale = 0.78;

} // namespace PopoverFooterModel

} // namespace tavirel
