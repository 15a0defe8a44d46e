/*
 * Reads the backlight level from sysfs files under root_ and sets it through logind over the
 * system bus. chooseBacklight picks one device, read fetches its raw brightness and maximum, and
 * the three public calls convert between the 0…1 level and raw values before write sends the raw
 * value. Reads and writes log problems to separate logs.
 */
#include "Platform/Display/LinuxDisplayServices.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>

namespace tavirel {

namespace {

std::optional<QByteArray> readSmallFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Reads at most 64 bytes and trims the whitespace around the value, such as sysfs's trailing
    // newline.
    return file.read(64).trimmed();
}

int typeRank(const QByteArray& type)
{
    // Ranks are 0 for firmware, 1 for platform, 2 for raw, and 3 for any other type, where find
    // returns the end.
    static const QByteArray order[] = { "firmware", "platform", "raw" };
    const auto* found = std::find(std::begin(order), std::end(order), type);
    return int(found - std::begin(order));
}

} // namespace

LinuxDisplayServices::LinuxDisplayServices(QString sysfsRoot, int timeoutMs)
    : root_(std::move(sysfsRoot)), timeoutMs_(timeoutMs)
{
}

std::optional<LinuxDisplayServices::Backlight> LinuxDisplayServices::chooseBacklight() const
{
    const QDir dir(root_);
    std::optional<Backlight> best;
    int bestRank = 0;
    // Sorted by name, so the first device of the best type wins.
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString path = dir.filePath(name);
        // A folder without a readable type file gets an empty type and so rank 3.
        const int rank = typeRank(readSmallFile(path + QStringLiteral("/type")).value_or(QByteArray()));
        // Strictly less keeps the first name among equal ranks: acpi_video0 (firmware) beats
        // intel_backlight (raw), whatever their order.
        if (!best || rank < bestRank) {
            best = Backlight { name, path };
            bestRank = rank;
        }
    }
    return best;
}

LinuxDisplayServices::Reading LinuxDisplayServices::read(ProblemLog& problems)
{
    Reading reading;
    const auto backlight = chooseBacklight();
    if (!backlight) {
        reading.status = noBacklight;
        problems.info(QStringLiteral("No backlight device under %1").arg(root_));
        return reading;
    }
    reading.name = backlight->name;
    bool brightnessOk = false, maximumOk = false;
    const auto brightness = readSmallFile(backlight->path + QStringLiteral("/brightness"));
    const auto maximum = readSmallFile(backlight->path + QStringLiteral("/max_brightness"));
    if (brightness)
        reading.brightness = brightness->toLongLong(&brightnessOk);
    if (maximum)
        reading.maximum = maximum->toLongLong(&maximumOk);
    // A maximum of 0 or below also counts as unreadable, which keeps getBrightness from dividing
    // by it; the name is already set for the warning.
    if (!brightnessOk || !maximumOk || reading.maximum <= 0) {
        reading.status = unreadable;
        problems.warning(
            QStringLiteral("Backlight %1 has no readable brightness and max_brightness").arg(backlight->name));
    }
    return reading;
}

int32_t LinuxDisplayServices::getBrightness(const DisplayID&, float* level)
{
    const Reading reading = read(readProblems_);
    if (reading.status != success)
        return reading.status;
    *level = float(double(reading.brightness) / double(reading.maximum));
    readProblems_.clear();
    return success;
}

int32_t LinuxDisplayServices::setBrightness(const DisplayID&, float level)
{
    const Reading reading = read(writeProblems_);
    if (reading.status != success)
        return reading.status;
    return write(reading, nearestRawLevel(level, reading.maximum));
}

int32_t LinuxDisplayServices::stepBrightness(const DisplayID&, float level, int direction)
{
    const Reading reading = read(writeProblems_);
    if (reading.status != success)
        return reading.status;
    // Maximum 10, current 5: a step up to level 0.52 rounds to 5, no higher than current, so it
    // goes to 6; a step up to 0.58 rounds to 6 and stays there.
    const qint64 nearest = nearestRawLevel(level, reading.maximum);
    // Clamped so a raw value outside 0…maximum still yields a step within those ends.
    const qint64 current = std::clamp(reading.brightness, qint64(0), reading.maximum);
    qint64 value = nearest;
    // At the ends there is no next level: up from 10 stays 10, down from 0 stays 0.
    if (direction > 0 && nearest <= current)
        value = std::min(current + 1, reading.maximum);
    else if (direction < 0 && nearest >= current)
        value = std::max(current - 1, qint64(0));
    return write(reading, value);
}

qint64 LinuxDisplayServices::nearestRawLevel(float level, qint64 maximum)
{
    // A level outside 0…1 is clamped first; 0.5 × 937 = 468.5 rounds away from zero to 469.
    return std::llround(std::clamp(double(level), 0.0, 1.0) * double(maximum));
}

int32_t LinuxDisplayServices::write(const Reading& reading, qint64 value)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"),
        QStringLiteral("/org/freedesktop/login1/session/auto"), QStringLiteral("org.freedesktop.login1.Session"),
        QStringLiteral("SetBrightness"));
    // The raw value is sent, converted to unsigned as SetBrightness takes it, for the chosen
    // device by name.
    call << QStringLiteral("backlight") << reading.name << uint(value);
    // Blocks the calling thread for up to timeoutMs_; a timeout comes back as an error reply and
    // so as writeRefused.
    const QDBusMessage reply = QDBusConnection::systemBus().call(call, QDBus::Block, timeoutMs_);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        // The value stays out of the line, so a gesture's steps that all fail log it once.
        writeProblems_.warning(QStringLiteral("SetBrightness of backlight %1 failed: %2: %3")
                                   .arg(reading.name, reply.errorName(), reply.errorMessage()));
        return writeRefused;
    }
    writeProblems_.clear();
    return success;
}

} // namespace tavirel
