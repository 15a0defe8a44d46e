#pragma once

#include <QEvent>

class QWidget;

namespace tavirel {

class AppearancePreferences;

// The glass flag passed down a widget tree: a dynamic property "zeriLiquidGlassEnabled" on a widget
// applies to it and everything inside it, until a nearer ancestor sets it again. A tree in which no
// ancestor sets it reads true (glass).
namespace ZeriGlass {

inline constexpr const char* flagProperty = "zeriLiquidGlassEnabled";

// The flag as `widget` sees it: its own property, else the nearest ancestor's, else true.
bool isEnabled(const QWidget* widget);

// Sets the flag on `root` and tells every widget inside it (flagChangeEvent) so that each restyles.
void setEnabled(QWidget* root, bool enabled);

// Makes `root`'s flag follow `preferences` (now and on every change) for as long as `root` lives.
// The statistics and onboarding windows' roots use it; the popover sets the flag itself.
void followPreference(QWidget* root, AppearancePreferences& preferences);
// The same with the process-wide preference (AppearancePreferences::shared()).
void followPreference(QWidget* root);

// Sent to every widget under a root whose flag was set, and to kit widgets when the compositor
// comes or goes, after which the native-glass test may answer differently.
QEvent::Type flagChangeEventType();

// The native-glass test, in its order: the flag is on, a compositor runs, and the UI lab is not
// taking a snapshot. Otherwise the fallback look is drawn.
bool nativeGlassRule(bool enabled, bool compositorRunning, bool isSnapshot);

// The test for `widget` now: its flag, the shared accessibility options' compositor state and the
// UI lab's snapshot variable, all read afresh.
bool usesNativeGlass(const QWidget* widget);

// Whether the UI lab is taking a snapshot now.
bool isSnapshot();

// The glass container of a group of glass shapes: returns the widget unchanged; the spacing has no
// effect.
inline QWidget* zeriGlassContainer(QWidget* widget, double spacing = 12)
{
    (void)spacing;
    return widget;
}

} // namespace ZeriGlass

} // namespace tavirel
