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

// Fixed settings, changed by hand; for tests, the UI lab and the override variable.
class MemoryAccessibilityOptions final : public AccessibilityOptions {
    Q_OBJECT

public:
    explicit MemoryAccessibilityOptions(AccessibilitySettings settings = { }, QObject* parent = nullptr)
        : AccessibilityOptions(parent), settings_(settings)
    {
    }

    AccessibilitySettings settings() const override { return settings_; }
    // Emits changed() only when something differs.
    void setSettings(const AccessibilitySettings& settings);

private:
    AccessibilitySettings settings_;
};

// The desktop's settings:
// - increase contrast: org.gnome.desktop.a11y.interface high-contrast;
// - reduce motion: org.gnome.desktop.interface enable-animations is false;
// both read with `gsettings get` and followed with `gsettings monitor` (argument lists, never a shell);
// without gsettings or the schema they keep their defaults (off).
// - compositor: on X11 the _NET_WM_CM_S<screen> selection has an owner; other platforms always
//   composite. Checked again every few seconds, since compositors come and go without telling us.
// - reduce transparency: no compositor.
class SystemAccessibilityOptions final : public AccessibilityOptions {
    Q_OBJECT

public:
    // `gsettingsProgram` overrides the program looked up on PATH (tests).
    explicit SystemAccessibilityOptions(Scheduler& scheduler, const QString& gsettingsProgram = { },
                                        QObject* parent = nullptr);
    ~SystemAccessibilityOptions() override;

    AccessibilitySettings settings() const override { return settings_; }

    // Reads everything again now, emitting changed() when something differs.
    void refresh();

    static constexpr double compositorPollInterval = 3.0;

    // "true" / "false" as gsettings prints a boolean; anything else is no answer.
    static std::optional<bool> parseGsettingsBoolean(const QString& output);
    // One line of `gsettings monitor`: "<key>: <value>".
    static std::optional<std::pair<QString, bool>> parseMonitorLine(const QString& line);

private:
    std::optional<bool> readBoolean(const QString& schema, const QString& key) const;
    void startMonitor(const QString& schema, const QString& key);
    void onMonitorOutput(QProcess* process);
    void apply(const AccessibilitySettings& next);

    Scheduler& scheduler_;
    QString program_;
    AccessibilitySettings settings_;
    std::unique_ptr<ScheduledWork> poll_;
};

// True when the X11 display's compositor selection for `screen` has an owner. `display` is an Xlib
// Display*; taken as void* so that callers need no X11 headers.
bool x11CompositorRunning(void* display, int screen);

} // namespace tavirel
