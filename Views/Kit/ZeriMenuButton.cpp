/*
 * Gives the menu button an accessible interface of its own and opens its menu on click. A factory,
 * installed by the first button constructed, hands Qt this interface for every ZeriMenuButton. The
 * interface reports the menu as the button's only child and reads the expanded or collapsed state
 * from whether the menu is visible. The constructor connects clicks to openMenu and sends a state
 * change on the menu's aboutToShow and aboutToHide, so clients reread that state.
 */
#include "Views/Kit/ZeriMenuButton.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMenu>

namespace tavirel {

namespace {

class ZeriMenuButtonAccessible final : public QAccessibleWidget {
public:
    explicit ZeriMenuButtonAccessible(ZeriMenuButton* button) : QAccessibleWidget(button, QAccessible::ButtonMenu) { }

    QString text(QAccessible::Text t) const override
    {
        // An accessible name set on the widget wins; only when none is set does the button's text
        // serve as the name.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return button()->text();
        return QAccessibleWidget::text(t);
    }

    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(button()->menu()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && child->object() == button()->menu() ? 0 : -1;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        const bool open = button()->menu()->isVisible();
        s.hasPopup = true;
        s.expandable = true;
        s.expanded = open;
        s.collapsed = !open;
        return s;
    }

    QStringList actionNames() const override
    {
        if (!widget()->isEnabled())
            return { };
        // Both actions lead to the same click, which opens the menu.
        return { QAccessibleActionInterface::showMenuAction(), QAccessibleActionInterface::pressAction() };
    }

    void doAction(const QString& name) override
    {
        if (widget()->isEnabled() && actionNames().contains(name))
            button()->click();
    }

private:
    ZeriMenuButton* button() const { return static_cast<ZeriMenuButton*>(widget()); }
};

QAccessibleInterface* menuButtonAccessibleFactory(const QString& className, QObject* object)
{
    // The name compared is the class's full meta-object name, namespace included; any other object
    // gets null, so Qt asks its other factories or falls back to its defaults.
    if (className == QLatin1String("tavirel::ZeriMenuButton") && object && object->isWidgetType())
        return new ZeriMenuButtonAccessible(static_cast<ZeriMenuButton*>(object));
    return nullptr;
}

} // namespace

ZeriMenuButton::ZeriMenuButton(const QString& text, const QString& symbol, QWidget* parent)
    : ZeriHoverButton(text, symbol, parent)
    // The menu's parent is the button, so that the menu's way up the tree leads through the button.
    , menu_(new QMenu(this))
{
    // The function-local static runs the lambda once, so the factory is installed only by the
    // first button built.
    static const bool installed = [] {
        QAccessible::installFactory(menuButtonAccessibleFactory);
        return true;
    }();
    (void)installed;
    connect(this, &QAbstractButton::clicked, this, &ZeriMenuButton::openMenu);
    const auto toldOpenOrClosed = [this] {
        // Only the two flags that can change are set; the event tells clients which state bits to
        // reread, not their new values.
        QAccessible::State changed;
        changed.expanded = true;
        changed.collapsed = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    };
    connect(menu_, &QMenu::aboutToShow, this, toldOpenOrClosed);
    connect(menu_, &QMenu::aboutToHide, this, toldOpenOrClosed);
}

void ZeriMenuButton::openMenu()
{
    // (0, height()) is the button's bottom-left corner: a button 32 high at global (100, 500)
    // opens the menu at (100, 532).
    menu_->popup(mapToGlobal(QPoint(0, height())));
}

} // namespace tavirel
