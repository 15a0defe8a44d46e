/*
 * Picks the screen an overlay goes on and converts rectangles between Qt's y-down space and the
 * placement rule's y-up space. screenUnderCursor reads the pointer, the screen list and the main
 * screen through the subclass's overrides. It passes over any screen whose frame or visible frame
 * is empty. Warnings go through one process-wide pair of flags, so each kind is written at most
 * once until a test clears them.
 */
#include "Platform/Display/Screens.h"

#include "Platform/Log/Log.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include "Platform/Display/SystemScreens.h"

namespace tavirel {

namespace {

bool hasArea(const ScreenFrames& screen)
{
    return screen.frame.width() > 0 && screen.frame.height() > 0 && screen.visibleFrame.width() > 0
        && screen.visibleFrame.height() > 0;
}

// Inclusive on every edge: a pointer on the last pixel column or row still counts.
bool holds(const QRect& frame, const QPoint& point)
{
    return point.x() >= frame.x() && point.x() <= frame.x() + frame.width() && point.y() >= frame.y()
        && point.y() <= frame.y() + frame.height();
}

// Each kind of trouble is worth one line in a run, not one per shown overlay.
struct LoggedScreenTrouble {
    bool noScreen = false;
    bool emptyScreen = false;
};

LoggedScreenTrouble& loggedScreenTrouble()
{
    // A function-local static, made on first use and shared by every Screens object, including
    // MemoryScreens in tests.
    static LoggedScreenTrouble logged;
    return logged;
}

void logOnce(bool& logged, const QString& message)
{
    if (logged)
        return;
    logged = true;
    Log::warning("Overlay", message);
}

void logNoScreenOnce()
{
    logOnce(loggedScreenTrouble().noScreen, QStringLiteral("No screen to place an overlay on"));
}

void logEmptyScreenOnce()
{
    logOnce(loggedScreenTrouble().emptyScreen, QStringLiteral("Ignoring a screen without area when placing an overlay"));
}

} // namespace

std::optional<ScreenFrames> Screens::screenUnderCursor() const
{
    const QPoint cursor = cursorPosition();
    for (const ScreenFrames& screen : screens()) {
        if (!hasArea(screen)) {
            logEmptyScreenOnce();
            continue;
        }
        if (holds(screen.frame, cursor))
            return screen;
    }
    std::optional<ScreenFrames> main = mainScreen();
    // The main screen is judged again, as it may be one already passed over; a zero-size main
    // gives nothing rather than a screen no panel fits on.
    if (main && !hasArea(*main)) {
        logEmptyScreenOnce();
        main.reset();
    }
    if (!main)
        logNoScreenOnce();
    return main;
}

void Screens::forgetLoggedTroubleForTesting()
{
    loggedScreenTrouble() = { };
}

Screens& Screens::system()
{
    static SystemScreens screens;
    return screens;
}

ScreenRect Screens::toPlacementSpace(const QRectF& qtRect)
{
    // Example: Qt's (10, 20, 100, 50) has its lower edge at y = 70, which becomes y = -70, so the
    // result is (10, -70, 100, 50).
    return ScreenRect { qtRect.x(), -(qtRect.y() + qtRect.height()), qtRect.width(), qtRect.height() };
}

QPointF Screens::topLeftFromPlacementOrigin(const ScreenPoint& lowerLeft, const QSizeF& size)
{
    // The inverse of toPlacementSpace: a lower left of (10, -70) with height 50 gives the top left
    // (10, 20).
    return QPointF(lowerLeft.x, -(lowerLeft.y + size.height()));
}

} // namespace tavirel
