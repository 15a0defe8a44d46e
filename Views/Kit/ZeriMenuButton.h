#pragma once

#include "Views/Kit/ZeriHoverButton.h"

class QMenu;

namespace tavirel {

// A quiet button that opens its menu under itself (the footer's "More"). To assistive technology it
// is a menu button whose one child is its menu, so the menu and its items are on the bus with the
// button, open or not (a menu is a window of its own, which the toolkit leaves out of the tree), and
// it says whether the menu is open.
class ZeriMenuButton : public ZeriHoverButton {
    Q_OBJECT

public:
    explicit ZeriMenuButton(const QString& text = { }, const QString& symbol = { }, QWidget* parent = nullptr);

    QMenu* menu() const { return menu_; }
    // Opens the menu under the button, at its leading edge.
    void openMenu();

private:
    QMenu* menu_;
};

} // namespace tavirel
