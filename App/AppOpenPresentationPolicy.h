#pragma once

namespace tavirel {

// When a click on the tray icon (or a second start) may open the popup: only while neither the tour,
// the UI lab nor the statistics window shows. The statistics window counts while it is open on the
// desktop shown now and not minimised, covered by other windows or not (the click then brings it
// forward); minimised or on another desktop it keeps nothing closed, since on a desktop without a
// taskbar the popup's Open is then the one way back to it.
namespace AppOpenPresentationPolicy {

constexpr bool statsWindowVisible(bool shown, bool minimised, bool onCurrentDesktop)
{
    return shown && !minimised && onCurrentDesktop;
}

constexpr bool shouldPresentStatusPopover(bool onboardingVisible, bool uiLabEnabled, bool statsVisible)
{
    return !onboardingVisible && !uiLabEnabled && !statsVisible;
}

} // namespace AppOpenPresentationPolicy

} // namespace tavirel
