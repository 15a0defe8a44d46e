#include "Services/BrightnessService.h"

#include "Core/StoredKeys.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Display/LinuxDisplayGamma.h"
#include "Platform/Display/LinuxDisplayServices.h"
#include "Platform/Display/LinuxDisplays.h"

#include <algorithm>
#include <cmath>

namespace tavirel {

namespace {

float clampLevel(float level)
{
    return std::min(std::max(level, 0.0f), 1.0f);
}

// How far a ramp read back may lie from the top the service wrote and still count as its own:
// the table holds 16-bit steps, and a difference this small never shows as a whole percent.
constexpr float rampTolerance = 0.002f;

} // namespace

BrightnessService::Layers BrightnessService::Layers::system()
{
    return { std::make_shared<LinuxDisplays>(), std::make_shared<LinuxDisplayServices>(),
        std::make_shared<LinuxDisplayGamma>() };
}


BrightnessService::BrightnessService(Defaults& defaults, Layers layers)
    : defaults_(defaults), layers_(std::move(layers))
{
}

DisplayID BrightnessService::activeDisplayID() const
{
    const QPoint pointer = layers_.displays->pointerLocation();
    for (const DisplayScreen& screen : layers_.displays->screens()) {
        if (Displays::frameContains(screen.frame, pointer))
            return screen.id ? *screen.id : layers_.displays->mainDisplayID();
    }
    return layers_.displays->mainDisplayID();
}

bool BrightnessService::isBuiltin(const DisplayID& display) const
{
    return layers_.displays->isBuiltin(display);
}

std::optional<float> BrightnessService::backlightLevel(const DisplayID& display)
{
    if (!layers_.displayServices)
        return std::nullopt;
    float level = 0;
    if (layers_.displayServices->getBrightness(display, &level) != DisplayServices::success)
        return std::nullopt;
    if (!(level >= 0.0f && level <= 1.0f)) // also rejects a reading that is not a number
        return std::nullopt;
    return level;
}

QString BrightnessService::gammaKey(const DisplayID& display)
{
    return QString::fromLatin1(StoredKeys::gammaBrightnessPrefix) + display;
}

// The level a display dimmed through gamma shows. The stored level alone can be stale: the display
// server starts every display with a full table, and other programs may load their own. So the
// table the display shows now decides: when its top is the one the stored level produced, the
// stored level stands (it keeps levels below the 0.15 floor); otherwise the table's own top is the
// level. A display whose table cannot be read was never dimmed by the service: full brightness.
float BrightnessService::gammaLevel(const DisplayID& display)
{
    const auto ramp = layers_.gamma ? layers_.gamma->transferTable(display) : std::nullopt;
    if (!ramp)
        return 1.0f;
    const float shown = clampLevel(ramp->maximum());
    if (const auto stored = defaults_.doubleValue(gammaKey(display)); stored && std::isfinite(*stored)) {
        const float level = float(*stored);
        if (std::abs(std::max(clampLevel(level), minGamma) - shown) <= rampTolerance)
            return clampLevel(level);
    }
    return shown;
}

float BrightnessService::currentLevel()
{
    const DisplayID display = activeDisplayID();
    if (isBuiltin(display)) {
        if (const auto level = backlightLevel(display))
            return *level;
    }
    return gammaLevel(display);
}

float BrightnessService::currentSystemLevel()
{
    std::optional<DisplayID> builtin;
    for (const DisplayScreen& screen : layers_.displays->screens()) {
        if (screen.id && isBuiltin(*screen.id)) {
            builtin = screen.id;
            break;
        }
    }
    if (builtin) {
        if (const auto level = backlightLevel(*builtin))
            return *level;
    }
    return currentLevel();
}

bool BrightnessService::drivesBacklight(const DisplayID& display)
{
    return isBuiltin(display) && layers_.displayServices && backlightLevel(display);
}

void BrightnessService::setLevel(float level)
{
    const DisplayID display = activeDisplayID();
    const float clamped = clampLevel(level);
    if (drivesBacklight(display)) {
        layers_.displayServices->setBrightness(display, clamped);
        return;
    }
    setGammaBrightness(clamped, display);
}

void BrightnessService::stepLevel(float from, float to)
{
    const DisplayID display = activeDisplayID();
    const float clamped = clampLevel(to);
    if (drivesBacklight(display)) {
        const int direction = to > from ? 1 : to < from ? -1 : 0;
        layers_.displayServices->stepBrightness(display, clamped, direction);
        return;
    }
    setGammaBrightness(clamped, display);
}

void BrightnessService::setGammaBrightness(float value, const DisplayID& display)
{
    const float clamped = clampLevel(value);
    const float top = std::max(clamped, minGamma);
    if (layers_.gamma) {
        const GammaRamp::Formula linear { 0.0f, top, 1.0f };
        layers_.gamma->setTransferByFormula(display, linear, linear, linear);
    }
    defaults_.setDouble(gammaKey(display), double(clamped));
}

BrightnessService::GestureCache& BrightnessService::beginGestureCache()
{
    const DisplayID display = activeDisplayID();
    std::optional<float> backlight;
    if (isBuiltin(display) && layers_.displayServices)
        backlight = backlightLevel(display);
    if (backlight)
        gestureCache_ = GestureCache { display, true, *backlight };
    else
        gestureCache_ = GestureCache { display, false, currentLevel() };
    return *gestureCache_;
}

float BrightnessService::apply(float delta)
{
    const float step = delta * gain;
    GestureCache& cache = gestureCache_ ? *gestureCache_ : beginGestureCache();
    const float level = clampLevel(cache.current + step);
    if (cache.usesBacklight && layers_.displayServices)
        layers_.displayServices->setBrightness(cache.display, level);
    else
        setGammaBrightness(level, cache.display);
    cache.current = level;
    return level;
}

void BrightnessService::endGesture()
{
    gestureCache_.reset();
}

void BrightnessService::endSoftwareDimming()
{
    if (layers_.gamma)
        layers_.gamma->restoreChangedTables();
}

} // namespace tavirel
