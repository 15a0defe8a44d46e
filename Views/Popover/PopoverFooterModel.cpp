/*
 * Builds the footer's item order and the update item's look from an optional update presentation.
 */
#include "Views/Popover/PopoverFooterModel.h"

#include <cmath>

namespace tavirel::PopoverFooterModel {

std::vector<PopoverFooterItem> items(const std::optional<UpdateFooterPresentation>& presentation)
{
    using I = PopoverFooterItem;
    std::vector<I> row { I::stats, I::divider, I::settings };
    if (presentation) {
        row.push_back(I::divider);
        row.push_back(I::updateItem);
    }
    // Without an update: stats, divider, settings, space, divider, more menu; with one, a divider
    // and the update item follow settings.
    row.insert(row.end(), { I::flexibleSpace, I::divider, I::moreMenu });
    return row;
}

QString accessibilityValue(const std::optional<double>& progress)
{
    if (!progress)
        return { };
    // Progress 0.374 gives "37 percent"; without progress the value is empty.
    return QStringLiteral("%1 percent").arg(static_cast<long long>(std::round(*progress * 100)));
}

PopoverUpdateItemLook updateItemLook(const UpdateFooterPresentation& presentation)
{
    const QString title = QString::fromStdString(presentation.title);
    // The help text falls back to the title when the presentation gives none.
    return {
        title,
        QString::fromStdString(presentation.systemImage),
        presentation.isEnabled,
        presentation.progress,
        presentation.help ? QString::fromStdString(*presentation.help) : title,
        accessibilityValue(presentation.progress),
    };
}

} // namespace tavirel::PopoverFooterModel
