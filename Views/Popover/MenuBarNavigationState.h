#pragma once

#include "Core/MenuBarPage.h"

#include <QObject>

namespace tavirel {

// The popover's current page, held outside the popover so that it survives closing and opening it.
// Main thread only.
class MenuBarNavigationState final : public QObject {
    Q_OBJECT

public:
    explicit MenuBarNavigationState(MenuBarPage page = MenuBarPage::main, QObject* parent = nullptr);

    MenuBarPage page() const { return page_; }
    // Every assignment is announced, also one that repeats the current page.
    void setPage(MenuBarPage page);
    void resetToMain() { setPage(MenuBarPage::main); }

signals:
    void pageChanged(tavirel::MenuBarPage page);

private:
    MenuBarPage page_;
};

} // namespace tavirel
