#include "Views/HUD/ZeriOverlayView.h"
#include "Views/Kit/ZeriColorScheme.h"

#include "support/GrabWhenStill.h"
#include "support/ScreenContrast.h"

#include <QDir>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <sstream>

using namespace tavirel;
using namespace tavirel::testing;

namespace {

// The HUD as its own window at `origin`, shown without taking the focus.
std::unique_ptr<ZeriOverlayView> showDial(const OverlaySnapshot& snapshot, HUDAppearanceMode look, ZeriColorScheme scheme,
                                          const QPoint& origin)
{
    auto view = std::make_unique<ZeriOverlayView>(snapshot, look, std::nullopt, [] { return true; });
    view->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus);
    view->setAttribute(Qt::WA_ShowWithoutActivating);
    view->setPalette(zeriSchemePalette(scheme));
    view->move(origin);
    view->show();
    return view;
}

// Takes the dial off the screen and waits until `area` shows the bare desktop again, so that no grab of
// the next dial can take this one for it (a compositor slow under load may still show the bare desktop
// after a show, or the last dial after a hide: every grab of a dial waits to differ from the bare one).
void removeDial(std::unique_ptr<ZeriOverlayView>& view, const QImage& bare, const QRect& area)
{
    view.reset();
    test::pollUntil([&] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return test::grabScreen(area) == bare.copy(area);
    });
}

} // namespace

// Under Xvfb with a compositor, each look of the HUD in each desktop palette over a white, a black,
// a mid-grey and a striped desktop: the symbol, the percentage and the level arc stand out from the
// disc pixels drawn around them by at least 3:1 (large text and symbols).
TEST(HUDContrastX11Test, DialReadsOverEveryDesktopInEveryLookAndPalette)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    // The disc's centre: the percentage and the symbol lie inside one 120-pixel stripe (600…720), the
    // top of the ring, where the arc is measured, too.
    const QPoint centre(660, 560);
    const QPoint origin = centre - QPoint(110, 110);
    const QRect iconBox(centre.x() - 30, centre.y() - 50, 60, 44);
    const QRect textBox(centre.x() - 42, centre.y() - 6, 84, 60);
    const QRect arcBox(centre.x() - 3, centre.y() - 105, 7, 55);
    QDir().mkpath(QStringLiteral(TAVIREL_RENDERS_DIR));

    std::ostringstream table;
    std::ostringstream failures;
    table << "look             palette backdrop  symbol  text   arc\n";
    for (Backdrop backdrop : { Backdrop::white, Backdrop::black, Backdrop::grey, Backdrop::stripes }) {
        const auto desktop = showBackdropWindow(backdrop);
        // The bare desktop: each grab below must have moved on from it, or a compositor that is slow
        // to map the HUD under load hands back the desktop alone.
        const QRect hudArea(origin, QSize(220, 220));
        const QImage bare = grabSettledScreen();
        for (HUDAppearanceMode look :
             { HUDAppearanceMode::clearLiquidGlass, HUDAppearanceMode::frostedGlass, HUDAppearanceMode::solid }) {
            for (ZeriColorScheme scheme : { ZeriColorScheme::light, ZeriColorScheme::dark }) {
                auto view = showDial(OverlaySnapshot(ControlTarget::volume, 0.62f, false, 0), look, scheme, origin);
                const QImage screen = grabSettledScreen(bare, hudArea);
                const std::string lookName(storedName(look));
                const QString name = QStringLiteral("%1-%2-%3")
                                         .arg(QString::fromStdString(lookName))
                                         .arg(scheme == ZeriColorScheme::light ? "light" : "dark")
                                         .arg(backdropName(backdrop));
                screen.copy(hudArea).save(QStringLiteral(TAVIREL_RENDERS_DIR "/hud-contrast-%1.png").arg(name));
                const double symbol = markContrast(screen, iconBox, Qt::Horizontal);
                const double text = markContrast(screen, textBox, Qt::Horizontal);
                const double arc = markContrast(screen, arcBox, Qt::Vertical);
                char row[160];
                std::snprintf(row, sizeof row, "%-16s %-7s %-8s %6.2f %6.2f %6.2f\n", lookName.c_str(),
                              scheme == ZeriColorScheme::light ? "light" : "dark", backdropName(backdrop).toUtf8().constData(),
                              symbol, text, arc);
                table << row;
                if (symbol < 3 || text < 3 || arc < 3)
                    failures << row;
                removeDial(view, bare, hudArea);
            }
        }
    }
    std::cout << table.str();
    EXPECT_TRUE(failures.str().empty()) << "below 3:1:\n" << failures.str();
}

// The level arc against the part of its track it has not reached yet, muted and not, in each look and
// palette over each desktop: the top of the ring is grabbed with the level past it (arc) and below it
// (bare track), and the middle of the ring's stroke there must differ by at least 3:1.
TEST(HUDContrastX11Test, LevelArcStandsOutFromItsUnfilledTrack)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const QPoint centre(660, 560);
    const QPoint origin = centre - QPoint(110, 110);
    const int radius = int(HUDViewModel::ringDiameter / 2);
    const QRect stroke(centre.x() - 3, centre.y() - radius - 3, 7, 7);
    QDir().mkpath(QStringLiteral(TAVIREL_RENDERS_DIR));

    std::ostringstream table;
    std::ostringstream failures;
    table << "look             palette backdrop  arc    muted arc\n";
    for (Backdrop backdrop : { Backdrop::white, Backdrop::black, Backdrop::grey, Backdrop::stripes }) {
        const auto desktop = showBackdropWindow(backdrop);
        const QRect hudArea(origin, QSize(220, 220));
        const QImage desktopOnly = grabSettledScreen();
        for (HUDAppearanceMode look :
             { HUDAppearanceMode::clearLiquidGlass, HUDAppearanceMode::frostedGlass, HUDAppearanceMode::solid }) {
            for (ZeriColorScheme scheme : { ZeriColorScheme::light, ZeriColorScheme::dark }) {
                const std::string lookName(storedName(look));
                char row[160];
                int at = std::snprintf(row, sizeof row, "%-16s %-7s %-8s", lookName.c_str(),
                                       scheme == ZeriColorScheme::light ? "light" : "dark",
                                       backdropName(backdrop).toUtf8().constData());
                bool failed = false;
                for (bool muted : { false, true }) {
                    auto view = showDial(OverlaySnapshot(ControlTarget::volume, 0.62f, muted, 0), look, scheme, origin);
                    const QImage filled = grabSettledScreen(desktopOnly, hudArea);
                    // Below half the arc ends on the ring's left side, and the pointer dot with it.
                    view->setContent(OverlaySnapshot(ControlTarget::volume, 0.3f, muted, 0), look);
                    const QImage bare = grabSettledScreen(filled, stroke);
                    double lowest = 21;
                    for (int y = stroke.top(); y <= stroke.bottom(); ++y)
                        for (int x = stroke.left(); x <= stroke.right(); ++x)
                            lowest = std::min(lowest, contrastRatio(QColor(filled.pixel(x, y)), QColor(bare.pixel(x, y))));
                    if (muted)
                        filled.copy(hudArea)
                            .save(QStringLiteral(TAVIREL_RENDERS_DIR "/hud-muted-arc-%1-%2-%3.png")
                                      .arg(QString::fromStdString(lookName), scheme == ZeriColorScheme::light ? "light" : "dark",
                                           backdropName(backdrop)));
                    removeDial(view, desktopOnly, hudArea);
                    at += std::snprintf(row + at, sizeof row - at, " %6.2f", lowest);
                    failed = failed || lowest < 3;
                }
                table << row << "\n";
                if (failed)
                    failures << row << "\n";
            }
        }
    }
    std::cout << table.str();
    EXPECT_TRUE(failures.str().empty()) << "below 3:1:\n" << failures.str();
}
