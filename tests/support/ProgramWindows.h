#pragma once

// The real program's windows on the test display, found through the X server as a person sees them.

#include "support/PollUntil.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>

#include <optional>
#include <vector>

namespace tavirel::test {

// What a command prints on its standard output.
inline QString commandOutput(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The visible windows named "Tavirel", by their frames on screen.
inline std::vector<QRect> visibleTavirelWindows()
{
    std::vector<QRect> frames;
    // The whole tree, embedded tray icons included (a search by name passes them over).
    QStringList ids;
    const QRegularExpression line(QStringLiteral("^\\s*(0x[0-9a-f]+) \"Tavirel\":"));
    for (const QString& entry : commandOutput("xwininfo", { "-root", "-tree" }).split('\n')) {
        const auto match = line.match(entry);
        if (match.hasMatch())
            ids << match.captured(1);
    }
    for (const QString& id : ids) {
        const QString info = commandOutput("xwininfo", { "-id", id });
        auto number = [&](const char* label) {
            const auto match = QRegularExpression(QStringLiteral("%1:\\s+(-?\\d+)").arg(QLatin1String(label))).match(info);
            return match.hasMatch() ? match.captured(1).toInt() : -1;
        };
        if (info.contains("Map State: IsViewable"))
            frames.emplace_back(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"), number("Height"));
    }
    return frames;
}

inline std::optional<QRect> windowOfSize(const QSize& size)
{
    for (const QRect& frame : visibleTavirelWindows())
        if (frame.size() == size)
            return frame;
    return std::nullopt;
}

inline std::optional<QRect> trayIcon()
{
    for (const QRect& frame : visibleTavirelWindows())
        if (frame.width() > 0 && frame.width() <= 64 && frame.height() <= 64)
            return frame;
    return std::nullopt;
}

// The tray icon once it holds still for half a second: as a tray (and a window manager around it) takes
// the icon in, its window shows for a moment elsewhere.
inline std::optional<QRect> settledTrayIcon()
{
    std::optional<QRect> last;
    QElapsedTimer still;
    still.start();
    pollUntil([&] {
        const std::optional<QRect> now = trayIcon();
        if (now != last) {
            last = now;
            still.restart();
        }
        return last && still.elapsed() >= 500;
    }, 20);
    return last;
}

inline void clickAt(const QPoint& point)
{
    commandOutput("xdotool", { "mousemove", QString::number(point.x()), QString::number(point.y()), "click", "1" });
}

// The popup, by its size.
inline const QSize popupSize(460, 716);

} // namespace tavirel::test
