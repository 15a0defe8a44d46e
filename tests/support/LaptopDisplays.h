#pragma once

#include "Platform/Display/MemoryDisplayGamma.h"
#include "Platform/Display/MemoryDisplayServices.h"
#include "Platform/Display/MemoryDisplays.h"
#include "Services/BrightnessService.h"

#include <memory>

namespace tavirel::test {

// The in-memory display layers of a laptop: its panel "eDP-1" with a backlight at 0.5, and an
// external "HDMI-1" to its right, both with gamma ramps. The pointer starts on the panel.
struct LaptopDisplays {
    LaptopDisplays()
    {
        displays->addScreen("eDP-1", QRect(0, 0, 1440, 900));
        displays->addScreen("HDMI-1", QRect(1440, 0, 1920, 1080));
        displays->pointer = QPoint(100, 100);
        backlight->levels["eDP-1"] = 0.5f;
        gamma->addDisplay("eDP-1");
        gamma->addDisplay("HDMI-1");
    }

    BrightnessService::Layers layers() const
    {
        return { displays, backlightLayer ? backlightLayer : std::shared_ptr<DisplayServices>(backlight), gamma };
    }

    std::shared_ptr<MemoryDisplays> displays = std::make_shared<MemoryDisplays>();
    std::shared_ptr<MemoryDisplayServices> backlight = std::make_shared<MemoryDisplayServices>();
    std::shared_ptr<MemoryDisplayGamma> gamma = std::make_shared<MemoryDisplayGamma>();
    // Where set, the panel's backlight layer in place of `backlight` (the real one over a test sysfs).
    std::shared_ptr<DisplayServices> backlightLayer;
};

} // namespace tavirel::test
