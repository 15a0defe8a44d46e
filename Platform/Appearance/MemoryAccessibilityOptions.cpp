/*
 * Holds settings set by hand and tells listeners only of real changes.
 */
#include "Platform/Appearance/MemoryAccessibilityOptions.h"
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

namespace tavirel {

void MemoryAccessibilityOptions::setSettings(const AccessibilitySettings& settings)
{
    // Compares whole structs with the defaulted ==, so storing the same values twice emits
    // changed() once.
    if (settings == settings_)
        return;
    settings_ = settings;
    emit changed();
}

} // namespace tavirel
