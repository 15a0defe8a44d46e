#pragma once

#include "Platform/Display/Displays.h"

namespace tavirel {

// A screen arrangement and pointer set by hand; for tests and the UI lab.
class MemoryDisplays final : public Displays {
public:
    std::vector<DisplayScreen> screens() const override { return screenList; }
    QPoint pointerLocation() const override { return pointer; }
    DisplayID mainDisplayID() const override { return mainDisplay; }

    // Adds a screen at the end of the list; the first one added also becomes the main display.
    void addScreen(const DisplayID& id, const QRect& frame)
    {
        if (screenList.empty())
            mainDisplay = id;
        screenList.push_back({ id, frame });
    }

    std::vector<DisplayScreen> screenList;
    QPoint pointer;
    DisplayID mainDisplay;
};

} // namespace tavirel
