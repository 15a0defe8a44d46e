#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class QProcess;

namespace tavirel {

class Scheduler;
class ScheduledWork;

// The display preferences that change how the program draws.
struct AccessibilitySettings {
    bool reduceTransparency = false;
    bool increaseContrast = false;
    bool reduceMotion = false;
    // Translucent windows are composited over what lies behind them. Without a compositor a
    // translucent window shows black, so transparency is reduced as well.
    bool compositorRunning = true;

    bool operator==(const AccessibilitySettings&) const = default;
};

// Reduce transparency, increase contrast and reduce motion, with a change signal. Main thread only.
class AccessibilityOptions : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~AccessibilityOptions() override = default;

    virtual AccessibilitySettings settings() const = 0;

    bool reduceTransparency() const { return settings().reduceTransparency; }
    bool increaseContrast() const { return settings().increaseContrast; }
    bool reduceMotion() const { return settings().reduceMotion; }
    bool compositorRunning() const { return settings().compositorRunning; }

    // The process-wide options: the desktop's settings, or the TAVIREL_A11Y override when that is set.
    static AccessibilityOptions& shared();
    // Replaces what shared() returns (tests, the UI lab); null restores the desktop's options.
    // The caller keeps ownership and must reset it before the object dies.
    static void setShared(AccessibilityOptions* options);

    // The environment override: a comma-separated list of "reduceTransparency", "increaseContrast",
    // "reduceMotion" (blanks ignored; unknown words ignored). Any value, the empty one included,
    // replaces the desktop's settings entirely. reduceTransparency also means "no compositor".
    static constexpr const char* overrideVariable = "TAVIREL_A11Y";
    static AccessibilitySettings parseOverride(const QString& text);

signals:
    // Emitted after any of the settings changed.
    void changed();
};

// True when the X11 display's compositor selection for `screen` has an owner. `display` is an Xlib
// Display*; taken as void* so that callers need no X11 headers.
bool x11CompositorRunning(void* display, int screen);

} // namespace tavirel
