#pragma once

namespace tavirel {

// When a click on the tray icon (or a second start) may open the popup: only while neither the tour
// nor the UI lab shows. The statistics window does not keep it closed, in whatever state it is:
// minimised, it would otherwise leave a desktop without a taskbar no way back to the program.
namespace AppOpenPresentationPolicy {

constexpr bool shouldPresentStatusPopover(bool onboardingVisible, bool uiLabEnabled)
{
    return !onboardingVisible && !uiLabEnabled;
}

} // namespace AppOpenPresentationPolicy

} // namespace tavirel
