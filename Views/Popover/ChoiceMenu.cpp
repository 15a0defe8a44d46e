#include "Views/Popover/ChoiceMenu.h"

#include "Platform/Appearance/SymbolCatalog.h"
#include "Views/Kit/ZeriTextStyle.h"

#include <QEvent>
#include <QSignalBlocker>

namespace tavirel {

ChoiceMenu::ChoiceMenu(const QString& label, std::vector<Item> items, std::function<void(int)> onChoose, QWidget* parent)
    : QComboBox(parent)
    , items_(std::move(items))
{
    setAccessibleName(label);
    setFont(zeriFont(ZeriTextStyle::subheadline));
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    setFocusPolicy(Qt::TabFocus);
    for (const Item& item : items_)
        addItem(item.text);
    applyIcons();
    connect(this, &QComboBox::activated, this, [onChoose = std::move(onChoose)](int index) {
        if (onChoose && index >= 0)
            onChoose(index);
    });
}

void ChoiceMenu::setIndex(int index)
{
    if (currentIndex() == index)
        return;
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

void ChoiceMenu::applyIcons()
{
    const QColor colour = palette().color(QPalette::ButtonText);
    for (int i = 0; i < count(); ++i) {
        const QString& symbol = items_[size_t(i)].symbol;
        setItemIcon(i, symbol.isEmpty() ? QIcon() : SymbolCatalog::icon(symbol, colour));
    }
}

void ChoiceMenu::changeEvent(QEvent* event)
{
    QComboBox::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyIcons();
}

} // namespace tavirel
