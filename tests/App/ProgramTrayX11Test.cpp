#include "support/ProgramRun.h"

#include <QRect>
#include <QRegularExpression>

#include <gtest/gtest.h>

using tavirel::test::pollUntil;
using tavirel::test::ProgramRun;

namespace {

QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The visible windows named "Tavirel", by their frames on screen.
std::vector<QRect> visibleTavirelWindows()
{
    std::vector<QRect> frames;
    // The whole tree, embedded tray icons included (a search by name passes them over).
    QStringList ids;
    const QRegularExpression line(QStringLiteral("^\\s*(0x[0-9a-f]+) \"Tavirel\":"));
    for (const QString& entry : run("xwininfo", { "-root", "-tree" }).split('\n')) {
        const auto match = line.match(entry);
        if (match.hasMatch())
            ids << match.captured(1);
    }
    for (const QString& id : ids) {
        const QString info = run("xwininfo", { "-id", id });
        auto number = [&](const char* label) {
            const auto match = QRegularExpression(QStringLiteral("%1:\\s+(-?\\d+)").arg(QLatin1String(label))).match(info);
            return match.hasMatch() ? match.captured(1).toInt() : -1;
        };
        if (info.contains("Map State: IsViewable"))
            frames.emplace_back(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"), number("Height"));
    }
    return frames;
}

std::optional<QRect> windowOfSize(const QSize& size)
{
    for (const QRect& frame : visibleTavirelWindows())
        if (frame.size() == size)
            return frame;
    return std::nullopt;
}

std::optional<QRect> trayIcon()
{
    for (const QRect& frame : visibleTavirelWindows())
        if (frame.width() > 0 && frame.width() <= 64 && frame.height() <= 64)
            return frame;
    return std::nullopt;
}

void clickAt(const QPoint& point)
{
    run("xdotool", { "mousemove", QString::number(point.x()), QString::number(point.y()), "click", "1" });
}

const QSize popupSize(460, 716);

} // namespace

// The real program on the test display, whose tray is trayer's (XEmbed).
TEST(ProgramTray, TheIconAppearsAndAClickOpensAndClosesThePopup)
{
    ProgramRun program;
    program.useDisplay();
    program.completeTour();
    QProcess& tavirel = program.start();
    ASSERT_TRUE(program.waitForError(tavirel, "Created visible system tray status item")) << program.errors(tavirel).toStdString();

    std::optional<QRect> icon;
    ASSERT_TRUE(pollUntil([&] { return (icon = trayIcon()).has_value(); }, 20)) << "the icon shows in the tray";
    EXPECT_FALSE(windowOfSize(popupSize));

    clickAt(icon->center());
    std::optional<QRect> popup;
    ASSERT_TRUE(pollUntil([&] { return (popup = windowOfSize(popupSize)).has_value(); }, 10)) << "a click opens it";
    EXPECT_GT(popup->top(), icon->bottom()) << "under the icon";

    clickAt(icon->center());
    EXPECT_TRUE(pollUntil([] { return !windowOfSize(popupSize); }, 10)) << "a second click closes it";

    clickAt(icon->center());
    ASSERT_TRUE(pollUntil([] { return windowOfSize(popupSize).has_value(); }, 10));
    clickAt(QPoint(100, 700));
    EXPECT_TRUE(pollUntil([] { return !windowOfSize(popupSize); }, 10)) << "a click elsewhere closes it";

    ProgramRun::signal(tavirel, SIGTERM);
    ASSERT_TRUE(tavirel.waitForFinished(20000));
    EXPECT_EQ(tavirel.exitCode(), 0);
}
