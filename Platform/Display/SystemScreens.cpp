/*
 * Reads the desktop's screens and pointer from Qt. Each QScreen's geometry and availableGeometry
 * become one ScreenFrames. Before a QGuiApplication exists it answers no screens and no main
 * screen, so screenUnderCursor logs that no screen was found. The pointer comes from the injected
 * function where one was given, else from QCursor.
 */
#include "Platform/Display/SystemScreens.h"
#include "Platform/Display/Screens.h"
#include "Platform/Log/Log.h"
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace tavirel {

namespace {

ScreenFrames framesOf(const QScreen* screen)
{
    return ScreenFrames { screen->geometry(), screen->availableGeometry() };
}

} // namespace

SystemScreens::SystemScreens(std::function<QPoint()> cursor) : cursor_(std::move(cursor)) { }

std::vector<ScreenFrames> SystemScreens::screens() const
{
    std::vector<ScreenFrames> list;
    // Without an application object Qt's screen calls cannot be used; the empty list lets callers
    // fall through to mainScreen.
    if (!qGuiApp)
        return list;
    for (const QScreen* screen : QGuiApplication::screens())
        list.push_back(framesOf(screen));
    return list;
}

std::optional<ScreenFrames> SystemScreens::mainScreen() const
{
    if (!qGuiApp)
        return std::nullopt;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return std::nullopt;
    return framesOf(primary);
}

QPoint SystemScreens::cursorPosition() const
{
    return cursor_ ? cursor_() : QCursor::pos();
}

} // namespace tavirel
