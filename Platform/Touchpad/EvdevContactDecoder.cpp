#include "Platform/Touchpad/EvdevContactDecoder.h"

#include "Core/TrackpadContactClassification.h"

#include <linux/input-event-codes.h>
#include <linux/input.h>

#include <algorithm>

namespace tavirel {

namespace {

// Size and major axis are brought to the scale the palm thresholds (size 3 / 15, leaving below 2.5 / 12)
// were made for. From the touch ellipse: the major axis in millimetres, and the size as the ellipse's
// box over that of a fingertip (about 10 × 8 mm), so a fingertip is about 1 and a resting palm well
// above 3. From pressure alone: half the pressure range reaches both palm thresholds.
constexpr double fingertipBoxSquareMillimetres = 80.0;
constexpr double sizeAtFullPressure = 6.0;
constexpr double majorAxisAtFullPressure = 30.0;
// For a device that gives no resolution: a typical laptop touchpad's width.
constexpr double assumedPadWidthMillimetres = 100.0;

// The contact touches; the only state this source reports.
constexpr int32_t touchingState = 1;

double range(const EvdevTouchpadAxes::Axis& axis)
{
    return static_cast<double>(axis.maximum) - static_cast<double>(axis.minimum);
}

} // namespace

EvdevContactDecoder::EvdevContactDecoder(const EvdevTouchpadAxes& axes)
{
    slotCount_ = axes.slotCount(maxSlots);

    const double xRange = range(axes.positionX);
    const double yRange = range(axes.positionY);
    xMinimum_ = axes.positionX.minimum;
    xScale_ = xRange > 0 ? 1.0 / xRange : 0.0;
    yMaximum_ = axes.positionY.maximum;
    yScale_ = yRange > 0 ? 1.0 / yRange : 0.0;

    // Touch sizes are given in surface units, so without a resolution of their own they take the
    // position's.
    auto unitsPerMillimetre = [&](const EvdevTouchpadAxes::Axis& own) {
        if (own.resolution > 0)
            return static_cast<double>(own.resolution);
        if (axes.positionX.resolution > 0)
            return static_cast<double>(axes.positionX.resolution);
        return xRange > 0 ? xRange / assumedPadWidthMillimetres : 1.0;
    };
    hasTouchMajor_ = axes.touchMajor.present;
    hasTouchMinor_ = axes.touchMinor.present;
    majorMillimetresPerUnit_ = 1.0 / unitsPerMillimetre(axes.touchMajor);
    minorMillimetresPerUnit_ = 1.0 / unitsPerMillimetre(axes.touchMinor);

    const double pressureRange = range(axes.pressure);
    hasPressure_ = axes.pressure.present && pressureRange > 0;
    pressureMinimum_ = axes.pressure.minimum;
    pressureScale_ = pressureRange > 0 ? 1.0 / pressureRange : 0.0;
}

bool EvdevContactDecoder::feed(const EvdevEvent& event)
{
    if (event.type == EV_SYN) {
        if (event.code == SYN_DROPPED) {
            dropping_ = true;
            return false;
        }
        if (event.code != SYN_REPORT)
            return false;
        if (dropping_) {
            clear();
            return false;
        }
        buildFrame(event.time);
        return true;
    }
    if (!dropping_ && event.type == EV_ABS)
        applyAbs(event.code, event.value);
    return false;
}

void EvdevContactDecoder::applyAbs(uint16_t code, int32_t value)
{
    if (code == ABS_MT_SLOT) {
        currentSlot_ = value >= 0 && value < slotCount_ ? value : -1;
        return;
    }
    if (currentSlot_ < 0)
        return;
    Slot& slot = slots_[static_cast<size_t>(currentSlot_)];
    switch (code) {
    case ABS_MT_TRACKING_ID:
        slot.trackingId = value;
        break;
    case ABS_MT_POSITION_X:
        slot.x = value;
        break;
    case ABS_MT_POSITION_Y:
        slot.y = value;
        break;
    case ABS_MT_TOUCH_MAJOR:
        slot.touchMajor = value;
        break;
    case ABS_MT_TOUCH_MINOR:
        slot.touchMinor = value;
        break;
    case ABS_MT_PRESSURE:
        slot.pressure = value;
        break;
    case ABS_MT_TOOL_TYPE:
        slot.toolType = value;
        break;
    default:
        break;
    }
}

void EvdevContactDecoder::clear()
{
    slots_.fill(Slot { });
    currentSlot_ = 0;
    dropping_ = false;
}

bool EvdevContactDecoder::endOfStream(double time)
{
    clear();
    if (!lastFrameHadContacts_)
        return false;
    buildFrame(time);
    return true;
}

void EvdevContactDecoder::buildFrame(double time)
{
    frameCount_ = 0;
    for (int i = 0; i < slotCount_; ++i) {
        const Slot& slot = slots_[static_cast<size_t>(i)];
        if (slot.trackingId >= 0)
            frame_[frameCount_++] = convert(slot);
    }
    frameTime_ = time;
    lastFrameHadContacts_ = frameCount_ > 0;
}

TrackpadContact EvdevContactDecoder::convert(const Slot& slot) const
{
    const double x = (slot.x - xMinimum_) * xScale_;
    const double y = (yMaximum_ - slot.y) * yScale_;

    double size = 0;
    double majorAxis = 0;
    if (hasTouchMajor_) {
        const double major = std::max(0.0, slot.touchMajor * majorMillimetresPerUnit_);
        const double minor = hasTouchMinor_ ? std::max(0.0, slot.touchMinor * minorMillimetresPerUnit_) : major;
        size = major * minor / fingertipBoxSquareMillimetres;
        majorAxis = major;
    } else if (hasPressure_) {
        const double fraction = std::clamp((slot.pressure - pressureMinimum_) * pressureScale_, 0.0, 1.0);
        size = fraction * sizeAtFullPressure;
        majorAxis = fraction * majorAxisAtFullPressure;
    }

    TrackpadContact contact(slot.trackingId, touchingState, static_cast<float>(x), static_cast<float>(y),
        static_cast<float>(size), static_cast<float>(majorAxis));
    if (slot.toolType == MT_TOOL_PALM) {
        // The device itself calls it a palm: make it palm-sized.
        contact.size = std::max(contact.size, TrackpadContactClassification::palmSizeThreshold);
        contact.majorAxis = std::max(contact.majorAxis, TrackpadContactClassification::palmMajorAxisThreshold);
    }
    return contact;
}

} // namespace tavirel
