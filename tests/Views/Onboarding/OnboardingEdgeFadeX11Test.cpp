// The tour filling the screen darkens its edges, but not its controls: on the practice pages the
// navigation row and "Continue without testing" are drawn as brightly as in the window, and the skip
// link reads at least 3:1 against what lies around it.

#include "Views/Onboarding/OnboardingTestSupport.h"

#include "Views/Onboarding/OnboardingButton.h"
#include "Views/Onboarding/OnboardingNavigation.h"
#include "Views/Onboarding/OnboardingPlainButton.h"
#include "Views/Onboarding/OnboardingPracticePage.h"
#include "support/PollUntil.h"
#include "support/ScreenContrast.h"

#include <QWindow>

#include <cstdlib>
#include <iostream>
#include <sstream>

namespace tavirel::test {
namespace {

class OnboardingEdgeFadeX11 : public OnboardingTest { };

TEST_F(OnboardingEdgeFadeX11, FullScreenNavigationRowLooksAsInTheWindow)
{
    // The tour is drawn over a black backdrop window that is kept for the whole test.
    const auto desktop = testing::showBackdropWindow(testing::Backdrop::black);
    std::ostringstream table;
    std::ostringstream failures;
    table << "step presentation  Back(level contrast)  Continue(level contrast)  Skip(level contrast)\n";
    // Steps 3 and 4 must open practice pages. Each step gets a freshly built view.
    for (const char* step : { "3", "4" }) {
        setenv("TAVIREL_ONBOARDING_STEP", step, 1);
        // The view is built windowed at 1440 × 900 at the screen origin. Below, the same widgets
        // are then switched between windowed and full screen.
        presentation.setWindowed(true);
        makeView(QSize(1440, 900));
        view->move(0, 0);
        ASSERT_TRUE(pollUntil([this] { return view->windowHandle() && view->windowHandle()->isExposed(); }));
        auto* practice = page<OnboardingPracticePage>();
        ASSERT_NE(practice, nullptr) << step;
        auto* navigation = practice->findChild<OnboardingNavigation*>();
        ASSERT_NE(navigation, nullptr);
        ASSERT_NE(navigation->backButton(), nullptr);
        ASSERT_TRUE(practice->skipButton() && practice->skipButton()->isVisible()) << "the practice is open";
        QWidget* const controls[] = { navigation->backButton(), navigation->primaryButton(), practice->skipButton() };

        // The windowed pass runs first, because the loop order is true then false. It stores each
        // control's level here for the full-screen pass to compare against.
        int windowedLevel[3] = { };
        for (bool windowed : { true, false }) {
            presentation.setWindowed(windowed);
            settle();
            char row[200];
            // snprintf returns the length it wrote, so `at` marks where the next cell is appended.
            int at = std::snprintf(row, sizeof row, "%-4s %-12s", step, windowed ? "window" : "full screen");
            bool failed = false;
            for (int i = 0; i < 3; ++i) {
                int level = 0;
                const double contrast = testing::shownMarkContrast(controls[i], &level);
                at += std::snprintf(row + at, sizeof row - at, "  %3d %5.2f", level, contrast);
                // A full-screen level more than 8 away from the windowed one fails the row. For
                // example, 200 in the window against 190 full screen fails.
                if (windowed)
                    windowedLevel[i] = level;
                else if (std::abs(level - windowedLevel[i]) > 8)
                    failed = true;
                // Only the skip link has a contrast floor, 3:1, and it applies in both
                // presentations.
                if (controls[i] == practice->skipButton() && contrast < 3)
                    failed = true;
            }
            // Every row goes into the table, and only failing rows also go into the failure
            // report.
            table << row << "\n";
            if (failed)
                failures << row << "\n";
        }
        // The view is destroyed before the next step sets its variable and builds a new one.
        view.reset();
    }
    // The whole table goes to standard output whatever the outcome.
    std::cout << table.str();
    EXPECT_TRUE(failures.str().empty()) << "drawn otherwise than in the window, or the skip link below 3:1:\n"
                                        << failures.str();
}

} // namespace
} // namespace tavirel::test
