#include "Platform/Session/AccessibleRole.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace tavirel {

namespace {

constexpr const char* accessibleRoleProperty = "tavirelAccessibleRole";

// The toolkit's own reading of a widget, with the role it was given.
class RoledWidgetAccessible final : public QAccessibleWidget {
public:
    RoledWidgetAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) { }
};

QAccessibleInterface* roledWidgetFactory(const QString& className, QObject* object)
{
    // Asked for each class of the object from the most derived up: a marked widget is read with its
    // mark at its own class, before any reading of a class it derives from (a scroll view's included).
    if (!object || !object->isWidgetType() || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    const QVariant role = object->property(accessibleRoleProperty);
    if (!role.isValid())
        return nullptr;
    return new RoledWidgetAccessible(static_cast<QWidget*>(object), static_cast<QAccessible::Role>(role.toInt()));
}

} // namespace

void AccessibleRole::set(QWidget* widget, QAccessible::Role role)
{
    if (!widget)
        return;
    // Installed after the application object, so that it is asked before the toolkit's own factory.
    static const bool installed = [] {
        QAccessible::installFactory(roledWidgetFactory);
        return true;
    }();
    (void)installed;
    widget->setProperty(accessibleRoleProperty, static_cast<int>(role));
    // A reading made before the role was set (a title set first announces itself) is made again.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget); made && made->role() != role)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

} // namespace tavirel
