/*
 * Fills a symbol menu with the given items in order and passes only the user's choices, by index,
 * to the callback.
 */
#include "Views/Popover/ChoiceMenu.h"

#include "Views/Kit/ZeriTextStyle.h"

#include <QSignalBlocker>

namespace tavirel {

ChoiceMenu::ChoiceMenu(const QString& label, std::vector<Item> items, std::function<void(int)> onChoose, QWidget* parent)
    : ZeriSymbolMenu(parent)
{
    setLabel(label);
    setFont(zeriFont(ZeriTextStyle::subheadline));
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    setFocusPolicy(Qt::TabFocus);
    for (const Item& item : items)
        addSymbolItem(item.text, item.symbol);
    connect(this, &QComboBox::activated, this, [onChoose = std::move(onChoose)](int index) {
        // activated comes only from a user choice; an index of -1 and an empty callback are
        // ignored.
        if (onChoose && index >= 0)
            onChoose(index);
    });
}

void ChoiceMenu::setIndex(int index)
{
    if (currentIndex() == index)
        return;
    // Blocked so that a change made by code emits no change signals; an index equal to the current
    // one returns earlier.
    const QSignalBlocker quiet(this);
    setCurrentIndex(index);
}

QStringList ChoiceMenu::itemTexts() const
{
    QStringList texts;
    for (int i = 0; i < count(); ++i)
        texts << itemText(i);
    return texts;
}

} // namespace tavirel
