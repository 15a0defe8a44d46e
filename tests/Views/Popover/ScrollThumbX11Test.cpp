// The scroll bars' thumbs on a real X screen with a compositor, in the popup's pages and the Stats
// window, over a white, a black and a striped desktop, in the glass and the solid look and in a light
// and a dark palette: the thumb stands at least 3:1 from its groove and is the stronger of the two
// against the ground they lie on, so its place reads at a glance.

#include "PopoverTestRig.h"
#include "Views/Kit/ZeriColorScheme.h"
#include "Services/UsageStatsStore.h"
#include "Views/Popover/CappedScrollArea.h"
#include "Views/Popover/StatusPopover.h"
#include "Views/Stats/StatsWindow.h"
#include "support/PollUntil.h"
#include "support/ScreenContrast.h"

#include <QApplication>
#include <QDir>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWindow>

#include <cstdio>
#include <iostream>
#include <sstream>

using namespace tavirel;
using namespace tavirel::testing;

namespace {

// The pixels a person compares, read off the screen where the bar's own style puts its parts: the
// middle of the thumb, the middle of the groove past the thumb, and the ground beside the bar there.
struct ThumbReading {
    QColor thumb;
    QColor groove;
    QColor ground;
};

ThumbReading readThumb(QScrollBar* bar, const QImage& screen)
{
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.subControls = QStyle::SC_All;
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = bar->invertedAppearance();
    const auto centreOf = [&](QStyle::SubControl part) {
        return bar->mapToGlobal(bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar).center());
    };
    const QPoint groove = centreOf(QStyle::SC_ScrollBarAddPage);
    return { screen.pixelColor(centreOf(QStyle::SC_ScrollBarSlider)), screen.pixelColor(groove),
             screen.pixelColor(QPoint(bar->mapToGlobal(QPoint(0, 0)).x() - 2, groove.y())) };
}

class ScrollThumbX11 : public test::PopoverTest {
protected:
    // Reads `bar` once its window shows, scrolled to the start of its range (the groove below the
    // thumb); false when the bar is not shown or its thumb covers too much of it to leave a groove.
    bool read(QScrollBar* bar, ThumbReading& reading)
    {
        if (!test::pollUntil([&] { return bar->isVisible() && bar->window()->windowHandle()->isExposed(); }))
            return false;
        bar->setValue(bar->minimum());
        QCoreApplication::processEvents();
        // The thumb leaves at least a tenth of the bar to the groove.
        if (bar->maximum() - bar->minimum() < bar->pageStep() / 9)
            return false;
        reading = readThumb(bar, grabSettledScreen());
        return true;
    }

    void check(const char* surface, const char* look, ZeriColorScheme scheme, Backdrop backdrop, const ThumbReading& r)
    {
        const double thumbOnGroove = contrastRatio(r.thumb, r.groove);
        const double thumbOnGround = contrastRatio(r.thumb, r.ground);
        const double grooveOnGround = contrastRatio(r.groove, r.ground);
        char row[200];
        std::snprintf(row, sizeof row, "%-7s %-5s %-5s %-7s thumb %s groove %s ground %s  %5.2f  %5.2f > %5.2f\n", surface, look,
            scheme == ZeriColorScheme::light ? "light" : "dark", backdropName(backdrop).toUtf8().constData(),
            r.thumb.name().toUtf8().constData(), r.groove.name().toUtf8().constData(), r.ground.name().toUtf8().constData(),
            thumbOnGroove, thumbOnGround, grooveOnGround);
        table << row;
        if (thumbOnGroove < 3.0 || thumbOnGround <= grooveOnGround)
            failures << row;
    }

    std::ostringstream table;
    std::ostringstream failures;
};

} // namespace

TEST_F(ScrollThumbX11, TheThumbStandsOutFromItsGrooveInThePopupAndTheStatsWindow)
{
    setCompositor(true);
    // A week of use: the statistics fill more than the Stats window shows.
    for (int i = 0; i < 400; ++i) {
        model().statsStore().recordAdjustment(i % 2 ? ControlTarget::volume : ControlTarget::brightness, 2.5, i % 3 == 0);
        if (i % 5 == 0) {
            model().statsStore().recordPlayPause();
            model().statsStore().recordAction();
        }
    }
    rig.scheduler.advance(2.0);
    QDir().mkpath(QStringLiteral(TAVIREL_RENDERS_DIR));
    table << "surface look  palette desktop  colours  thumb:groove  thumb:ground > groove:ground\n";
    for (Backdrop backdrop : { Backdrop::white, Backdrop::black, Backdrop::stripes }) {
        const auto desktop = showBackdropWindow(backdrop);
        for (ZeriColorScheme scheme : { ZeriColorScheme::light, ZeriColorScheme::dark }) {
            QApplication::setPalette(zeriSchemePalette(scheme));
            for (bool glass : { true, false }) {
                const char* look = glass ? "glass" : "solid";
                const QString name = QStringLiteral("%1-%2-%3").arg(look, scheme == ZeriColorScheme::light ? "light" : "dark",
                                                                    backdropName(backdrop));
                {
                    // The settings page, longer than its scroll view.
                    MenuBarNavigationState navigation(MenuBarPage::settings);
                    auto content = makeContent(&navigation, MenuBarPage::settings, glass);
                    auto* scroll = content->pageWidget(MenuBarPage::settings)->findChild<CappedScrollArea*>();
                    ASSERT_NE(scroll, nullptr);
                    StatusPopover popover(content.release());
                    popover.presentAt(QPoint(560, 30));
                    ThumbReading reading;
                    ASSERT_TRUE(read(scroll->verticalScrollBar(), reading)) << "the settings page scrolls";
                    check("popup", look, scheme, backdrop, reading);
                    grabSettledScreen().copy(popover.frameGeometry()).save(QStringLiteral(TAVIREL_RENDERS_DIR "/scroll-thumb-popup-%1.png").arg(name));
                }
                {
                    appearance.setLiquidGlassEnabled(glass);
                    StatsWindow window(model().statsStore(), rig.clock, appearance);
                    window.move(300, 100);
                    window.show();
                    ThumbReading reading;
                    ASSERT_TRUE(read(window.scrollArea()->verticalScrollBar(), reading)) << "the statistics scroll";
                    check("stats", look, scheme, backdrop, reading);
                    grabSettledScreen().copy(window.frameGeometry()).save(QStringLiteral(TAVIREL_RENDERS_DIR "/scroll-thumb-stats-%1.png").arg(name));
                }
            }
        }
    }
    std::cout << table.str();
    EXPECT_TRUE(failures.str().empty()) << "a thumb that does not stand out:\n" << failures.str();
}
