#include "Views/Kit/ZeriSymbolMenu.h"

#include "Platform/Appearance/SymbolCatalog.h"
#include "Views/Kit/ZeriKeyboardRule.h"
#include "Views/Kit/ZeriSymbolListDelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QStyleOptionViewItem>

#include <algorithm>
#include <utility>
#include <vector>

namespace tavirel {

namespace {

QIcon boxIcon(const QString& symbol, const QColor& colour)
{
    QIcon icon;
    for (int side : { 16, 22, 32 })
        icon.addPixmap(SymbolCatalog::pixmap(symbol, QSizeF(side, side), colour));
    return icon;
}

// Above every item a scene holds (pages, glows, fades).
constexpr qreal liftedListZ = 1e6;

} // namespace

ZeriSymbolMenu::ZeriSymbolMenu(QWidget* parent) : QComboBox(parent)
{
    setItemDelegate(new ZeriSymbolListDelegate(this, [this](int row) { return symbols_.value(row); }));
}

ZeriSymbolMenu::~ZeriSymbolMenu()
{
    delete ownLabel_;
}

void ZeriSymbolMenu::setLabel(const QString& text, QLabel* shown)
{
    label_ = text;
    // Read in the program itself and on platforms whose clients take a combo box's own name.
    setAccessibleName(text);
    delete ownLabel_;
    labelShown_ = shown != nullptr;
    if (shown)
        shown->setBuddy(this);
    else
        placeOwnLabel();
}

void ZeriSymbolMenu::placeOwnLabel()
{
    if (labelShown_ || label_.isEmpty())
        return;
    QWidget* parent = parentWidget();
    if (!parent) {
        // Made once the menu has a place: a label without a parent would be a window of its own.
        delete ownLabel_;
        return;
    }
    if (!ownLabel_) {
        ownLabel_ = new QLabel(parent);
        ownLabel_->setTextFormat(Qt::PlainText);
        ownLabel_->setText(label_);
        ownLabel_->setBuddy(this);
    } else if (ownLabel_->parentWidget() != parent) {
        ownLabel_->setParent(parent);
    }
    ownLabel_->hide();
}

bool ZeriSymbolMenu::event(QEvent* event)
{
    const bool handled = QComboBox::event(event);
    if (event->type() == QEvent::ParentChange)
        placeOwnLabel();
    return handled;
}

void ZeriSymbolMenu::addSymbolItem(const QString& text, const QString& symbol, const QVariant& data)
{
    symbols_ << symbol;
    addItem(text, data);
    if (!symbol.isEmpty())
        setItemIcon(count() - 1, boxIcon(symbol, palette().color(QPalette::ButtonText)));
}

void ZeriSymbolMenu::tintForBox()
{
    const QColor colour = palette().color(QPalette::ButtonText);
    for (int i = 0; i < count() && i < symbols_.size(); ++i)
        if (!symbols_[i].isEmpty())
            setItemIcon(i, boxIcon(symbols_[i], colour));
}

int ZeriSymbolMenu::listRowsWidth() const
{
    QStyleOptionViewItem option;
    option.initFrom(view());
    int widest = 0;
    for (int row = 0; row < count(); ++row)
        widest = std::max(widest, itemDelegate()->sizeHint(option, model()->index(row, modelColumn(), rootModelIndex())).width());
    return widest;
}

void ZeriSymbolMenu::showPopup()
{
    lowerList();
    // The list's window and frame in the menu's colours, like the rows drawn on them.
    QWidget* frame = view()->parentWidget();
    frame->setPalette(palette());
    view()->setPalette(palette());
    ringedWhenOpened_ = ZeriKeyboardRule::keyboardFocusWidget() == this;
    QComboBox::showPopup();
    widenList();
    liftList();
    if (QGraphicsProxyWidget* listItem = view()->parentWidget()->graphicsProxyWidget();
        listItem && listItem->scene() && listItem->scene()->activePanel() == listItem)
        listItem->scene()->setActivePanel(nullptr);
    keepSceneFocus();
}

void ZeriSymbolMenu::hidePopup()
{
    // Back under the item it was embedded under, where closing the list looks for it.
    lowerList();
    QComboBox::hidePopup();
    keepSceneFocus();
    // Closed from the keyboard, the box shows again that it has the focus.
    if (std::exchange(ringedWhenOpened_, false) && ZeriKeyboardRule::lastInputWasKey() && hasFocus())
        ZeriKeyboardRule::focus(this, Qt::TabFocusReason);
}

void ZeriSymbolMenu::keepSceneFocus()
{
    // In a graphics scene the scene's focus stays with the item that holds this box, while its list
    // is open (the open list takes the keys as any pop-up does) and after it closes. Where the list's
    // own item kept it, the next key would reach nothing once the list hid, and a list opened again
    // would close at the first arrow key.
    if (QGraphicsProxyWidget* proxy = window()->graphicsProxyWidget(); proxy && window()->focusWidget() == this
        && proxy->scene() && proxy->scene()->focusItem() != proxy)
        proxy->setFocus(Qt::PopupFocusReason);
}

void ZeriSymbolMenu::widenList()
{
    // The box opens a list as wide as itself, or as its own idea of its widest item; the rows may
    // need more.
    QWidget* frame = view()->parentWidget();
    if (!frame->isVisible())
        return;
    // What the window shows of the rows: the viewport, unless the window is narrower and cuts it
    // (the chrome on its right taken as wide as on its left).
    const QWidget* viewport = view()->viewport();
    const int inset = viewport->mapTo(frame, QPoint(0, 0)).x();
    const int shown = std::min(viewport->width(), frame->width() - 2 * inset);
    const int missing = listRowsWidth() - shown;
    if (missing <= 0)
        return;
    QRect geometry = frame->geometry();
    geometry.setWidth(geometry.width() + missing);
    if (!frame->graphicsProxyWidget()) {
        // A window of its own: kept on its screen.
        if (const QScreen* screen = frame->screen()) {
            const QRect area = screen->availableGeometry();
            if (geometry.right() > area.right())
                geometry.moveRight(area.right());
            if (geometry.left() < area.left())
                geometry.moveLeft(area.left());
        }
    }
    frame->setGeometry(geometry);
}

void ZeriSymbolMenu::liftList()
{
    QGraphicsProxyWidget* proxy = view()->parentWidget()->graphicsProxyWidget();
    if (!proxy || !proxy->parentObject())
        return;
    // The same place on screen, now as an item of the scene itself.
    const QTransform placed = proxy->sceneTransform();
    const QPointF at = proxy->pos();
    listHome_ = proxy->parentObject();
    liftedList_ = proxy;
    proxy->setParentItem(nullptr);
    proxy->setTransform(placed * QTransform::fromTranslate(-at.x(), -at.y()));
    proxy->setZValue(liftedListZ);
}

void ZeriSymbolMenu::lowerList()
{
    QGraphicsObject* proxy = liftedList_;
    QGraphicsObject* home = listHome_;
    liftedList_ = nullptr;
    listHome_ = nullptr;
    if (!proxy)
        return;
    proxy->setTransform(QTransform());
    proxy->setZValue(0);
    if (home)
        proxy->setParentItem(home);
}

void ZeriSymbolMenu::keyPressEvent(QKeyEvent* event)
{
    // An open list takes the keys that move in it, choose and close; in a graphics scene they can
    // reach the box instead, which would change the value under the list.
    if (view()->isVisible() && window()->graphicsProxyWidget()) {
        QCoreApplication::sendEvent(view(), event);
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void ZeriSymbolMenu::changeEvent(QEvent* event)
{
    QComboBox::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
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
    // Found first, closed after: closing a list moves the focus, which may delete widgets of the list
    // being walked.
    std::vector<QPointer<QComboBox>> open;
    for (QWidget* widget : QApplication::allWidgets()) {
        // A combo box's list lives in a frame whose parent is the combo box.
        auto* list = qobject_cast<QAbstractItemView*>(widget);
        if (!list || !list->isVisible() || !list->parentWidget())
            continue;
        auto* combo = qobject_cast<QComboBox*>(list->parentWidget()->parentWidget());
        if (!combo || combo->view() != list || hostWindow(combo) != window)
            continue;
        open.emplace_back(combo);
    }
    for (const QPointer<QComboBox>& combo : open)
        if (combo)
            combo->hidePopup();
    return !open.empty();
}

} // namespace ZeriDropDown

} // namespace tavirel
