#pragma once

#include "Platform/Display/Screens.h"

namespace tavirel {

// Screens and a pointer set by hand; for tests and previews.
class MemoryScreens final : public Screens {
public:
    MemoryScreens() = default;
    MemoryScreens(std::vector<ScreenFrames> screens, QPoint cursor) : screens_(std::move(screens)), cursor_(cursor) { }

    std::vector<ScreenFrames> screens() const override { return screens_; }
    // The first listed screen, as the system lists the primary one first.
    std::optional<ScreenFrames> mainScreen() const override;
    QPoint cursorPosition() const override { return cursor_; }

    void setScreens(std::vector<ScreenFrames> screens) { screens_ = std::move(screens); }
    void setCursorPosition(QPoint cursor) { cursor_ = cursor; }

private:
    std::vector<ScreenFrames> screens_;
    QPoint cursor_;
};

} // namespace tavirel
