#pragma once

class QWidget;

namespace tavirel {

class OnboardingHeader;
class OnboardingView;

// How a screen reader reads the tour. The header and the step pages are widgets shown in the tour's
// graphics scene: left to the toolkit, each reads on the accessibility bus as a window of its own,
// nameless and outside the tour's window, and the focus seems to rest on the view that shows them.
// Here the view holds them as its children (the header, then the page of the step), the program no
// longer lists them among its windows, the page reads as a group named by its step ("Step 2 of 5"),
// the header's painted name and counter read as text, and a focus that the view takes is told as the
// control inside it. Main thread only.
class OnboardingAccessible final {
public:
    OnboardingAccessible() = delete;

    // Before the first tour view is made; once per process.
    static void install();
    // The header shows another step: its counter says so.
    static void counterChanged(OnboardingHeader* header);
    // The view took the focus: a screen reader hears the control inside that holds it.
    static void focusShown(OnboardingView* view);
    // The control inside `view` that holds the focus; null when none.
    static QWidget* embeddedFocus(const OnboardingView* view);
};

} // namespace tavirel
