// "Launch at login" in the real program, turned by keys in the popup's Settings: the autostart entry is
// what the switch shows at every start, a start after one that saved nothing included; where it cannot be
// read, or would start nothing, that is said.

#include "support/OtherUser.h"
#include "support/ProgramRun.h"
#include "support/ProgramWindows.h"
#include "support/Xdotool.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tavirel::test;

namespace {

// Whether the X input focus is in the popup: keys pressed before it gets there go elsewhere.
bool popupHoldsTheFocus()
{
    return commandOutput("xdotool", { "getwindowfocus", "getwindowgeometry" })
        .contains(QStringLiteral("Geometry: %1x%2").arg(popupSize.width()).arg(popupSize.height()));
}

// Opens the popup from the tray and turns "Launch at login" by keys, each pressed once what it presses on
// is there: with the popup holding the focus, Shift+Tab twice rings the footer's Settings (before the
// More menu) and Space opens the page; once the page rests (a control still moving in is one Space does
// not press), with its Back ringed, five Tabs pass the appearance and overlay controls to the switch,
// which Space turns.
void turnTheSwitchByKeys(ProgramRun& run, QProcess& program)
{
    const std::optional<QRect> icon = settledTrayIcon();
    ASSERT_TRUE(icon) << "no tray icon";
    clickAt(icon->center());
    ASSERT_TRUE(pollUntil([] { return windowOfSize(popupSize).has_value(); }, 10)) << "the popup did not open";
    ASSERT_TRUE(pollUntil(popupHoldsTheFocus, 10)) << "the popup did not take the focus";
    const qsizetype restsBefore = run.errors(program).count("Popover page settings at rest");
    EXPECT_TRUE(xdotool({ "key", "shift+Tab", "shift+Tab", "space" }));
    ASSERT_TRUE(pollUntil([&] { return run.errors(program).count("Popover page settings at rest") > restsBefore; }, 20))
        << "the settings page did not open: " << run.errors(program).toStdString();
    EXPECT_TRUE(xdotool({ "key", "Tab", "Tab", "Tab", "Tab", "Tab", "space" }));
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
    run.environment().insert("QT_LOGGING_RULES", "com.kestrune.tavirel.Popover.debug=true");
    run.completeTour(); // read only by the second start: the first does not use the folder
    const QString folder = QFileInfo(run.settingsPath()).path();
    const QString entry = run.homePath() + "/config/autostart/com.kestrune.tavirel.desktop";
    const QByteArray settingsBefore = run.settings();
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);

    QProcess& first = run.start();
    ASSERT_TRUE(run.waitForError(first, "so nothing is saved while it runs")) << run.errors(first).toStdString();
    ASSERT_TRUE(run.waitForError(first, "Created visible system tray status item")) << run.errors(first).toStdString();
    turnTheSwitchByKeys(run, first);
    EXPECT_TRUE(pollUntil([&] { return QFileInfo(entry).isFile(); }, 10)) << "the switch wrote the entry";
    end(run, first);
    EXPECT_EQ(run.settings().toStdString(), settingsBefore.toStdString()) << "nothing saved";
    EXPECT_FALSE(run.errors(first).contains("could not be updated")) << run.errors(first).toStdString();

    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
    QProcess& second = run.start();
    ASSERT_TRUE(run.waitForError(second, "Created visible system tray status item")) << run.errors(second).toStdString();
    EXPECT_FALSE(run.errors(second).contains("nothing is saved")) << run.errors(second).toStdString();
    EXPECT_TRUE(QFileInfo(entry).isFile()) << "a start leaves the entry alone";
    turnTheSwitchByKeys(run, second);
    EXPECT_TRUE(pollUntil([&] { return !QFileInfo::exists(entry); }, 10)) << "the switch showed off while the entry was there";
    end(run, second);
    EXPECT_FALSE(run.errors(second).contains("could not be updated")) << run.errors(second).toStdString();
    const QJsonObject saved = QJsonDocument::fromJson(run.settings()).object();
    EXPECT_EQ(saved.value("launchAtLogin").toObject().value("bool"), QJsonValue(false)) << run.settings().toStdString();
}

// Launch at login stored as on, and the autostart folder another person's: Tavirel writes and reads no
// entry there, so the switch says at start that it cannot tell, and a turn off there says the same,
// never that an entry that is not there "could not be removed". Once the folder is fine, the switch turns
// off; turned on, from a program whose path is not UTF-8, the entry is refused and said, not written
// naming no program (the desktop would start nothing at login).
TEST(ProgramLoginItem, AnEntryThatCannotBeReadOrWouldStartNothingIsSaidAndNotWritten)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another person's folder needs root to make";
    ProgramRun run;
    run.useDisplay();
    run.environment().insert("QT_QPA_PLATFORM", "xcb");
    run.environment().insert("QT_LOGGING_RULES", "com.kestrune.tavirel.Popover.debug=true");
    run.completeTour();
    {
        QFile settings(run.settingsPath());
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(R"({"hasCompletedOnboarding": {"bool": true}, "launchAtLogin": {"bool": true}})");
    }
    const QString autostart = run.homePath() + "/config/autostart";
    const QString entry = autostart + "/com.kestrune.tavirel.desktop";
    ASSERT_TRUE(QDir().mkpath(autostart));
    ASSERT_EQ(::chown(QFile::encodeName(autostart).constData(), tavirel::test::otherPerson, tavirel::test::otherPerson), 0);
    // The program copied into a folder named in a byte that is not UTF-8, started through bash, which
    // takes the name back from its escape.
    const QByteArray folder = QFile::encodeName(run.homePath()) + "/bin\xe9";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    ASSERT_EQ(QProcess::execute("cp", { QStringLiteral(TAVIREL_PROGRAM), run.homePath() + "/copy" }), 0);
    ASSERT_EQ(::rename(QFile::encodeName(run.homePath() + "/copy").constData(), (folder + "/tavirel").constData()), 0);
    run.runThrough({ "/bin/bash", "-c", R"sh(exec "$(printf '%b' "$1")")sh", "bash" });
    run.useProgram(run.homePath() + "/bin\\xe9/tavirel");

    QProcess& program = run.start();
    ASSERT_TRUE(run.waitForError(program, "Created visible system tray status item")) << run.errors(program).toStdString();
    const QString unread = QStringLiteral("The login item %1 cannot be read: its folder %2 belongs to user ID 60002, not to you. To mend it, move "
                                          "it aside and make a folder of your own in its place:\nmv %2 %2.old && mkdir %2\n")
                               .arg(entry, autostart);
    EXPECT_TRUE(run.errors(program).contains("Tavirel cannot tell whether it starts at login: " + unread + "then turn the switch off and on again."))
        << run.errors(program).toStdString();

    turnTheSwitchByKeys(run, program);
    ASSERT_TRUE(run.waitForError(program, "Tavirel launch-at-login update failed: " + unread + "then turn the switch off again."))
        << run.errors(program).toStdString();
    EXPECT_FALSE(run.errors(program).contains("could not be removed")) << run.errors(program).toStdString();

    // Mended: a folder the person may use (root's, for root). The switch, still ringed, turns off.
    ASSERT_EQ(::chown(QFile::encodeName(autostart).constData(), 0, 0), 0);
    EXPECT_TRUE(xdotool({ "key", "space" }));
    ASSERT_TRUE(pollUntil([&] { return QJsonDocument::fromJson(run.settings()).object().value("launchAtLogin").toObject().value("bool") == QJsonValue(false); }, 10))
        << run.settings().toStdString() << run.errors(program).toStdString();
    EXPECT_TRUE(xdotool({ "key", "space" }));
    ASSERT_TRUE(run.waitForError(program, QStringLiteral("Tavirel launch-at-login update failed: The login item %1 could not be written: the "
                                                         "program's path %2/bin$'\\xe9'/tavirel holds bytes that are not UTF-8, which a desktop entry "
                                                         "cannot name.")
                                              .arg(entry, run.homePath())))
        << run.errors(program).toStdString();
    EXPECT_FALSE(QFileInfo::exists(entry)) << "no entry that starts nothing";
    end(run, program);
}
