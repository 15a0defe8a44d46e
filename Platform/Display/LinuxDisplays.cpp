/*
 * Lists the Qt application's screens with their geometry and connector name, gives the pointer
 * through QCursor, and names the primary screen as the main display.
 */
#include "Platform/Display/LinuxDisplays.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace tavirel {

std::vector<DisplayScreen> LinuxDisplays::screens() const
{
    std::vector<DisplayScreen> list;
    // QGuiApplication lists the primary screen first.
    for (QScreen* screen : QGuiApplication::screens()) {
        DisplayScreen entry;
        entry.frame = screen->geometry();
        // An empty screen name leaves the id unset rather than storing an empty id.
        if (!screen->name().isEmpty())
            entry.id = screen->name();
        list.push_back(entry);
    }
    return list;
}

QPoint LinuxDisplays::pointerLocation() const
{
    return QCursor::pos();
}

DisplayID LinuxDisplays::mainDisplayID() const
{
    QScreen* primary = QGuiApplication::primaryScreen();
    // With no primary screen the id is empty.
    return primary ? primary->name() : DisplayID();
}

} // namespace tavirel
