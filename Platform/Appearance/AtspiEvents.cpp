#include "Platform/Appearance/AtspiEvents.h"

#include <QAccessible>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace {

// An AT-SPI object reference, (so): the bus name and the object path. Events end with the application's.
struct AtspiObjectReference {
    QString service;
    QDBusObjectPath path;
};

QDBusArgument& operator<<(QDBusArgument& argument, const AtspiObjectReference& reference)
{
    argument.beginStructure();
    argument << reference.service << reference.path;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, AtspiObjectReference& reference)
{
    argument.beginStructure();
    argument >> reference.service >> reference.path;
    argument.endStructure();
    return argument;
}

} // namespace

Q_DECLARE_METATYPE(AtspiObjectReference)

namespace tavirel::AtspiEvents {

namespace {

// The bridge's connection to the accessibility bus, under the name Qt gives it; not connected while
// accessibility is off.
QDBusConnection accessibilityBus()
{
    return QDBusConnection(QStringLiteral("a11y"));
}

// Where the bridge puts an object: its accessible id under the bridge's prefix.
QString atspiPath(QAccessibleInterface* accessible)
{
    return QStringLiteral("/org/a11y/atspi/accessible/") + QString::number(QAccessible::uniqueId(accessible));
}

} // namespace

void valueChanged(QObject* object, double value)
{
    if (!object || !QAccessible::isActive())
        return;
    QDBusConnection bus = accessibilityBus();
    if (!bus.isConnected())
        return;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
    if (!accessible || !accessible->isValid())
        return;
    static const QMetaType registered = qDBusRegisterMetaType<AtspiObjectReference>();
    (void)registered;
    // The form of every AT-SPI event: detail, two numbers, the data, and the application (siiv(so)).
    QDBusMessage signal = QDBusMessage::createSignal(atspiPath(accessible), QStringLiteral("org.a11y.atspi.Event.Object"),
        QStringLiteral("ValueChanged"));
    signal << QString() << 0 << 0 << QVariant::fromValue(QDBusVariant(value))
           << QVariant::fromValue(AtspiObjectReference { bus.baseService(), QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/root")) });
    bus.send(signal);
}

} // namespace tavirel::AtspiEvents
