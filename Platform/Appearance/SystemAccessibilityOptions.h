#pragma once

#include "Platform/Appearance/AccessibilityOptions.h"

namespace tavirel {

class X11CompositorWatch;

// The desktop's settings:
// - increase contrast: org.gnome.desktop.a11y.interface high-contrast;
// - reduce motion: org.gnome.desktop.interface enable-animations is false;
// both read with `gsettings get` and followed with `gsettings monitor` (argument lists, never a shell);
// without gsettings or the schema they keep their defaults (off).
// - compositor: on X11 the _NET_WM_CM_S<screen> selection has an owner; other platforms always
//   composite. Its owner is followed through XFixes selection events; only a display without XFixes
//   is asked again every few seconds.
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

    // How often a display without XFixes is asked whether a compositor runs.
    static constexpr double compositorPollInterval = 3.0;
    // Whether the compositor is followed by events (false: by the periodic check, or not at all).
    bool watchesCompositorEvents() const { return static_cast<bool>(compositorWatch_); }

    // "true" / "false" as gsettings prints a boolean; anything else is no answer.
    static std::optional<bool> parseGsettingsBoolean(const QString& output);
    // One line of `gsettings monitor`: "<key>: <value>".
    static std::optional<std::pair<QString, bool>> parseMonitorLine(const QString& line);

private:
    std::optional<bool> readBoolean(const QString& schema, const QString& key) const;
    void startMonitor(const QString& schema, const QString& key);
    void onMonitorOutput(QProcess* process);
    void apply(const AccessibilitySettings& next);
    void followCompositor();
    void compositorMayHaveChanged();

    Scheduler& scheduler_;
    QString program_;
    AccessibilitySettings settings_;
    std::unique_ptr<X11CompositorWatch> compositorWatch_;
    std::unique_ptr<ScheduledWork> poll_;
};

} // namespace tavirel
