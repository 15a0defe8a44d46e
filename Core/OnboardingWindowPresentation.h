#pragma once

namespace tavirel {

// How the tour's window is laid on its screen: covering it, or as a centred window.
enum class OnboardingWindowPresentation { fullScreen, windowed };

} // namespace tavirel
