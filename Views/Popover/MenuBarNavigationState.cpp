/*
 * Holds the popover's current page and signals every assignment, so listeners resync even on a
 * repeat.
 */
#include "Views/Popover/MenuBarNavigationState.h"

namespace tavirel {

MenuBarNavigationState::MenuBarNavigationState(MenuBarPage page, QObject* parent)
    : QObject(parent)
    , page_(page)
{
}

void MenuBarNavigationState::setPage(MenuBarPage page)
{
    page_ = page;
    emit pageChanged(page);
}

} // namespace tavirel
