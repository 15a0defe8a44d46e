#pragma once

#include "Platform/Display/DisplayServices.h"
#include "Platform/Log/ProblemLog.h"

#include <QString>

#include <optional>

namespace tavirel {

// The laptop panel's backlight. The level is read straight from sysfs (brightness / max_brightness);
// writes go through the session manager, logind's Session.SetBrightness on the system bus, which
// lets the user's own session set it without root rights. A laptop has one panel, so the backlight
// serves whichever built-in display the caller names.
class LinuxDisplayServices final : public DisplayServices {
public:
    static constexpr const char* defaultRoot = "/sys/class/backlight";
    // How long a write may hold the main thread waiting for logind's answer.
    static constexpr int defaultTimeoutMs = 250;

    explicit LinuxDisplayServices(QString sysfsRoot = QString::fromLatin1(defaultRoot),
        int timeoutMs = defaultTimeoutMs);

    int32_t getBrightness(const DisplayID& display, float* level) override;
    int32_t setBrightness(const DisplayID& display, float level) override;
    int32_t stepBrightness(const DisplayID& display, float level, int direction) override;

    struct Backlight {
        QString name; // the device's folder name, e.g. "intel_backlight"
        QString path;
    };
    // The device the desktop itself would drive: type "firmware" first, then "platform", then
    // "raw" (a device of another or unknown type last); devices of one type by name.
    std::optional<Backlight> chooseBacklight() const;

private:
    struct Reading {
        int32_t status = success;
        QString name;
        qint64 brightness = 0;
        qint64 maximum = 0;
    };
    // Finds the device and reads it; a failure goes to `problems`. A missing device is logged as
    // news (a desktop computer has none), an unreadable one as a fault.
    Reading read(ProblemLog& problems);
    static qint64 nearestRawLevel(float level, qint64 maximum);
    // Sets the device's raw level through logind.
    int32_t write(const Reading& reading, qint64 value);

    QString root_;
    int timeoutMs_;
    // Reads and writes apart, so the reads between a gesture's steps do not make each of its
    // failing writes log again.
    ProblemLog readProblems_ { "DisplayServices" };
    ProblemLog writeProblems_ { "DisplayServices" };
};

} // namespace tavirel
