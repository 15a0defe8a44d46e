/*
 * Answers the main screen of a hand-set list as its first entry, or nothing when the list is
 * empty.
 */
#include "Platform/Display/MemoryScreens.h"
#include "Platform/Display/Screens.h"
#include "Platform/Log/Log.h"
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace tavirel {

std::optional<ScreenFrames> MemoryScreens::mainScreen() const
{
    if (screens_.empty())
        return std::nullopt;
    return screens_.front();
}

} // namespace tavirel
