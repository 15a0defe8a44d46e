/*
 * Connects, by name, each change signal a QObject's class declares to a receiver's refresh slot,
 * through Qt's meta-object introspection.
 */
#include "Views/Popover/ObserveEveryChange.h"

#include <QMetaMethod>
#include <QObject>

namespace tavirel {

int observeEveryChange(const QObject& source, QObject& receiver)
{
    const QMetaObject* sourceClass = source.metaObject();
    const QMetaObject* receiverClass = receiver.metaObject();
    const int slot = receiverClass->indexOfSlot("refresh()");
    // Without a refresh() slot nothing is connected and 0 is returned.
    if (slot < 0)
        return 0;
    const QMetaMethod refresh = receiverClass->method(slot);
    int connected = 0;
    // Starting at methodOffset skips inherited methods, so only signals of the most derived class
    // are considered.
    for (int i = sourceClass->methodOffset(); i < sourceClass->methodCount(); ++i) {
        const QMetaMethod method = sourceClass->method(i);
        if (method.methodType() != QMetaMethod::Signal || !method.name().endsWith("Changed"))
            continue;
        if (QObject::connect(&source, method, &receiver, refresh))
            ++connected;
    }
    return connected;
}

} // namespace tavirel
