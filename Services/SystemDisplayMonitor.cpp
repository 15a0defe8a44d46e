#include "Services/SystemDisplayMonitor.h"

#include "Platform/Time/Uptime.h"

#include <QPointer>

#include <cmath>

namespace tavirel {

namespace {

OverlaySnapshot levelSnapshot(ControlTarget target, float level, bool isMuted)
{
    return OverlaySnapshot(target, level, isMuted, 0);
}

} // namespace

SystemDisplayMonitor::SystemDisplayMonitor(double interval, ReadVolume readVolume, ReadBrightness readBrightness,
    Now now, OnChange onChange, Scheduler& scheduler, InputMonitors& inputMonitors)
    : readVolume_(std::move(readVolume))
    , readBrightness_(std::move(readBrightness))
    , onChange_(std::move(onChange))
    , interval_(interval)
    , now_(std::move(now))
    , lastBrightnessKeyDown_(Uptime::never)
    , scheduler_(scheduler)
    , inputMonitors_(inputMonitors)
{
}

SystemDisplayMonitor::~SystemDisplayMonitor() = default;

void SystemDisplayMonitor::start()
{
    if (timer_)
        return;
    synchronize();
    timer_ = scheduler_.every(interval_, 0, [weak = QPointer<SystemDisplayMonitor>(this)] {
        if (weak)
            weak->poll();
    });
    installManualBrightnessMonitors();
}

void SystemDisplayMonitor::stop()
{
    timer_.reset();
    manualBrightnessMonitors_.clear();
    lastVolume_.reset();
    lastBrightness_.reset();
    lastBrightnessKeyDown_ = Uptime::never;
    pendingBrightness_.reset();
}

void SystemDisplayMonitor::synchronize()
{
    lastVolume_ = readVolume_();
    lastBrightness_ = readBrightness_();
}

void SystemDisplayMonitor::record(const OverlaySnapshot& snapshot)
{
    switch (snapshot.target) {
    case ControlTarget::volume:
        lastVolume_ = VolumeState { snapshot.level, snapshot.isMuted };
        break;
    case ControlTarget::brightness:
        lastBrightness_ = snapshot.level;
        break;
    case ControlTarget::actions:
        break;
    }
}

void SystemDisplayMonitor::poll()
{
    pollLevels();
    if (timer_ && onPolled_)
        onPolled_();
}

void SystemDisplayMonitor::pollLevels()
{
    if (const auto volume = readVolume_()) {
        if (lastVolume_ && (differs(volume->level, lastVolume_->level) || volume->isMuted != lastVolume_->isMuted))
            onChange_(levelSnapshot(ControlTarget::volume, volume->level, volume->isMuted));
        lastVolume_ = volume;
        if (!timer_)
            return; // the handler stopped the watcher
    }

    const float brightness = readBrightness_();
    const double t = now_();
    if (t - lastBrightnessKeyDown_ <= brightnessKeyWindow && lastBrightness_ && differs(brightness, *lastBrightness_)) {
        reportBrightness(brightness);
        return;
    }
    if (!pendingBrightness_) {
        if (lastBrightness_ && differs(brightness, *lastBrightness_))
            pendingBrightness_ = PendingBrightness { brightness, t };
        else
            lastBrightness_ = brightness; // also follows drifts smaller than one percent
        return;
    }
    if (t - pendingBrightness_->observedAt > brightnessKeyWindow) {
        // No key came with it: the change is taken in without a word.
        lastBrightness_ = brightness;
        pendingBrightness_.reset();
    } else {
        pendingBrightness_->level = brightness;
    }
}

void SystemDisplayMonitor::reportBrightness(float level)
{
    onChange_(levelSnapshot(ControlTarget::brightness, level, false));
    lastBrightness_ = level;
    pendingBrightness_.reset();
}

void SystemDisplayMonitor::recordBrightnessKeyDown(std::optional<double> at)
{
    const double t = at ? *at : now_();
    lastBrightnessKeyDown_ = t;
    if (pendingBrightness_ && t - pendingBrightness_->observedAt <= brightnessKeyWindow)
        reportBrightness(pendingBrightness_->level);
}

void SystemDisplayMonitor::installManualBrightnessMonitors()
{
    const uint64_t mask = InputEventMask::systemDefined | InputEventMask::leftMouseDown | InputEventMask::leftMouseDragged;
    auto handler = [weak = QPointer<SystemDisplayMonitor>(this)](const InputEvent& event) {
        const bool key = event.type == InputEventType::systemDefined && isBrightnessKeyDown(event.subtype, event.data1);
        const bool slider = (event.type == InputEventType::leftMouseDown || event.type == InputEventType::leftMouseDragged)
            && isSystemBrightnessControl(event.location);
        if ((key || slider) && weak)
            weak->recordBrightnessKeyDown();
    };
    if (auto global = inputMonitors_.addGlobalMonitor(mask, handler))
        manualBrightnessMonitors_.push_back(std::move(global));
    // Our own windows' events are passed on unchanged.
    if (auto local = inputMonitors_.addLocalMonitor(mask, [handler](const InputEvent& event) {
            handler(event);
            return std::optional<InputEvent>(event);
        }))
        manualBrightnessMonitors_.push_back(std::move(local));
}

bool SystemDisplayMonitor::differs(float a, float b)
{
    const float percentA = std::round(a * 100.0f);
    const float percentB = std::round(b * 100.0f);
    // Two unreadable levels are alike; an unreadable one differs from any number.
    if (std::isnan(percentA) || std::isnan(percentB))
        return std::isnan(percentA) != std::isnan(percentB);
    return percentA != percentB;
}

bool SystemDisplayMonitor::isBrightnessKeyDown(int16_t subtype, int64_t data1)
{
    if (subtype != MediaKey::subtype)
        return false;
    const int key = MediaKey::keyType(data1);
    return MediaKey::keyState(data1) == keyDownState && (key == brightnessUpKey || key == brightnessDownKey);
}

// Whether a press lands on a brightness slider of the desktop's own settings would take an
// accessibility hit test across every application; the Linux desktop has none (AT-SPI answers only per
// application, and only for those that export their widgets). So no mouse event counts as a brightness
// slider here, and outside brightness changes are noticed by polling and the brightness keys.
bool SystemDisplayMonitor::isSystemBrightnessControl(const std::optional<QPointF>&)
{
    return false;
}

} // namespace tavirel
