#include "Platform/Session/WindowRole.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace tavirel {

namespace {

constexpr const char* windowRoleProperty = "tavirelWindowRole";

// The toolkit's own reading of a widget, with the role the window was given.
class RoledWindowAccessible final : public QAccessibleWidget {
public:
    RoledWindowAccessible(QWidget* window, QAccessible::Role role) : QAccessibleWidget(window, role) { }
};

QAccessibleInterface* roledWindowFactory(const QString& className, QObject* object)
{
    // Asked for each class of the object from the most derived up: the plain widget's turn comes only
    // where no class of ours or of the toolkit's has a reading of its own.
    if (className != QLatin1String("QWidget") || !object || !object->isWidgetType())
        return nullptr;
    const QVariant role = object->property(windowRoleProperty);
    if (!role.isValid())
        return nullptr;
    return new RoledWindowAccessible(static_cast<QWidget*>(object), static_cast<QAccessible::Role>(role.toInt()));
}

} // namespace

void WindowRole::set(QWidget* window, QAccessible::Role role)
{
    if (!window)
        return;
    // Installed after the application object, so that it is asked before the toolkit's own factory.
    static const bool installed = [] {
        QAccessible::installFactory(roledWindowFactory);
        return true;
    }();
    (void)installed;
    window->setProperty(windowRoleProperty, static_cast<int>(role));
    // A reading made before the role was set (a title set first announces itself) is made again.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(window); made && made->role() != role)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

} // namespace tavirel
