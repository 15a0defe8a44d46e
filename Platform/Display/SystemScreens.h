#pragma once

#include "Platform/Display/Screens.h"

namespace tavirel {

// QGuiApplication's screens and QCursor::pos(); the pointer can be replaced (tests under Xvfb).
class SystemScreens final : public Screens {
public:
    explicit SystemScreens(std::function<QPoint()> cursor = { });

    std::vector<ScreenFrames> screens() const override;
    std::optional<ScreenFrames> mainScreen() const override;
    QPoint cursorPosition() const override;

private:
    std::function<QPoint()> cursor_;
};

} // namespace tavirel
