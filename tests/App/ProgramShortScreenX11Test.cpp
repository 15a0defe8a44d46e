// The real program on screens shorter than its popup, each an X server of the test's own with a tray:
// 1024 × 600 with no panel strut, and 1440 × 900 at scale 1.5 (960 × 600 to the toolkit) under a
// 48-pixel top panel whose strut the desktop announces (_NET_WORKAREA). The popup opens whole inside the
// screen's free area under the tray icon, its footer on the screen: a click on More opens its menu there,
// and More → Quit Tavirel is reached by the keys alone.

#include "support/PrivateDisplay.h"
#include "support/ProgramRun.h"
#include "support/ProgramWindows.h"
#include "support/ScopedEnvironment.h"
#include "support/Xdotool.h"

#include <QRegularExpression>

#include <optional>

#include <gtest/gtest.h>

using tavirel::test::clickAt;
using tavirel::test::commandOutput;
using tavirel::test::pollUntil;
using tavirel::test::PrivateDisplay;
using tavirel::test::ProgramRun;
using tavirel::test::ScopedEnvironment;
using tavirel::test::settledTrayIcon;
using tavirel::test::visibleTavirelWindows;
using tavirel::test::xdotool;

namespace {

// The popup, by its width; a menu, any other window of ours larger than a tray icon.
std::optional<QRect> shownPopup(int width)
{
    for (const QRect& frame : visibleTavirelWindows())
        if (frame.width() == width && frame.height() > 64)
            return frame;
    return std::nullopt;
}

std::optional<QRect> shownMenu(int popupWidth)
{
    for (const QRect& frame : visibleTavirelWindows())
        if (frame.width() != popupWidth && frame.width() > 64)
            return frame;
    return std::nullopt;
}

// The frame of the window that holds the keyboard focus.
QRect focusedFrame()
{
    const QString said = commandOutput("xdotool", { "getwindowfocus", "getwindowgeometry" });
    const auto position = QRegularExpression(QStringLiteral("Position: (-?\\d+),(-?\\d+)")).match(said);
    const auto size = QRegularExpression(QStringLiteral("Geometry: (\\d+)x(\\d+)")).match(said);
    if (!position.hasMatch() || !size.hasMatch())
        return { };
    return { position.captured(1).toInt(), position.captured(2).toInt(), size.captured(1).toInt(), size.captured(2).toInt() };
}

} // namespace

TEST(ProgramShortScreen, ThePopupFitsUnderTheTrayAndItsFooterIsReachedByMouseAndKeys)
{
    struct Case {
        const char* what;
        QString screen;
        double scale;
        std::optional<QString> workArea; // in the server's pixels, as a window manager announces it
        QRect freeArea;                  // the same, where none is announced the whole screen
    };
    const Case cases[] = {
        { "1024 × 600", "1024x600x24", 1, std::nullopt, QRect(0, 0, 1024, 600) },
        { "1440 × 900 at scale 1.5 under a panel", "1440x900x24", 1.5, "0,48,1440,852", QRect(0, 48, 1440, 852) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrivateDisplay display({ }, true, PrivateDisplay::Resets::never, c.screen);
        ASSERT_TRUE(display.ready()) << "Xvfb did not start";
        QString trayerSaid;
        ASSERT_TRUE(display.waitForTray(&trayerSaid)) << trayerSaid.toStdString();
        // The X tools below ask this display.
        ScopedEnvironment onDisplay("DISPLAY", display.name().toStdString());
        if (c.workArea) {
            ASSERT_EQ(QProcess::execute("xprop", { "-root", "-f", "_NET_WORKAREA", "32c", "-set", "_NET_WORKAREA", *c.workArea }), 0);
        }

        ProgramRun program;
        program.completeTour();
        program.environment().insert("DISPLAY", display.name());
        program.environment().insert("QT_SCALE_FACTOR", QString::number(c.scale));
        QProcess& tavirel = program.start();
        ASSERT_TRUE(program.waitForError(tavirel, "Created visible system tray status item")) << program.errors(tavirel).toStdString();
        const std::optional<QRect> icon = settledTrayIcon();
        ASSERT_TRUE(icon.has_value()) << "the icon shows in the tray";
        const int width = qRound(460 * c.scale);
        const auto openPopup = [&] {
            clickAt(icon->center());
            std::optional<QRect> popup;
            pollUntil([&] { return (popup = shownPopup(width)).has_value(); }, 10);
            return popup;
        };

        const std::optional<QRect> popup = openPopup();
        ASSERT_TRUE(popup.has_value()) << "a click on the icon opens the popup";
        EXPECT_TRUE(c.freeArea.contains(*popup)) << "the popup " << popup->y() << "+" << popup->height()
                                                 << " lies inside the free area";
        EXPECT_GT(popup->top(), icon->bottom()) << "under the icon";
        EXPECT_LT(popup->height(), qRound(716 * c.scale)) << "shorter than on a tall screen";

        // More, at the footer's end: 22 points in from the popup's right edge and 20 up from its bottom.
        const QPoint more = popup->topLeft() + QPoint(width - qRound(45 * c.scale), popup->height() - qRound(38 * c.scale));
        clickAt(more);
        std::optional<QRect> menu;
        ASSERT_TRUE(pollUntil([&] { return (menu = shownMenu(width)).has_value(); }, 10)) << "a click on More opens its menu";
        // (Where the toolkit's points fall between the server's pixels, a pixel either way.)
        EXPECT_TRUE(c.freeArea.adjusted(-1, -1, 1, 1).contains(*menu)) << "the menu " << menu->x() << "," << menu->y() << " " << menu->width() << "×"
                                                << menu->height() << " lies inside the free area";
        ASSERT_TRUE(xdotool({ "key", "Escape" }));
        ASSERT_TRUE(pollUntil([&] { return !shownMenu(width); }, 10));
        clickAt(icon->center());
        ASSERT_TRUE(pollUntil([&] { return !shownPopup(width); }, 10)) << "a click on the icon closes the popup";

        // Opened again: Shift+Tab goes from the page's start to its last control, More, and Return opens
        // the menu, where Down twice reaches Quit Tavirel.
        const std::optional<QRect> again = openPopup();
        ASSERT_TRUE(again.has_value());
        ASSERT_TRUE(pollUntil([&] { return focusedFrame() == *again; }, 10)) << "the popup takes the keyboard";
        ASSERT_TRUE(xdotool({ "key", "shift+Tab", "Return" }));
        ASSERT_TRUE(pollUntil([&] { return shownMenu(width).has_value(); }, 10)) << "Return on More opens its menu";
        ASSERT_TRUE(xdotool({ "key", "Down", "Down", "Return" }));
        ASSERT_TRUE(tavirel.waitForFinished(20000)) << "Quit Tavirel ends the program";
        EXPECT_EQ(tavirel.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(tavirel.exitCode(), 0);
    }
}
