#pragma once

#include "Views/Kit/ZeriSymbolMenu.h"

#include <functional>
#include <vector>

namespace tavirel {

// A pop-up menu over the cases of one enumeration, in the mapping card's small size. Its label is not
// shown: it names the control for assistive technology (ZeriSymbolMenu::setLabel; a row that shows
// the label beside the menu passes it there). The value belongs to the caller: setIndex()
// shows it without announcing anything; a choice by the user calls `onChoose` with the item's index.
class ChoiceMenu final : public ZeriSymbolMenu {
    Q_OBJECT

public:
    struct Item {
        QString text;
        QString symbol; // empty: text only
    };

    ChoiceMenu(const QString& label, std::vector<Item> items, std::function<void(int)> onChoose, QWidget* parent = nullptr);

    void setIndex(int index);
    // Item texts as listed.
    QStringList itemTexts() const;
};

} // namespace tavirel
