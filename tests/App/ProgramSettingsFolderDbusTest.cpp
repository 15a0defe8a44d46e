#include "support/FakeNotificationServer.h"
#include "support/FolderLockHolder.h"
#include "support/ProgramRun.h"
#include "support/TestBusConnections.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using tavirel::test::FakeNotificationServer;
using tavirel::test::FolderLockHolder;
using tavirel::test::isLockedByAnyone;
using tavirel::test::pollUntil;
using tavirel::test::ProgramRun;
using tavirel::test::TestBusConnections;

namespace {

constexpr const char* started = "system tray status item";

// The next start sees the test bus as its session bus, or no session bus at all.
void onSessionBus(ProgramRun& run, bool testBus)
{
    run.environment().insert("QT_QPA_PLATFORM", "offscreen");
    run.environment().insert("QT_LOGGING_RULES", "com.kestrune.tavirel.StatusItem.debug=true");
    run.environment().insert("DBUS_SESSION_BUS_ADDRESS",
        testBus ? qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS") : QStringLiteral("unix:path=/nonexistent/session_bus"));
}

// Waits for the process to end while this test keeps answering on the bus (a notification server here
// must reply for the program to go on).
bool endsWithin(QProcess& process, double seconds)
{
    return pollUntil([&] { return process.state() == QProcess::NotRunning; }, seconds);
}

} // namespace

// Two programs on one settings folder would each save over the other's changes. Where the second start
// cannot hand over to the first (no session bus, or each on a bus of its own, as under two logins), it
// says so on the console and, where a notification service answers, on the desktop, and ends; the first
// keeps running and its file is untouched.
TEST(ProgramSettingsFolder, ASecondStartThatCannotReachTheFirstSaysSoAndEnds)
{
    TestBusConnections bus;
    FakeNotificationServer notifications;
    ASSERT_TRUE(notifications.serveOn(bus.connection("notifications")));
    const struct {
        const char* what;
        bool firstOnBus;
        bool secondOnBus;
    } cases[] = {
        { "no session bus", false, false },
        { "the first on a bus, the second on none", true, false },
        { "the first on no bus, the second on one with a notification service", false, true },
    };
    // Each row runs to its end even when one fails: an ASSERT ends only its own row.
    const auto check = [&](const auto& c) {
        notifications.summaries.clear();
        notifications.bodies.clear();
        ProgramRun run;
        run.completeTour();
        const QByteArray settings = run.settings();
        onSessionBus(run, c.firstOnBus);
        QProcess& first = run.start();
        ASSERT_TRUE(run.waitForError(first, started)) << run.errors(first).toStdString();

        onSessionBus(run, c.secondOnBus);
        QProcess& second = run.start();
        ASSERT_TRUE(endsWithin(second, 20)) << run.errors(second).toStdString();
        EXPECT_EQ(second.exitCode(), 1);
        const QString folder = QFileInfo(run.settingsPath()).path();
        const QString said = QStringLiteral("Tavirel (process %1) is already running with the settings in %2, and this "
                                            "start cannot reach it to open its popup.")
                                 .arg(first.processId())
                                 .arg(folder);
        EXPECT_TRUE(run.errors(second).contains(said)) << run.errors(second).toStdString();
        EXPECT_FALSE(run.errors(second).contains(started)) << "the second start built nothing";
        if (c.secondOnBus) {
            EXPECT_TRUE(notifications.summaries.contains("Tavirel is already running")) << notifications.summaries.join(", ").toStdString();
            EXPECT_TRUE(notifications.bodies.filter(said).size() == 1);
        }

        EXPECT_EQ(first.state(), QProcess::Running);
        EXPECT_EQ(run.settings(), settings) << "the first program's file is as it was";
        ProgramRun::signal(first, SIGTERM);
        ASSERT_TRUE(endsWithin(first, 20));
        EXPECT_EQ(first.exitCode(), 0);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        check(c);
    }
}

// The kernel lets go of the lock when its holder dies: a killed program blocks nothing.
TEST(ProgramSettingsFolder, ALockLeftByAKilledProgramDoesNotBlockTheNextStart)
{
    ProgramRun run;
    run.completeTour();
    onSessionBus(run, false);
    QProcess& killed = run.start();
    ASSERT_TRUE(run.waitForError(killed, started));
    ProgramRun::signal(killed, SIGKILL);
    ASSERT_TRUE(killed.waitForFinished(20000));

    QProcess& next = run.start();
    EXPECT_TRUE(run.waitForError(next, started)) << run.errors(next).toStdString();
    EXPECT_EQ(next.state(), QProcess::Running);
}

// A named pipe at the settings path once held the start in open() before the tray appeared. Now the
// program starts on defaults and says on the desktop, over the tour that opens, which file was kept
// aside, where and why.
TEST(ProgramSettingsFolder, ANamedPipeAtTheSettingsPathIsKeptAsideAndSaidOnTheDesktop)
{
    TestBusConnections bus;
    FakeNotificationServer notifications;
    ASSERT_TRUE(notifications.serveOn(bus.connection("notifications")));
    ProgramRun run;
    const QString path = run.settingsPath();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    onSessionBus(run, true);
    QProcess& program = run.start();
    ASSERT_TRUE(run.waitForError(program, started, 20)) << run.errors(program).toStdString();

    ASSERT_TRUE(pollUntil([&] { return notifications.summaries.contains("Settings Reset"); }, 20))
        << notifications.summaries.join(", ").toStdString();
    const QString body = notifications.bodies[int(notifications.summaries.indexOf("Settings Reset"))];
    const QStringList aside = QDir(QFileInfo(path).path()).entryList({ "com.kestrune.tavirel.json.corrupt-*" }, QDir::System);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(body, QStringLiteral("Tavirel could not use its settings file %1 (it is a named pipe, not a regular file), so "
                                   "it started with the default settings and statistics. The named pipe was kept as %2.")
                        .arg(path, QFileInfo(path).path() + "/" + aside[0]));
    EXPECT_EQ(program.state(), QProcess::Running);
}

namespace {

// Runs the program as root without the capabilities that let root write anywhere, so that a folder's
// mode counts as it does for a person.
const QStringList withoutCapabilities { "setpriv", "--inh-caps=-all", "--bounding-set=-all", "--" };

bool runsAsRoot() { return ::geteuid() == 0; }

} // namespace

// Nothing that stands in the settings folder can let a second writer in: a lock file of an earlier
// build that is a link, or one that cannot be written and names a process long gone. The second start
// is refused and names the program that runs, never the stale process id.
TEST(ProgramSettingsFolder, NothingInTheFolderLetsASecondStartIn)
{
    const struct {
        const char* what;
        std::function<void(const QString& lock)> make;
        bool withoutCapabilities;
    } cases[] = {
        { "a lock file that is a link to nowhere", [](const QString& lock) { ASSERT_TRUE(QFile::link("/nonexistent/lock", lock)); },
          false },
        { "a lock file that is a link to a file", [](const QString& lock) {
              ASSERT_TRUE(QFile::link(QFileInfo(lock).path() + "/elsewhere", lock));
              QFile other(QFileInfo(lock).path() + "/elsewhere");
              ASSERT_TRUE(other.open(QIODevice::WriteOnly));
          },
          false },
        { "a read-only lock file naming a process long gone", [](const QString& lock) {
              QFile file(lock);
              ASSERT_TRUE(file.open(QIODevice::WriteOnly));
              file.write("4194300\n");
              file.close();
              ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
          },
          true },
    };
    const auto check = [&](const auto& c) {
        ProgramRun run;
        run.completeTour();
        const QString folder = QFileInfo(run.settingsPath()).path();
        c.make(folder + "/tavirel.lock");
        if (c.withoutCapabilities)
            run.runThrough(withoutCapabilities);
        onSessionBus(run, false);
        QProcess& first = run.start();
        ASSERT_TRUE(run.waitForError(first, started)) << run.errors(first).toStdString();

        QProcess& second = run.start();
        EXPECT_TRUE(endsWithin(second, 20)) << run.errors(second).toStdString();
        EXPECT_EQ(second.exitCode(), 1);
        EXPECT_TRUE(run.errors(second).contains(QStringLiteral("Tavirel (process %1) is already running with the settings in %2")
                                                    .arg(first.processId())
                                                    .arg(folder)))
            << run.errors(second).toStdString();
        EXPECT_FALSE(run.errors(second).contains("4194300"));
        EXPECT_FALSE(run.errors(second).contains(started)) << "the second start built nothing";
        EXPECT_EQ(first.state(), QProcess::Running);
    };
    for (const auto& c : cases) {
        if (c.withoutCapabilities && !runsAsRoot())
            continue; // the case needs a lock file this user cannot write, which only root can hand over
        SCOPED_TRACE(c.what);
        check(c);
    }
}

// The settings folder removed while the program runs: the program makes it again and holds it at
// once, so a start in the meantime is refused instead of writing the same file beside it.
TEST(ProgramSettingsFolder, AFolderRemovedUnderTheProgramIsTakenBackAtOnce)
{
    ProgramRun run;
    run.completeTour();
    onSessionBus(run, false);
    QProcess& first = run.start();
    ASSERT_TRUE(run.waitForError(first, started)) << run.errors(first).toStdString();
    const QString folder = QFileInfo(run.settingsPath()).path();
    ASSERT_TRUE(QDir(folder).removeRecursively());

    ASSERT_TRUE(pollUntil([&] { return QFileInfo(folder).isDir(); }, 10)) << "the folder is made again";
    QProcess& second = run.start();
    ASSERT_TRUE(endsWithin(second, 20)) << run.errors(second).toStdString();
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(run.errors(second).contains(QStringLiteral("Tavirel (process %1) is already running").arg(first.processId())))
        << run.errors(second).toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
}

// Where the folder can be neither made nor written, two programs cannot undo each other's changes:
// the program runs and says why it holds no lock, with the reason that stops it, and nothing is made
// or saved that run, even once the folder could be. Where the folder
// could be written but not locked, the start ends and says why, on the console and on the desktop.
TEST(ProgramSettingsFolder, WithoutALockItRunsOnlyWhereNothingCanBeSaved)
{
    if (!runsAsRoot())
        GTEST_SKIP() << "needs folders that only root can make unreadable for itself";
    TestBusConnections bus;
    FakeNotificationServer notifications;
    ASSERT_TRUE(notifications.serveOn(bus.connection("notifications")));
    const struct {
        const char* what;
        QFile::Permissions configMode; // of $XDG_CONFIG_HOME; the settings folder is not made yet
        bool makeSettingsFolder;       // made with no read permission: writable but not lockable
        bool runs;
        const char* said;
    } cases[] = {
        { "a configuration folder that cannot be written", QFile::ReadOwner | QFile::ExeOwner, false, true,
          "Tavirel could not lock its settings folder %1 (it cannot be created: Permission denied). Nothing can be "
          "saved there, so it runs without noticing a second start from another session." },
        { "a settings folder that can be written but not read", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner, true,
          false,
          "Tavirel cannot lock its settings folder %1 (Permission denied), so it cannot make sure that no other "
          "Tavirel writes the same settings file. This start ends, so that two of them do not undo each other's "
          "changes." },
    };
    const auto check = [&](const auto& c) {
        notifications.summaries.clear();
        notifications.bodies.clear();
        ProgramRun run;
        const QString config = QFileInfo(QFileInfo(run.settingsPath()).path()).path();
        const QString folder = QFileInfo(run.settingsPath()).path();
        ASSERT_TRUE(QDir().mkpath(config));
        if (c.makeSettingsFolder) {
            ASSERT_TRUE(QDir().mkpath(folder));
            ASSERT_TRUE(QFile::setPermissions(folder, QFile::WriteOwner | QFile::ExeOwner));
        }
        ASSERT_TRUE(QFile::setPermissions(config, c.configMode));
        // Modes given back however the row ends, so that the next row and the clean-up find them.
        const auto restore = qScopeGuard([&] {
            QFile::setPermissions(config, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        run.runThrough(withoutCapabilities);
        onSessionBus(run, true);
        QProcess& program = run.start();
        const QString said = QString::fromUtf8(c.said).arg(folder);
        if (c.runs) {
            EXPECT_TRUE(run.waitForError(program, started)) << run.errors(program).toStdString();
            EXPECT_TRUE(run.errors(program).contains(said)) << run.errors(program).toStdString();
            EXPECT_EQ(program.state(), QProcess::Running);
            // Said so, it holds for the run: the folder that can be written by now is not made, and the
            // statistics saved on the way out go nowhere, since no lock was taken for them.
            ASSERT_TRUE(QFile::setPermissions(config, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            ProgramRun::signal(program, SIGTERM);
            ASSERT_TRUE(endsWithin(program, 20)) << run.errors(program).toStdString();
            EXPECT_EQ(program.exitCode(), 0);
            EXPECT_FALSE(QFileInfo::exists(folder)) << run.errors(program).toStdString();
        } else {
            ASSERT_TRUE(endsWithin(program, 20)) << run.errors(program).toStdString();
            EXPECT_EQ(program.exitCode(), 1);
            EXPECT_TRUE(run.errors(program).contains(said)) << run.errors(program).toStdString();
            EXPECT_TRUE(notifications.summaries.contains("Tavirel Cannot Start")) << notifications.summaries.join(", ").toStdString();
            EXPECT_EQ(notifications.bodies.filter(said).size(), 1);
        }
        ProgramRun::signal(program, SIGKILL);
        program.waitForFinished(5000);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        check(c);
    }
}

// A settings file that can be neither read nor moved aside (its folder cannot be written) is told on
// the desktop at start as a kept-aside one is, not only by the popup's "Not Saved" card.
TEST(ProgramSettingsFolder, AnUnreadableFileThatCannotBeMovedIsSaidOnTheDesktop)
{
    if (!runsAsRoot())
        GTEST_SKIP() << "needs a folder that only root can make read-only for itself";
    TestBusConnections bus;
    FakeNotificationServer notifications;
    ASSERT_TRUE(notifications.serveOn(bus.connection("notifications")));
    ProgramRun run;
    const QString path = run.settingsPath();
    const QString folder = QFileInfo(path).path();
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\"isEnabled\": {\"bool\": tru");
    }
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    run.runThrough(withoutCapabilities);
    onSessionBus(run, true);
    QProcess& program = run.start();
    ASSERT_TRUE(run.waitForError(program, started, 20)) << run.errors(program).toStdString();
    ASSERT_TRUE(pollUntil([&] { return notifications.summaries.contains("Settings Reset"); }, 20))
        << notifications.summaries.join(", ").toStdString();
    const QString body = notifications.bodies[int(notifications.summaries.indexOf("Settings Reset"))];
    EXPECT_TRUE(body.startsWith(QStringLiteral("Tavirel could not use its settings file %1 (not valid JSON").arg(path)))
        << body.toStdString();
    EXPECT_TRUE(body.endsWith("The file could not be moved aside (Permission denied), so it is left as it is, and nothing "
                              "is saved until Tavirel quits."))
        << body.toStdString();
    ProgramRun::signal(program, SIGKILL);
    program.waitForFinished(5000);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

namespace {

mode_t permissionsOf(const QString& path)
{
    struct stat info { };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Makes the settings file a link to `target`.
void linkSettings(ProgramRun& run, const QString& target)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(run.settingsPath()).path()));
    ASSERT_TRUE(QFile::link(target, run.settingsPath()));
}

} // namespace

// What the program makes for its settings only its owner can open: the folders 0700, the file 0600
// (other users could otherwise read the settings, or open the folder and hold its lock). What exists
// keeps the mode it was given.
TEST(ProgramSettingsFolder, WhatTheProgramMakesOnlyItsOwnerCanOpen)
{
    const mode_t mask = ::umask(022); // the usual mask, which leaves made files readable by all
    const auto maskBack = qScopeGuard([mask] { ::umask(mask); });
    const struct {
        const char* what;
        bool existing;
        mode_t config, folder, file; // expected after a run
    } cases[] = {
        { "a first start", false, 0700, 0700, 0600 },
        { "folders and file that exist", true, 0755, 0755, 0644 },
    };
    const auto check = [&](const auto& c) {
        ProgramRun run;
        const QString folder = QFileInfo(run.settingsPath()).path();
        const QString config = QFileInfo(folder).path();
        if (c.existing) {
            run.completeTour();
            ASSERT_EQ(::chmod(QFile::encodeName(config).constData(), 0755), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(run.settingsPath()).constData(), 0644), 0);
        }
        onSessionBus(run, false);
        QProcess& program = run.start();
        ASSERT_TRUE(run.waitForError(program, started, 20)) << run.errors(program).toStdString();
        ProgramRun::signal(program, SIGTERM); // saves the statistics on the way out
        ASSERT_TRUE(endsWithin(program, 20));
        ASSERT_TRUE(QFileInfo::exists(run.settingsPath())) << run.errors(program).toStdString();
        EXPECT_EQ(permissionsOf(config), c.config);
        EXPECT_EQ(permissionsOf(folder), c.folder);
        EXPECT_EQ(permissionsOf(run.settingsPath()), c.file);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        check(c);
    }
}

// A start kept out by a process that is not Tavirel says who holds the lock, as far as the system
// tells, not that Tavirel runs: another user's process (a settings folder made by an earlier build is
// open to all), another program of the user's, named by the file it runs, or a process that has ended
// since it took the lock, which one it started keeps.
TEST(ProgramSettingsFolder, AHolderThatIsNotTavirelIsSaidToBeWhatItIs)
{
    TestBusConnections bus;
    FakeNotificationServer notifications;
    ASSERT_TRUE(notifications.serveOn(bus.connection("notifications")));
    const QString flock = QFileInfo(QStandardPaths::findExecutable("flock")).canonicalFilePath();
    ASSERT_FALSE(flock.isEmpty()) << "flock(1) is needed";
    const struct {
        const char* what;
        bool anotherUser;
        QStringList command; // {folder}: the settings folder; empty: flock(1) through `through`
        QStringList through;
        const char* said; // {pid}: the holder's process; {folder}
    } cases[] = {
        { "another user's process", true, { }, { "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups" },
          "Another user's process (process {pid}) holds the lock on its settings folder {folder}, so Tavirel cannot make "
          "sure that no other Tavirel writes the same settings file. This start ends, so that two of them do not undo "
          "each other's changes; a folder that other users cannot open (chmod 700) keeps them out." },
        { "another program of the user's", false, { }, { },
          "Another program (process {pid}, {flock}) holds the lock on its settings folder {folder}, so Tavirel cannot "
          "make sure that no other Tavirel writes the same settings file. This start ends, so that two of them do not "
          "undo each other's changes; Tavirel can start once the process that holds it ends." },
        { "a process that took the lock and has ended", false,
          { "sh", "-c", "exec 9<\"$1\" && flock 9 && exec sleep 600", "sh", "{folder}" }, { },
          "Another process (the lock was taken by process {pid}, which has ended since) holds the lock on its settings "
          "folder {folder}, so Tavirel cannot make sure that no other Tavirel writes the same settings file." },
    };
    const auto check = [&](const auto& c) {
        notifications.summaries.clear();
        notifications.bodies.clear();
        ProgramRun run;
        run.completeTour();
        const QString folder = QFileInfo(run.settingsPath()).path();
        if (c.anotherUser) {
            for (const QString& open : { run.homePath(), QFileInfo(folder).path(), folder })
                ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0755), 0);
        }
        QStringList command = c.command;
        command.replaceInStrings("{folder}", folder);
        std::optional<FolderLockHolder> holder;
        if (command.isEmpty())
            holder.emplace(c.through, folder);
        else
            holder.emplace(command);
        ASSERT_TRUE(holder->started());
        ASSERT_TRUE(pollUntil([&] { return isLockedByAnyone(folder); }, 10)) << "the holder holds the folder";

        onSessionBus(run, true);
        QProcess& program = run.start();
        ASSERT_TRUE(endsWithin(program, 20)) << run.errors(program).toStdString();
        EXPECT_EQ(program.exitCode(), 1);
        const QString errors = run.errors(program);
        // The process that took the lock: the holder itself, or, where it has ended, whichever the kernel
        // names (none, in a container's own process namespace).
        QString pid = QString::number(holder->processId());
        QString said = QString::fromUtf8(c.said);
        if (!c.command.isEmpty()) {
            const QRegularExpressionMatch taken = QRegularExpression("taken by process (\\d+)").match(errors);
            if (taken.hasMatch()) {
                pid = taken.captured(1);
                EXPECT_NE(pid, QString::number(holder->processId())) << "not the process that keeps it";
            } else {
                said = "Another process holds the lock on its settings folder {folder}";
            }
        }
        said.replace("{pid}", pid).replace("{folder}", folder).replace("{flock}", flock);
        EXPECT_TRUE(errors.contains(said)) << errors.toStdString();
        EXPECT_FALSE(errors.contains("Tavirel (process")) << errors.toStdString();
        EXPECT_TRUE(notifications.summaries.contains("Tavirel Cannot Start")) << notifications.summaries.join(", ").toStdString();
        EXPECT_EQ(notifications.bodies.filter(said).size(), 1);

        holder->end();
        // The kill reaches flock's child (sleep, which shares the lock) too, but it closes its files a
        // moment after flock itself has been waited for.
        EXPECT_TRUE(pollUntil([&] { return !isLockedByAnyone(folder); }, 5))
            << "nothing the holder started keeps the folder once it has ended";
    };
    for (const auto& c : cases) {
        if (c.anotherUser && !runsAsRoot())
            continue; // a process of another user needs root to start it
        SCOPED_TRACE(c.what);
        check(c);
    }
}

// Two settings folders whose files link to one file (settings kept with the user's dotfiles): the
// second start would write the same file, and is refused as for a held folder, naming the folder the
// file is in. So is a second start from a settings folder that cannot be locked (it cannot be read),
// whose link leads to a folder that can: the first runs and does not say that nothing can be saved.
TEST(ProgramSettingsFolder, TwoStartsThatWouldWriteOneLinkedFileDoNotBothRun)
{
    QTemporaryDir dotfiles;
    const QString shared = dotfiles.filePath("tavirel.json");
    {
        QFile file(shared);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"hasCompletedOnboarding": {"bool": true}})");
    }
    const QString sharedFolder = QFileInfo(dotfiles.path()).canonicalFilePath();
    const struct {
        const char* what;
        bool unreadableFolders; // each settings folder may be searched, but neither read nor written
    } cases[] = {
        { "two settings folders", false },
        { "settings folders that cannot be locked", true },
    };
    const auto check = [&](const auto& c) {
        ProgramRun one;
        ProgramRun other;
        QStringList folders;
        for (ProgramRun* run : { &one, &other }) {
            linkSettings(*run, shared);
            folders << QFileInfo(run->settingsPath()).path();
            if (c.unreadableFolders) {
                ASSERT_EQ(::chmod(QFile::encodeName(folders.back()).constData(), 0100), 0);
                run->runThrough(withoutCapabilities);
            }
            onSessionBus(*run, false);
        }
        const auto restore = qScopeGuard([&] {
            for (const QString& folder : folders)
                ::chmod(QFile::encodeName(folder).constData(), 0700);
        });
        QProcess& first = one.start();
        ASSERT_TRUE(one.waitForError(first, started)) << one.errors(first).toStdString();
        EXPECT_FALSE(one.errors(first).contains("Nothing can be saved")) << one.errors(first).toStdString();

        QProcess& second = other.start();
        ASSERT_TRUE(endsWithin(second, 20)) << other.errors(second).toStdString();
        EXPECT_EQ(second.exitCode(), 1);
        const QString said = QStringLiteral("Tavirel (process %1) is already using the folder %2, where the settings file %3 "
                                            "leads, and this start cannot reach it to open its popup.")
                                 .arg(first.processId())
                                 .arg(sharedFolder, other.settingsPath());
        EXPECT_TRUE(other.errors(second).contains(said)) << other.errors(second).toStdString();
        EXPECT_EQ(first.state(), QProcess::Running);
    };
    for (const auto& c : cases) {
        if (c.unreadableFolders && !runsAsRoot())
            continue; // a folder this user cannot read needs root to hand its capabilities over
        SCOPED_TRACE(c.what);
        check(c);
    }
}

// The settings folder swapped, in one step, for one that another program holds: the program's writes
// stop there (here the statistics saved on the way out), said with the reason, and nothing reaches the
// other program's folder.
TEST(ProgramSettingsFolder, NoWriteReachesAFolderAnotherProgramTookOver)
{
    ProgramRun run;
    run.completeTour();
    onSessionBus(run, false);
    QProcess& program = run.start();
    ASSERT_TRUE(run.waitForError(program, started)) << run.errors(program).toStdString();

    const QString folder = QFileInfo(run.settingsPath()).path();
    const QString taken = folder + ".taken";
    ASSERT_TRUE(QDir().mkpath(taken));
    const int lock = ::open(QFile::encodeName(taken).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(lock, 0);
    const auto unlock = qScopeGuard([lock] { ::close(lock); });
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    ASSERT_EQ(::renameat2(AT_FDCWD, QFile::encodeName(taken).constData(), AT_FDCWD, QFile::encodeName(folder).constData(),
                  RENAME_EXCHANGE),
        0)
        << std::strerror(errno);

    ProgramRun::signal(program, SIGTERM);
    ASSERT_TRUE(endsWithin(program, 20));
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System), QStringList())
        << "nothing written into the folder another program holds";
    // This test, which holds it, is no Tavirel.
    EXPECT_TRUE(run.errors(program).contains(QStringLiteral("another program (process %1, %2) now uses it")
                                                 .arg(::getpid())
                                                 .arg(QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath())))
        << run.errors(program).toStdString();
}

namespace {

// Two people on one computer, played by the test (which runs as root) through user IDs no account has.
constexpr uid_t settingsOwner = 60001;
constexpr uid_t otherPerson = 60002;

QStringList asUser(uid_t user)
{
    return { "setpriv", QStringLiteral("--reuid=%1").arg(user), QStringLiteral("--regid=%1").arg(user), "--clear-groups", "--" };
}

void ownedBy(const QString& path, uid_t user, mode_t mode)
{
    ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), user, user), 0) << std::strerror(errno);
    if (!QFileInfo(path).isSymLink()) {
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << std::strerror(errno);
    }
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// What is in `folder` (each entry's name with its bytes, or a link's text, and its owner), to see that
// nothing came or went.
std::string contentsOf(const QString& folder)
{
    QStringList found;
    const QDir dir(folder);
    for (const QFileInfo& entry : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name)) {
        QFile file(entry.filePath());
        const QString held = entry.isSymLink() ? "link to " + entry.symLinkTarget()
                                               : QString::fromUtf8(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
        found << QStringLiteral("%1 (owner %2): %3").arg(entry.fileName()).arg(entry.ownerId()).arg(held);
    }
    return found.join(QLatin1Char('\n')).toStdString();
}

// The program as the owner runs it: a copy the owner can reach (the build folder may lie where only root
// can go, a checkout under /root), started in a home of the owner's.
struct OwnersProgram {
    QTemporaryDir folder;
    QString path = folder.filePath("tavirel");
    OwnersProgram()
    {
        EXPECT_TRUE(QFile::copy(QStringLiteral(TAVIREL_PROGRAM), path));
        EXPECT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0755), 0);
        EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), 0755), 0);
    }
    // Makes the owner's home `home` (0700, with the folders a start uses) in the run's home, which others
    // may pass through as they may through /home.
    static void makeHome(ProgramRun& run, const QString& home)
    {
        ASSERT_EQ(::chmod(QFile::encodeName(run.homePath()).constData(), 0755), 0);
        for (const char* place : { "", "/runtime", "/data", "/cache", "/state" }) {
            ASSERT_TRUE(QDir().mkpath(home + place));
            ownedBy(home + place, settingsOwner, 0700);
        }
    }
    // Starts it as the owner, at home in `home`, with `config` as its configuration folder and no session bus.
    QProcess& start(ProgramRun& run, const QString& home, const QString& config)
    {
        run.environment().insert("HOME", home);
        run.environment().insert("XDG_CONFIG_HOME", config);
        run.environment().insert("XDG_RUNTIME_DIR", home + "/runtime");
        run.environment().insert("XDG_DATA_HOME", home + "/data");
        run.environment().insert("XDG_CACHE_HOME", home + "/cache");
        run.environment().insert("XDG_STATE_HOME", home + "/state");
        run.runThrough(asUser(settingsOwner));
        run.useProgram(path);
        onSessionBus(run, false);
        return run.start();
    }
};

} // namespace

// A shared configuration folder (1777, as under /tmp) lets another person make the settings folder
// before the owner does, put a settings file in it, or a link named like the settings file that points
// at one of the owner's files, and hold the folder's lock. The owner's program uses no settings folder
// that is another person's or that every person may write, and no settings file that another person
// may write: it runs with nothing saved and says why once, in one sentence, then what to do, naming the
// place at fault; nothing there or of the owner's is written, moved or made. A folder of the owner's
// own is used, under the shared folder too, and a settings file of 0600 in it; a group-writable one
// only where the system can tell that its group holds the owner alone.
TEST(ProgramSettingsFolder, ASettingsFolderThatIsNotTheOwnersIsNotUsed)
{
    if (!runsAsRoot())
        GTEST_SKIP() << "needs two people, played through user IDs that only root can take";
    OwnersProgram owners;
    const QByteArray ownersFileBytes = "{\n    \"myNote\": {\"string\": \"laid out by hand\"}\n}\n";
    const QByteArray ownersNotes = "My own notes, no settings at all.\n";
    const QByteArray othersSettings = R"({"hasCompletedOnboarding": {"bool": true}, "isEnabled": {"bool": false}})";
    const struct {
        const char* what;
        uid_t folderOwner; // of the settings folder, made before the start; 0: not made
        mode_t folderMode;
        // "file": settings of the folder owner's (0644; "file 0666", "file 0600", "file with acl": another
        // user may write it through its access list); "link" or "link to notes": to the owner's file
        const char* inFolder;
        bool otherHoldsLock;
        const char* why;     // after the colon of the sentence; empty where the folder is used
        const char* command; // what the sentence says to run, naming the place; empty: only another XDG_CONFIG_HOME
        uid_t configOwner = 0; // of the configuration folder: root's, 1777, or another person's, 0755
    } cases[] = {
        { "the other person's folder, linking to the owner's settings-like file", otherPerson, 0755, "link", false,
          "its folder {folder} belongs to user ID {other}, not to you", "" },
        { "the other person's folder, linking to the owner's notes", otherPerson, 0755, "link to notes", false,
          "its folder {folder} belongs to user ID {other}, not to you", "" },
        { "the other person's folder with their settings, its lock held by them", otherPerson, 0755, "file", true,
          "its folder {folder} belongs to user ID {other}, not to you", "" },
        { "a folder of the owner's that every person may write", settingsOwner, 0777, "file", false,
          "its folder {folder} has mode 0777, which lets every user write into it", "chmod go-w {folder}" },
        // The owner's group is one this system has no entry for (the owner is a bare user ID): who is in
        // it cannot be told, so it is not trusted to hold the owner alone.
        { "a group-writable folder of the owner's, its group unknown to the system", settingsOwner, 0770, "", false,
          "its folder {folder} has mode 0770, which lets group ID {owner} write into it, a group this system does not know",
          "chmod go-w {folder}" },
        { "the owner's folder in a configuration folder of the other person's", settingsOwner, 0700, "file", false,
          "the folder {shared} on the way to it belongs to user ID {other}, not to you", "", otherPerson },
        { "the owner's settings file that every person may write", settingsOwner, 0700, "file 0666", false,
          "it has mode 0666, which lets every user write it", "chmod go-w {settings}" },
        { "the owner's settings file that the other person may write through its access list", settingsOwner, 0700,
          "file with acl", false, "it lets user ID {other} write it through its access list (ACL)",
          "setfacl -b {settings} && chmod go-w {settings}" },
        { "the owner's settings file of 0600", settingsOwner, 0700, "file 0600", false, "", "" },
        { "a first start under the shared folder", 0, 0, "", false, "", "" },
    };
    const auto check = [&](const auto& c) {
        ProgramRun run;
        const QString home = run.homePath();
        const QString shared = home + "/shared";
        const QString ownersHome = home + "/owner";
        const QString folder = shared + "/tavirel";
        const QString settings = folder + "/com.kestrune.tavirel.json";
        ASSERT_TRUE(QDir().mkpath(shared));
        ownedBy(shared, 0, 01777);
        OwnersProgram::makeHome(run, ownersHome);
        const QString ownersFile = ownersHome + "/mine.json";
        const bool toNotes = QByteArray(c.inFolder) == "link to notes";
        writeBytes(ownersFile, toNotes ? ownersNotes : ownersFileBytes);
        ownedBy(ownersFile, settingsOwner, 0600);
        if (c.folderOwner != 0) {
            ASSERT_TRUE(QDir().mkpath(folder));
            if (QByteArray(c.inFolder).startsWith("file")) {
                writeBytes(settings, othersSettings);
                const QByteArray mode = QByteArray(c.inFolder).mid(5);
                ownedBy(settings, c.folderOwner, mode.isEmpty() || mode == "with acl" ? 0644 : mode.toUInt(nullptr, 8));
                if (mode == "with acl") {
                    ASSERT_EQ(QProcess::execute("setfacl", { "-m", QStringLiteral("u:%1:rw").arg(otherPerson), settings }), 0);
                }
            } else if (QByteArray(c.inFolder).startsWith("link")) {
                ASSERT_TRUE(QFile::link(ownersFile, settings));
                ownedBy(settings, c.folderOwner, 0);
            }
            ownedBy(folder, c.folderOwner, c.folderMode);
        }
        if (c.configOwner != 0)
            ownedBy(shared, c.configOwner, 0755);
        std::optional<FolderLockHolder> holder;
        if (c.otherHoldsLock) {
            holder.emplace(asUser(otherPerson), folder);
            ASSERT_TRUE(holder->started());
            ASSERT_TRUE(pollUntil([&] { return isLockedByAnyone(folder); }, 10)) << "the other person's process holds the folder";
        }
        const std::string folderBefore = contentsOf(folder);

        QProcess& program = owners.start(run, ownersHome, shared);
        ASSERT_TRUE(run.waitForError(program, started, 20)) << run.errors(program).toStdString();
        ProgramRun::signal(program, SIGTERM); // saves the statistics on the way out, where it saves at all
        ASSERT_TRUE(endsWithin(program, 20));
        EXPECT_EQ(program.exitCode(), 0);

        const auto placed = [&](const char* words) {
            return QString::fromUtf8(words)
                .replace("{folder}", folder)
                .replace("{shared}", shared)
                .replace("{settings}", settings)
                .replace("{owner}", QString::number(settingsOwner))
                .replace("{other}", QString::number(otherPerson));
        };
        const QString why = placed(c.why);
        const QString elsewhere = "start Tavirel with XDG_CONFIG_HOME set to a folder of your own.";
        const QString remedy = QByteArray(c.command).isEmpty() ? "To use it, " + elsewhere
                                                               : QStringLiteral("To use it, run:\n%1\nor %2").arg(placed(c.command), elsewhere);
        const QString said = QStringLiteral("Tavirel does not use its settings file %1, so nothing is saved while it runs: %2. %3").arg(settings, why, remedy);
        QFile owners(ownersFile);
        ASSERT_TRUE(owners.open(QIODevice::ReadOnly));
        EXPECT_EQ(owners.readAll().toStdString(), (toNotes ? ownersNotes : ownersFileBytes).toStdString())
            << "the owner's file, byte for byte";
        if (QByteArray(c.why).isEmpty()) {
            EXPECT_FALSE(run.errors(program).contains("does not use its settings")) << run.errors(program).toStdString();
            EXPECT_EQ(QFileInfo(settings).ownerId(), settingsOwner) << "saved: " << run.errors(program).toStdString();
            EXPECT_EQ(QFileInfo(folder).ownerId(), settingsOwner);
            return;
        }
        EXPECT_TRUE(run.errors(program).contains(said)) << run.errors(program).toStdString();
        // Said once of the settings (the login entry, in the same configuration folder, says its own).
        EXPECT_EQ(run.errors(program).count("so nothing is saved while it runs: " + why), 1) << "said once: " << run.errors(program).toStdString();
        EXPECT_EQ(contentsOf(folder), folderBefore) << "nothing written, moved or made in the folder";
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        check(c);
    }
}

// A settings file linked into a folder of root's (an administrator's defaults) is read, but nothing can
// be saved there: the start says so at once, and once, as it says of a folder that cannot be written,
// and the program runs; root's file stays as it was, even once that folder could be written.
TEST(ProgramSettingsFolder, SettingsThatCanBeReadButNotSavedAreSaidOnceAtStart)
{
    if (!runsAsRoot())
        GTEST_SKIP() << "needs a folder of root's and a user who is not root, played through a user ID only root can take";
    OwnersProgram owners;
    ProgramRun run;
    const QString ownersHome = run.homePath() + "/owner";
    OwnersProgram::makeHome(run, ownersHome);
    const QString config = ownersHome + "/config";
    const QString settings = config + "/tavirel/com.kestrune.tavirel.json";
    const QString defaults = run.homePath() + "/defaults";
    const QByteArray rootsBytes = R"({"hasCompletedOnboarding": {"bool": true}})";
    ASSERT_TRUE(QDir().mkpath(defaults));
    ownedBy(defaults, 0, 0755);
    writeBytes(defaults + "/com.kestrune.tavirel.json", rootsBytes);
    ownedBy(defaults + "/com.kestrune.tavirel.json", 0, 0644);
    ASSERT_TRUE(QDir().mkpath(config + "/tavirel"));
    ownedBy(config, settingsOwner, 0700);
    ownedBy(config + "/tavirel", settingsOwner, 0700);
    ASSERT_TRUE(QFile::link(defaults + "/com.kestrune.tavirel.json", settings));
    ownedBy(settings, settingsOwner, 0);

    QProcess& program = owners.start(run, ownersHome, config);
    const QString said = QStringLiteral("Tavirel cannot save its settings file %1 (it links into %2: Permission denied), so "
                                        "nothing is saved while it runs.")
                             .arg(settings, defaults);
    ASSERT_TRUE(run.waitForError(program, started, 20)) << run.errors(program).toStdString();
    EXPECT_EQ(run.errors(program).count(said), 1) << "said at start: " << run.errors(program).toStdString();
    // The folder the file is written in becomes the user's meanwhile: what the start said holds all the
    // same, and root's file is not written over on the way out.
    ownedBy(defaults, settingsOwner, 0700);
    ProgramRun::signal(program, SIGTERM); // tries to save the statistics on the way out
    ASSERT_TRUE(endsWithin(program, 20));
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(run.errors(program).count(said), 1) << "once: " << run.errors(program).toStdString();
    QFile rootsFile(defaults + "/com.kestrune.tavirel.json");
    ASSERT_TRUE(rootsFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(rootsFile.readAll().toStdString(), rootsBytes.toStdString()) << "root's file, byte for byte";
}
