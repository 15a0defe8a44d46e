// The popover's headings and card titles on a real X screen with a compositor, over a white, a black,
// a mid-grey and a striped desktop, in the glass and the solid look and in a light and a dark palette:
// each reads at least 4.5:1 against what the popover draws around it.

#include "PopoverTestRig.h"
#include "Views/Kit/ZeriCard.h"
#include "Views/Kit/ZeriColorScheme.h"
#include "Views/Kit/ZeriLabel.h"
#include "Views/Kit/ZeriText.h"
#include "Views/Popover/MenuBarMainPage.h"
#include "Views/Popover/StatusPopover.h"
#include "support/PollUntil.h"
#include "support/ScreenContrast.h"

#include <QApplication>
#include <QDir>
#include <QWindow>

#include <iostream>
#include <sstream>

using namespace tavirel;
using namespace tavirel::testing;

namespace {

// Searches every ZeriText below `root`, at any depth, for an exact text match and returns the
// first one found. It returns null when none matches, which the check in the loop turns into a
// failure named after the mark.
ZeriText* textNamed(QWidget* root, const QString& text)
{
    for (ZeriText* label : root->findChildren<ZeriText*>())
        if (label->text() == text)
            return label;
    return nullptr;
}

// Adds nothing to PopoverTest; it only gives these tests their own suite name.
class PopoverContrastX11 : public test::PopoverTest { };

} // namespace

TEST_F(PopoverContrastX11, HeadingsAndCardTitlesReadOverEveryDesktop)
{
    setCompositor(true);
    // QImage::save does not create missing folders, so the folder for the striped renders is made
    // up front.
    QDir().mkpath(QStringLiteral(TAVIREL_RENDERS_DIR));
    // The orange cards: no touchpad, and a settings file that was kept aside.
    rig.privacy->inputMonitoringTrusted = false;
    // No touchpad, together with input monitoring not granted, should bring up the orange
    // permissions card whose label is the fourth mark.
    rig.privacy->touchpadWithoutAccess = TouchpadAccess::noTouchpad;
    // A kept-aside record for the settings file brings up the reset card, the last mark.
    rig.defaults.kept = Defaults::KeptAside { "/home/u/.config/tavirel/com.kestrune.tavirel.json",
        "/home/u/.config/tavirel/com.kestrune.tavirel.json.corrupt-20261215T041023Z", "it does not parse", "file", { } };

    // `table` gets every row and is printed at the end; `failures` gets only rows with a value
    // under 4.5, so a single expectation reports every failing combination at once.
    std::ostringstream table;
    std::ostringstream failures;
    table << "look  palette backdrop  Active  Overlay  Gesture-Mapping  No-Touchpad  Settings-Reset\n";
    // Four backdrops, two looks and two palettes make 16 rows of five contrasts each.
    for (Backdrop backdrop : { Backdrop::white, Backdrop::black, Backdrop::grey, Backdrop::stripes }) {
        const auto desktop = showBackdropWindow(backdrop);
        for (bool glass : { true, false }) {
            for (ZeriColorScheme scheme : { ZeriColorScheme::light, ZeriColorScheme::dark }) {
                // Set before the content is built, so the new popover takes this palette.
                QApplication::setPalette(zeriSchemePalette(scheme));
                auto content = makeContent(nullptr, MenuBarPage::main, glass);
                // Taken before `release()`, which empties `content`.
                MenuBarMainPage* page = content->mainPage();
                StatusPopover popover(content.release());
                popover.presentAt(QPoint(560, 30));
                // Measuring before the window is exposed would read the bare backdrop.
                ASSERT_TRUE(test::pollUntil([&] { return popover.windowHandle() && popover.windowHandle()->isExposed(); }));
                const std::pair<const char*, QWidget*> marks[] = {
                    { "Active", page->statusLabel() },
                    { "Overlay", textNamed(page, QStringLiteral("Overlay")) },
                    { "Gesture Mapping", textNamed(page, QStringLiteral("Gesture Mapping")) },
                    { "No Touchpad Connected", page->permissionsCard()->label() },
                    { "Settings Reset", page->keptAsideCard()->label() },
                };
                char row[200];
                // `at` carries the printed length so each value is appended after the previous
                // one; a row such as "glass light white" plus five 8-character fields is about 62
                // characters, well inside 200.
                int at = std::snprintf(row, sizeof row, "%-5s %-7s %-8s", glass ? "glass" : "solid",
                                       scheme == ZeriColorScheme::light ? "light" : "dark",
                                       backdropName(backdrop).toUtf8().constData());
                bool failed = false;
                for (const auto& [name, mark] : marks) {
                    ASSERT_NE(mark, nullptr) << name;
                    // An empty visible region would mean the mark is hidden or covered, and its
                    // contrast would say nothing.
                    ASSERT_FALSE(mark->visibleRegion().isEmpty()) << name << " is on screen";
                    const double contrast = shownMarkContrast(mark);
                    at += std::snprintf(row + at, sizeof row - at, " %7.2f", contrast);
                    failed = failed || contrast < 4.5;
                }
                table << row << "\n";
                if (failed)
                    failures << row << "\n";
                // Only the striped desktop is saved, giving four renders named by look and
                // palette, for example popover-contrast-glass-dark-stripes.png.
                if (backdrop == Backdrop::stripes)
                    grabSettledScreen()
                        .copy(popover.frameGeometry())
                        .save(QStringLiteral(TAVIREL_RENDERS_DIR "/popover-contrast-%1-%2-stripes.png")
                                  .arg(glass ? "glass" : "solid", scheme == ZeriColorScheme::light ? "light" : "dark"));
            }
        }
    }
    // Printed even when every value passes, so each run shows all the measured values.
    std::cout << table.str();
    EXPECT_TRUE(failures.str().empty()) << "below 4.5:1:\n" << failures.str();
}
