/*
 * Chooses the process-wide accessibility options. A pointer set with setShared comes first;
 * otherwise options are built once, from the override variable when it is set or from the desktop.
 * Also parses the override text and checks the X11 compositor selection.
 */
#include "Platform/Appearance/AccessibilityOptions.h"

#include "Platform/Log/Log.h"
#include "Platform/Time/Scheduler.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

#include <csignal>
#include <sys/prctl.h>

#include <X11/Xlib.h>
#include "Platform/Appearance/MemoryAccessibilityOptions.h"
#include "Platform/Appearance/SystemAccessibilityOptions.h"
#include "Platform/Time/QtScheduler.h"

namespace tavirel {

namespace {

// Not owned. shared() returns it in preference to anything built; null hands back the built
// options.
AccessibilityOptions* sharedOverride = nullptr;

} // namespace

bool x11CompositorRunning(void* display, int screen)
{
    auto* dpy = static_cast<Display*>(display);
    if (!dpy)
        return false;
    // Screen 0 gives the selection name _NET_WM_CM_S0.
    const QByteArray name = QByteArray("_NET_WM_CM_S") + QByteArray::number(screen);
    // With False the atom is created when missing, so a selection that nobody owns reads as no
    // compositor.
    const Atom atom = XInternAtom(dpy, name.constData(), False);
    return atom != None && XGetSelectionOwner(dpy, atom) != None;
}

AccessibilitySettings AccessibilityOptions::parseOverride(const QString& text)
{
    AccessibilitySettings settings;
    // Words are trimmed, so " reduceMotion ,x" sets only reduceMotion. The empty text splits into
    // one empty word that matches nothing, leaving the three options off.
    for (const QString& raw : text.split(QLatin1Char(','))) {
        const QString word = raw.trimmed();
        if (word == QLatin1String("reduceTransparency"))
            settings.reduceTransparency = true;
        else if (word == QLatin1String("increaseContrast"))
            settings.increaseContrast = true;
        else if (word == QLatin1String("reduceMotion"))
            settings.reduceMotion = true;
    }
    settings.compositorRunning = !settings.reduceTransparency;
    return settings;
}

AccessibilityOptions& AccessibilityOptions::shared()
{
    if (sharedOverride)
        return *sharedOverride;
    // Owned by the application object, so that the monitor processes end with it; made again should
    // anything ask after that.
    static QPointer<AccessibilityOptions> options;
    // The QPointer goes null once its owner deletes the object, and the environment is read again
    // only when building anew. Without an application object, the options get no parent.
    if (!options) {
        QObject* owner = QCoreApplication::instance();
        if (qEnvironmentVariableIsSet(overrideVariable))
            options = new MemoryAccessibilityOptions(parseOverride(qEnvironmentVariable(overrideVariable)), owner);
        else
            options = new SystemAccessibilityOptions(QtScheduler::shared(), { }, owner);
    }
    return *options;
}

void AccessibilityOptions::setShared(AccessibilityOptions* options)
{
    sharedOverride = options;
}

} // namespace tavirel
