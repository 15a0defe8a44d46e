#include "Views/Kit/ZeriSymbolMenu.h"

#include "Platform/Appearance/SymbolCatalog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QEvent>

namespace tavirel {

namespace {

QIcon tintedIcon(const QString& symbol, const QColor& normal, const QColor& highlighted)
{
    QIcon icon;
    for (int side : { 16, 22, 32 }) {
        const QSizeF size(side, side);
        icon.addPixmap(SymbolCatalog::pixmap(symbol, size, normal), QIcon::Normal);
        const QPixmap lit = SymbolCatalog::pixmap(symbol, size, highlighted);
        icon.addPixmap(lit, QIcon::Active);
        icon.addPixmap(lit, QIcon::Selected);
    }
    return icon;
}

} // namespace

ZeriSymbolMenu::ZeriSymbolMenu(QWidget* parent) : QComboBox(parent) { }

void ZeriSymbolMenu::addSymbolItem(const QString& text, const QString& symbol, const QVariant& data)
{
    symbols_ << symbol;
    addItem(text, data);
    if (!symbol.isEmpty()) {
        const QColor colour = palette().color(QPalette::ButtonText);
        setItemIcon(count() - 1, tintedIcon(symbol, colour, colour));
    }
    normal_ = highlighted_ = palette().color(QPalette::ButtonText);
}

QColor ZeriSymbolMenu::symbolColour(bool highlighted) const
{
    return highlighted ? highlighted_ : normal_;
}

void ZeriSymbolMenu::tint(const QColor& normal, const QColor& highlighted)
{
    normal_ = normal;
    highlighted_ = highlighted;
    for (int i = 0; i < count() && i < symbols_.size(); ++i)
        if (!symbols_[i].isEmpty())
            setItemIcon(i, tintedIcon(symbols_[i], normal, highlighted));
}

void ZeriSymbolMenu::tintForBox()
{
    const QColor colour = palette().color(QPalette::ButtonText);
    tint(colour, colour);
}

void ZeriSymbolMenu::showPopup()
{
    // The list's palette is the style's menu palette, set on the list when it is made.
    const QPalette list = view()->palette();
    tint(list.color(QPalette::Text), list.color(QPalette::HighlightedText));
    QComboBox::showPopup();
}

void ZeriSymbolMenu::hidePopup()
{
    QComboBox::hidePopup();
    tintForBox();
}

void ZeriSymbolMenu::changeEvent(QEvent* event)
{
    QComboBox::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && !view()->isVisible())
        tintForBox();
}

namespace ZeriDropDown {

const QWidget* hostWindow(const QWidget* widget)
{
    const QWidget* top = widget->window();
    for (int depth = 0; depth < 8; ++depth) {
        const QGraphicsProxyWidget* proxy = top->graphicsProxyWidget();
        if (!proxy || !proxy->scene() || proxy->scene()->views().isEmpty())
            break;
        top = proxy->scene()->views().constFirst()->window();
    }
    return top;
}

bool closeOpen(const QWidget* window)
{
    bool closed = false;
    for (QWidget* widget : QApplication::allWidgets()) {
        // A combo box's list lives in a frame whose parent is the combo box.
        auto* list = qobject_cast<QAbstractItemView*>(widget);
        if (!list || !list->isVisible() || !list->parentWidget())
            continue;
        auto* combo = qobject_cast<QComboBox*>(list->parentWidget()->parentWidget());
        if (!combo || combo->view() != list || hostWindow(combo) != window)
            continue;
        combo->hidePopup();
        closed = true;
    }
    return closed;
}

} // namespace ZeriDropDown

} // namespace tavirel
