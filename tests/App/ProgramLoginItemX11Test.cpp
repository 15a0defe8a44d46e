// "Launch at login" in the real program, turned by keys in the popup's Settings: the autostart entry is
// what the switch shows at every start, a start after one that saved nothing included.

#include "support/ProgramRun.h"
#include "support/ProgramWindows.h"
#include "support/Xdotool.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tavirel::test;

namespace {

// Opens the popup from the tray and turns "Launch at login" by keys: Shift+Tab twice rings the footer's
// Settings (before the More menu), Space opens the page with its Back ringed, and five Tabs pass the
// appearance and overlay controls to the switch, which Space turns.
void turnTheSwitchByKeys()
{
    const std::optional<QRect> icon = settledTrayIcon();
    ASSERT_TRUE(icon) << "no tray icon";
    clickAt(icon->center());
    ASSERT_TRUE(pollUntil([] { return windowOfSize(popupSize).has_value(); }, 10)) << "the popup did not open";
    EXPECT_TRUE(xdotool({ "key", "--delay", "300", "shift+Tab", "shift+Tab", "space" }));
    EXPECT_TRUE(xdotool({ "key", "--delay", "200", "Tab", "Tab", "Tab", "Tab", "Tab", "space" }));
}

void end(ProgramRun& run, QProcess& program)
{
    ProgramRun::signal(program, SIGTERM);
    ASSERT_TRUE(program.waitForFinished(20000)) << run.errors(program).toStdString();
    EXPECT_EQ(program.exitCode(), 0) << run.errors(program).toStdString();
}

} // namespace

// A start whose settings folder every user may write saves nothing, but the autostart entry is not in
// that folder: the switch writes it, and the next start, the folder mended, shows the switch on with
// nothing said to have failed, so the same keys turn it off and remove the entry.
TEST(ProgramLoginItem, TheSwitchShowsTheEntryAtTheStartAfterOneThatSavedNothing)
{
    ProgramRun run;
    run.useDisplay();
    run.environment().insert("QT_QPA_PLATFORM", "xcb");
    run.completeTour(); // read only by the second start: the first does not use the folder
    const QString folder = QFileInfo(run.settingsPath()).path();
    const QString entry = run.homePath() + "/config/autostart/com.kestrune.tavirel.desktop";
    const QByteArray settingsBefore = run.settings();
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);

    QProcess& first = run.start();
    ASSERT_TRUE(run.waitForError(first, "so nothing is saved while it runs")) << run.errors(first).toStdString();
    ASSERT_TRUE(run.waitForError(first, "Created visible system tray status item")) << run.errors(first).toStdString();
    turnTheSwitchByKeys();
    EXPECT_TRUE(pollUntil([&] { return QFileInfo(entry).isFile(); }, 10)) << "the switch wrote the entry";
    end(run, first);
    EXPECT_EQ(run.settings().toStdString(), settingsBefore.toStdString()) << "nothing saved";
    EXPECT_FALSE(run.errors(first).contains("could not be updated")) << run.errors(first).toStdString();

    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
    QProcess& second = run.start();
    ASSERT_TRUE(run.waitForError(second, "Created visible system tray status item")) << run.errors(second).toStdString();
    EXPECT_FALSE(run.errors(second).contains("nothing is saved")) << run.errors(second).toStdString();
    EXPECT_TRUE(QFileInfo(entry).isFile()) << "a start leaves the entry alone";
    turnTheSwitchByKeys();
    EXPECT_TRUE(pollUntil([&] { return !QFileInfo::exists(entry); }, 10)) << "the switch showed off while the entry was there";
    end(run, second);
    EXPECT_FALSE(run.errors(second).contains("could not be updated")) << run.errors(second).toStdString();
    const QJsonObject saved = QJsonDocument::fromJson(run.settings()).object();
    EXPECT_EQ(saved.value("launchAtLogin").toObject().value("bool"), QJsonValue(false)) << run.settings().toStdString();
}
