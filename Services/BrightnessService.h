#pragma once

#include "Platform/Display/DisplayGamma.h"
#include "Platform/Display/DisplayServices.h"
#include "Platform/Display/Displays.h"

#include <QString>

#include <memory>
#include <optional>

namespace tavirel {

class Defaults;

// Reads and sets the brightness (0…1) of the display under the pointer: a built-in panel through
// its backlight, any other display (or a panel whose backlight cannot be read) by dimming its gamma
// table, remembering the level per display in the defaults. During one rotation gesture it keeps the
// display, the path and the running level, so each step only adds to the level and writes it.
// Main thread only; nothing is thrown or logged here (the platform layers log their own failures).
class BrightnessService {
public:
    // The factor by which apply() scales a level change.
    static constexpr float gain = 0.45f;
    // The lowest top of a gamma ramp, so a display dimmed to 0 stays readable.
    static constexpr float minGamma = 0.15f;

    // The platform behind the service. A missing backlight layer sends every write to gamma.
    struct Layers {
        std::shared_ptr<Displays> displays;
        std::shared_ptr<DisplayServices> displayServices;
        std::shared_ptr<DisplayGamma> gamma;

        // sysfs and logind for the backlight, XRandR for gamma, Qt's screens for the display list.
        static Layers system();
    };

    BrightnessService(Defaults& defaults, Layers layers);

    // The level of the display under the pointer.
    float currentLevel();
    // The backlight level of the first built-in panel, else currentLevel().
    float currentSystemLevel();
    // Writes a level (clamped to 0…1) to the display under the pointer.
    void setLevel(float level);
    // A step of a key from the level shown, `from`, to `to` (clamped to 0…1), on the display under the
    // pointer. A backlight holds only whole levels of its own, as few as two: it goes to the one
    // nearest `to` where that moves it the step's way, else to the next one that way, so that every
    // step moves it and none moves it back. Through gamma, as setLevel.
    void stepLevel(float from, float to);
    // Adds delta × gain to the gesture's running level, writes it and returns it.
    float apply(float delta);
    // Forgets the gesture's display, path and level.
    void endGesture();
    // Called as the program ends: the dimming done through gamma tables ends with it. Each table
    // changed is put back as it was before, so the next start reads the level that holds then.
    void endSoftwareDimming();

    // The display under the pointer, else the main display.
    DisplayID activeDisplayID() const;

    static QString gammaKey(const DisplayID& display);

private:
    struct GestureCache {
        DisplayID display;
        bool usesBacklight;
        float current;
    };

    bool isBuiltin(const DisplayID& display) const;
    std::optional<float> backlightLevel(const DisplayID& display);
    // A built-in panel whose backlight can be read: written through the backlight, not gamma.
    bool drivesBacklight(const DisplayID& display);
    float gammaLevel(const DisplayID& display);
    void setGammaBrightness(float value, const DisplayID& display);
    GestureCache& beginGestureCache();

    Defaults& defaults_;
    Layers layers_;
    std::optional<GestureCache> gestureCache_;
};

} // namespace tavirel
