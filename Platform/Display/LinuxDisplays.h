#pragma once

#include "Platform/Display/Displays.h"

namespace tavirel {

// The screens of the running Qt application. Under the X11 platform Qt names each screen after its
// XRandR output (the connector), which is the id the gamma layer looks the output up by.
class LinuxDisplays final : public Displays {
public:
    std::vector<DisplayScreen> screens() const override;
    QPoint pointerLocation() const override;
    DisplayID mainDisplayID() const override;
};

} // namespace tavirel
