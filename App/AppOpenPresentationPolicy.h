#pragma once

namespace tavirel {

// When a click on the tray icon (or a second start) may open the popup: only while neither the tour,
// the UI lab nor the statistics window shows.
namespace AppOpenPresentationPolicy {

constexpr bool shouldPresentStatusPopover(bool onboardingVisible, bool uiLabEnabled, bool statsVisible)
{
    return !onboardingVisible && !uiLabEnabled && !statsVisible;
}

} // namespace AppOpenPresentationPolicy

} // namespace tavirel
