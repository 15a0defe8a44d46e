#include "Core/Clock.h"
#include "Platform/Files/OwnedDescriptor.h"
#include "Platform/Files/PathName.h"
#include "Platform/Settings/FileDefaults.h"
#include "Platform/Settings/SettingsFolderLock.h"
#include "support/PollUntil.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tavirel;

namespace {
const FixedClock lockClock(1700000000);
} // namespace

// The lock is on the folder itself and names its holder from the kernel's record. A folder removed
// while its holder runs is taken again by the holder; once another program holds the new folder, the
// holder's settings writes stop there, each failure said with the reason, and nothing of it reaches
// the other program's file.
TEST(SettingsFolderLock, NoWriteGoesIntoAFolderAnotherProgramHolds)
{
    QTemporaryDir home;
    const QString folder = home.filePath("config/tavirel");
    SettingsFolderLock first(folder);
    ASSERT_EQ(first.acquire(), SettingsFolderLock::Outcome::held);
    EXPECT_TRUE(QFileInfo(folder).isDir()) << "made at start";
    EXPECT_EQ(QFileInfo(folder).permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser
                  | QFile::WriteUser | QFile::ExeUser)
        << "0700: another user who could open it could hold it";
    EXPECT_TRUE(QDir(folder).isEmpty()) << "no lock file";

    // Each open of the folder is a lock of its own, as a second program's would be.
    SettingsFolderLock refused(folder);
    ASSERT_EQ(refused.acquire(), SettingsFolderLock::Outcome::heldByAnother);
    EXPECT_EQ(refused.holder(), qint64(::getpid()));

    // Removed, and taken back by the holder at its next look.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    EXPECT_EQ(first.confirm(), std::nullopt);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(SettingsFolderLock(folder).acquire(), SettingsFolderLock::Outcome::heldByAnother);

    // Removed, and taken by another program first.
    FileDefaults suite("suite", lockClock, folder);
    suite.setWriteGuard([&first](const SettingsPlace& place) { return first.confirm(place); });
    std::optional<Defaults::WriteProblem> failed;
    suite.setWriteFailureHandler([&](const Defaults::WriteProblem& problem) { failed = problem; });
    ASSERT_TRUE(QDir(folder).removeRecursively());
    SettingsFolderLock second(folder);
    ASSERT_EQ(second.acquire(), SettingsFolderLock::Outcome::held);
    suite.setBool("flag", true);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->reason.toStdString(),
        QStringLiteral("the settings folder was replaced while Tavirel ran, and another Tavirel (process %1) now uses it")
            .arg(::getpid())
            .toStdString());
    EXPECT_TRUE(QDir(folder).isEmpty()) << "nothing written into the other program's folder";
}

// A settings folder named in bytes that are not UTF-8 (a configuration folder so named, as the watch
// is on the folder above) is the folder held and watched: a second lock on it is refused, and removed
// while the program runs, it is made and held again at once, by the watch alone, before any write.
TEST(SettingsFolderLock, AFolderNamedInBytesThatAreNotUtf8IsHeldAndWatched)
{
    QTemporaryDir home;
    const QByteArray bytes = QFile::encodeName(home.path()) + "/conf\xe9-\xff/tavirel";
    const QString folder = PathName::fromBytes(bytes);
    const auto isFolder = [&] {
        struct stat info { };
        return ::stat(bytes.constData(), &info) == 0 && S_ISDIR(info.st_mode);
    };
    SettingsFolderLock held(folder, "suite.json");
    ASSERT_EQ(held.acquire(), SettingsFolderLock::Outcome::held);
    ASSERT_TRUE(isFolder()) << "made under its own bytes";
    held.followReplacement();
    EXPECT_EQ(SettingsFolderLock(folder, "suite.json").acquire(), SettingsFolderLock::Outcome::heldByAnother);

    ASSERT_EQ(::rmdir(bytes.constData()), 0) << std::strerror(errno);
    EXPECT_TRUE(test::pollUntil(isFolder, 5)) << "made again by the watch";
    EXPECT_TRUE(test::pollUntil([&] { return SettingsFolderLock(folder, "suite.json").acquire() == SettingsFolderLock::Outcome::heldByAnother; }, 5))
        << "and held again";
}

// Where the settings file is a link, what is written is the file it names: its folder is held too, and
// that lock survives the writes, which rename a new file over the old one. A second settings folder
// linked to the same file, or to another file of that folder, is refused, naming that folder and saying
// that the two share it; a link to another file of the settings folder asks for nothing more. A link
// changed while the program runs is followed at the next write: into a folder another program holds,
// nothing is written; into a free one, that one is held from then on.
TEST(SettingsFolderLock, WhatALinkedSettingsFileNamesIsHeldThroughEveryWrite)
{
    QTemporaryDir home;
    const QString dotfiles = QFileInfo(home.path()).canonicalFilePath() + "/dotfiles";
    ASSERT_TRUE(QDir().mkpath(dotfiles));
    const auto linkedFolder = [&](const QString& name, const QString& target) {
        const QString folder = home.filePath(name);
        EXPECT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(QFile::link(target, folder + "/suite.json"));
        return folder;
    };
    const QString first = linkedFolder("first", dotfiles + "/suite.json");
    SettingsFolderLock firstLock(first, "suite.json");
    ASSERT_EQ(firstLock.acquire(), SettingsFolderLock::Outcome::held);
    FileDefaults suite("suite", lockClock, first);
    suite.setWriteGuard([&firstLock](const SettingsPlace& place) { return firstLock.confirm(place); });
    std::optional<Defaults::WriteProblem> failed;
    suite.setWriteFailureHandler([&](const Defaults::WriteProblem& problem) { failed = problem; });
    for (int n = 0; n < 3; ++n)
        suite.setInteger("count", n);
    ASSERT_FALSE(failed);

    // The words say what the two share for certain, the folder: the first may write the very file this
    // start's link names, or another one beside it.
    for (const char* named : { "../dotfiles/suite.json", "../dotfiles/another.json" }) {
        SCOPED_TRACE(named);
        const QString name = QStringLiteral("second-%1").arg(QFileInfo(QString::fromUtf8(named)).baseName());
        SettingsFolderLock second(linkedFolder(name, QString::fromUtf8(named)), "suite.json");
        EXPECT_EQ(second.acquire(), SettingsFolderLock::Outcome::heldByAnother);
        EXPECT_EQ(second.refusingFolder(), dotfiles);
        EXPECT_EQ(second.holder(), qint64(::getpid()));
        EXPECT_EQ(second.summary(), "Tavirel is already running");
        EXPECT_EQ(second.message().toStdString(),
            QStringLiteral("Tavirel (process %1) is already using the folder %2, where the settings file %3 leads, and "
                           "this start cannot reach it to open its popup. Only one Tavirel at a time keeps its settings "
                           "in a folder, so this start ends; use the Tavirel icon in the tray of the session where it runs.")
                .arg(::getpid())
                .arg(dotfiles, home.filePath(name + "/suite.json"))
                .toStdString());
    }

    const QString inside = linkedFolder("inside", "real.json");
    EXPECT_EQ(SettingsFolderLock(inside, "suite.json").acquire(), SettingsFolderLock::Outcome::held);

    // Relinked into a folder another program holds, then into a free one.
    const QString taken = QFileInfo(home.path()).canonicalFilePath() + "/taken";
    SettingsFolderLock other(taken);
    ASSERT_EQ(other.acquire(), SettingsFolderLock::Outcome::held);
    ASSERT_TRUE(QFile::remove(first + "/suite.json"));
    ASSERT_TRUE(QFile::link(taken + "/suite.json", first + "/suite.json"));
    suite.setInteger("count", 10);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->reason.toStdString(),
        QStringLiteral("the settings file leads into %1 now, which another Tavirel (process %2) uses").arg(taken).arg(::getpid()).toStdString());
    EXPECT_TRUE(QDir(taken).isEmpty()) << "nothing written into the other program's folder";

    const QString free = QFileInfo(home.path()).canonicalFilePath() + "/free";
    ASSERT_TRUE(QDir().mkpath(free));
    ASSERT_TRUE(QFile::remove(first + "/suite.json"));
    ASSERT_TRUE(QFile::link(free + "/suite.json", first + "/suite.json"));
    failed.reset();
    suite.setInteger("count", 11);
    EXPECT_FALSE(failed);
    EXPECT_TRUE(QFileInfo::exists(free + "/suite.json"));
    EXPECT_EQ(SettingsFolderLock(free).acquire(), SettingsFolderLock::Outcome::heldByAnother);
}

// A lock's holder is Tavirel only where that is certain: a process of this user's that runs this very
// program file, or one of its name (another build, or a version an update has replaced). Another
// program is named by the file it runs; another user's process is said to be that; and a process that
// has ended (one it started may keep the lock) is neither Tavirel nor anything else.
TEST(SettingsFolderLock, ItsHolderIsTavirelOnlyWhereThatIsCertain)
{
    using Kind = SettingsFolderLock::HolderKind;
    QTemporaryDir folder;
    const QString sleep = QFileInfo(QStandardPaths::findExecutable("sleep")).canonicalFilePath();
    ASSERT_FALSE(sleep.isEmpty());
    // The sleep program under this program's file name.
    const QString namesake = folder.filePath(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    ASSERT_TRUE(QFile::copy(sleep, namesake));
    const struct {
        const char* what;
        QStringList command; // empty: this process
        Kind kind;
        QString program;
    } cases[] = {
        { "this process", { }, Kind::tavirel, { } },
        { "another program", { sleep, "60" }, Kind::anotherProgram, sleep },
        { "a program of this one's name", { namesake, "60" }, Kind::tavirel, { } },
        { "another user's process", { "setpriv", "--reuid=60002", "--regid=60002", "--clear-groups", sleep, "60" },
          Kind::anotherUser, { } },
        { "a process that has ended", { sleep, "0" }, Kind::ended, { } },
    };
    for (const auto& c : cases) {
        if (c.kind == Kind::anotherUser && ::geteuid() != 0)
            continue; // a process of another user needs root to start it
        SCOPED_TRACE(c.what);
        QProcess process;
        qint64 pid = ::getpid();
        if (!c.command.isEmpty()) {
            process.start(c.command.front(), c.command.mid(1));
            ASSERT_TRUE(process.waitForStarted());
            pid = process.processId();
            // Running the program it was started for, not the test (right after the fork) nor setpriv; or
            // ended already.
            const QString runs = QFileInfo(c.command[c.command.size() - 2]).canonicalFilePath();
            ASSERT_TRUE(test::pollUntil([&] {
                const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath();
                return exe == runs || process.state() == QProcess::NotRunning;
            }, 5));
            if (c.kind == Kind::ended) {
                ASSERT_TRUE(process.waitForFinished(5000));
            }
        }
        const SettingsFolderLock::Holder holder = SettingsFolderLock::identify(pid);
        EXPECT_EQ(holder.kind, c.kind);
        EXPECT_EQ(holder.program, c.program);
        process.kill();
        process.waitForFinished(5000);
    }
}

namespace {

constexpr uid_t otherUser = 60002; // a user ID no account has

// Every file, link and folder under `root` with what it holds (a file's bytes, a link's text), so that
// "nothing changed" covers what is there and what is not.
std::map<std::string, std::string> everythingUnder(const QString& root)
{
    std::map<std::string, std::string> found;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        std::string& held = found[entry.filePath().toStdString()];
        if (entry.isSymLink()) {
            held = "link to " + entry.symLinkTarget().toStdString();
        } else if (entry.isFile()) {
            QFile file(entry.filePath());
            held = file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "unreadable";
        }
    }
    return found;
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

} // namespace

// Settings that another user owns, or that every user may write into, are not used: not the folder
// (with a file of another user's in it, or a link of theirs naming one of the user's files), not a link
// another user owns on the way, not the folder a link leads into, not a settings file another user owns
// or may write (by its mode or its access list), where it stands or where a link leads. The start runs
// with nothing saved and says why in one sentence, then what to do, naming the place at fault (for root,
// who owns the shared folder here, that is putting another user's place out of the way); nothing is
// made, read, locked or written there, so another user who holds such a folder keeps no one out.
// The user's own folder stays fine, group-writable too, with a settings file of 0600, and so does a
// shared configuration folder (1777) above it.
TEST(SettingsFolderLock, SettingsThatAreNotTheUsersOwnAreNotUsed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give folders and links to another user";
    QTemporaryDir home;
    const QString root = QFileInfo(home.path()).canonicalFilePath();
    const QString shared = root + "/shared"; // a configuration folder every user may write, as under /tmp
    const QString folder = shared + "/tavirel";
    const QString mine = root + "/mine/notes.json"; // one of the user's own files, laid out by hand
    const QByteArray mineBytes = "{\n    \"note\": {\"string\": \"kept as I wrote it\"}\n}\n";
    const QString theirs = root + "/theirs";
    const auto giveAway = [](const QString& path) {
        ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), otherUser, otherUser), 0) << std::strerror(errno);
    };
    const auto makeFolder = [](const QString& path, mode_t mode) {
        ASSERT_TRUE(QDir().mkpath(path));
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    };
    const auto link = [](const QString& target, const QString& at) { ASSERT_TRUE(QFile::link(target, at)); };
    const QString notYours = QStringLiteral("belongs to user ID %1, not to you").arg(otherUser);
    const struct {
        const char* what;
        std::function<void()> make;
        const char* why; // the words after the colon; empty where the settings are used
        const char* remedy; // what the console says to do before the other way, naming the place, the command on a line of its
                            // own; empty: only another XDG_CONFIG_HOME
        bool heldByTheOtherUser = false;
    } cases[] = {
        { "another user's folder with a settings file of theirs",
          [&] {
              makeFolder(folder, 0755);
              writeAll(folder + "/suite.json", R"({"flag": {"bool": true}})");
              giveAway(folder + "/suite.json");
              giveAway(folder);
          },
          "its folder {folder} belongs to user ID {other}, not to you",
          "To use it, move it aside and make a folder of your own in its place:\nmv {folder} {folder}.old && mkdir {folder}\n", true },
        { "another user's folder with their link to a file of the user's",
          [&] {
              makeFolder(folder, 0755);
              link(mine, folder + "/suite.json");
              giveAway(folder + "/suite.json");
              giveAway(folder);
          },
          "its folder {folder} belongs to user ID {other}, not to you",
          "To use it, move it aside and make a folder of your own in its place:\nmv {folder} {folder}.old && mkdir {folder}\n" },
        { "a folder of the user's own that every user may write",
          [&] {
              makeFolder(folder, 0777);
              writeAll(folder + "/suite.json", R"({"flag": {"bool": true}})");
          },
          "its folder {folder} has mode 0777, which lets every user write into it", "To use it, run:\nchmod go-w {folder}\n" },
        { "another user's link in a group-writable folder of the user's",
          [&] {
              makeFolder(folder, 0770);
              link(mine, folder + "/suite.json");
              giveAway(folder + "/suite.json");
          },
          "it is a link that belongs to user ID {other}, not to you", "To use it, remove that link:\nrm {folder}/suite.json\n" },
        { "the user's link through a link of another user's",
          [&] {
              makeFolder(folder, 0700);
              makeFolder(theirs, 0755);
              link(mine, theirs + "/relay.json");
              giveAway(theirs + "/relay.json");
              link(theirs + "/relay.json", folder + "/suite.json");
          },
          "it leads through the link {theirs}/relay.json, which belongs to user ID {other}, not to you",
          "{folder}/suite.json is a link to {theirs}/relay.json. To use it, remove that link:\nrm {folder}/suite.json\n" },
        { "the user's link into another user's folder",
          [&] {
              makeFolder(folder, 0700);
              makeFolder(theirs, 0755);
              writeAll(theirs + "/suite.json", R"({"flag": {"bool": true}})");
              giveAway(theirs);
              link(theirs + "/suite.json", folder + "/suite.json");
          },
          "it leads into {theirs}, a folder that belongs to user ID {other}, not to you",
          "{folder}/suite.json is a link into {theirs}. To use it, remove that link:\nrm {folder}/suite.json\n" },
        { "the user's link into a folder every user may write",
          [&] {
              makeFolder(folder, 0700);
              makeFolder(theirs, 01777);
              link(theirs + "/suite.json", folder + "/suite.json");
          },
          "it leads into {theirs}, a folder that has mode 1777, which lets every user write into it", "To use it, run:\nchmod go-w {theirs}\n" },
        { "a settings file every user may write, in the user's own folder",
          [&] {
              makeFolder(folder, 0700);
              writeAll(folder + "/suite.json", R"({"flag": {"bool": true}})");
              ASSERT_EQ(::chmod(QFile::encodeName(folder + "/suite.json").constData(), 0666), 0);
          },
          "it has mode 0666, which lets every user write it", "To use it, run:\nchmod go-w {folder}/suite.json\n" },
        { "a settings file another user may write through its access list",
          [&] {
              makeFolder(folder, 0700);
              writeAll(folder + "/suite.json", R"({"flag": {"bool": true}})");
              ASSERT_EQ(::chmod(QFile::encodeName(folder + "/suite.json").constData(), 0600), 0);
              ASSERT_EQ(QProcess::execute("setfacl", { "-m", QStringLiteral("u:%1:rw").arg(otherUser), folder + "/suite.json" }), 0);
          },
          "it lets user ID {other} write it through its access list (ACL)",
          "To use it, run:\nsetfacl -b {folder}/suite.json && chmod go-w {folder}/suite.json\n" },
        { "a settings file of another user's in the user's own folder",
          [&] {
              makeFolder(folder, 0700);
              writeAll(folder + "/suite.json", R"({"flag": {"bool": true}})");
              giveAway(folder + "/suite.json");
          },
          "it belongs to user ID {other}, not to you", "To use it, move it aside:\nmv {folder}/suite.json {folder}/suite.json.old\n" },
        { "the user's link to a file every user may write",
          [&] {
              makeFolder(folder, 0700);
              makeFolder(theirs, 0755);
              writeAll(theirs + "/suite.json", R"({"flag": {"bool": true}})");
              ASSERT_EQ(::chmod(QFile::encodeName(theirs + "/suite.json").constData(), 0666), 0);
              link(theirs + "/suite.json", folder + "/suite.json");
          },
          "it leads to {theirs}/suite.json, a file that has mode 0666, which lets every user write it",
          "To use it, run:\nchmod go-w {theirs}/suite.json\n" },
        { "a settings file of the user's own, 0600",
          [&] {
              makeFolder(folder, 0700);
              writeAll(folder + "/suite.json", R"({"flag": {"bool": false}})");
              ASSERT_EQ(::chmod(QFile::encodeName(folder + "/suite.json").constData(), 0600), 0);
          },
          "", "" },
        { "a group-writable folder of the user's own", [&] { makeFolder(folder, 0770); }, "", "" },
        { "a first start", [] { }, "", "" },
    };
    const auto check = [&](const auto& c) {
        makeFolder(shared, 01777);
        makeFolder(QFileInfo(mine).path(), 0700);
        writeAll(mine, mineBytes);
        c.make();
        const auto before = everythingUnder(root);
        // Another user's process on the folder, as one who made it could hold it.
        std::optional<OwnedDescriptor> theirLock;
        if (c.heldByTheOtherUser) {
            theirLock.emplace(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            ASSERT_EQ(::flock(theirLock->get(), LOCK_EX | LOCK_NB), 0);
        }

        SettingsFolderLock lock(folder, "suite.json");
        FileDefaults suite("suite", lockClock, folder);
        std::optional<Defaults::WriteProblem> failed;
        suite.setWriteFailureHandler([&](const Defaults::WriteProblem& problem) { failed = problem; });
        if (QString::fromUtf8(c.why).isEmpty()) {
            EXPECT_EQ(lock.acquire(), SettingsFolderLock::Outcome::held);
            EXPECT_EQ(lock.message(), QString()) << "nothing to say at start";
            EXPECT_EQ(suite.writeProblem(), std::nullopt);
            EXPECT_EQ(suite.boolValue("flag"), before.count((folder + "/suite.json").toStdString()) ? std::optional<bool>(false) : std::nullopt)
                << "read where there is a file";
            suite.setWriteGuard([&lock](const SettingsPlace& place) { return lock.confirm(place); });
            suite.setBool("flag", true);
            EXPECT_FALSE(failed) << failed->reason.toStdString();
            EXPECT_TRUE(QFileInfo::exists(folder + "/suite.json")) << "saved";
            return;
        }
        const auto placed = [&](const char* words) {
            return QString::fromUtf8(words).replace("{folder}", folder).replace("{other}", QString::number(otherUser)).replace("{theirs}", theirs);
        };
        const QString why = placed(c.why);
        const QString elsewhere = "start Tavirel with XDG_CONFIG_HOME set to a folder of your own.";
        // The command stands on a line of its own, apart from the sentence's punctuation.
        const QString remedy = QByteArray(c.remedy).isEmpty() ? "To use it, " + elsewhere : QStringLiteral("%1or %2").arg(placed(c.remedy), elsewhere);
        EXPECT_EQ(lock.acquire(), SettingsFolderLock::Outcome::readOnly);
        EXPECT_EQ(lock.message().toStdString(),
            QStringLiteral("Tavirel does not use its settings file %1/suite.json, so nothing is saved while it runs: %2. %3")
                .arg(folder, why, remedy)
                .toStdString());
        EXPECT_EQ(suite.boolValue("flag"), std::nullopt) << "nothing read from it";
        ASSERT_TRUE(suite.writeProblem());
        EXPECT_EQ(suite.writeProblem()->reason.toStdString(), why.toStdString()) << "said in the popup";
        suite.setBool("flag", true);
        suite.setString("note", "overwritten");
        EXPECT_EQ(suite.boolValue("flag"), true) << "kept for the run";
        EXPECT_EQ(everythingUnder(root), before) << "nothing made, moved or written";
        EXPECT_EQ(lock.confirm(), std::optional<QString>(why)) << "nor later";
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        check(c);
        for (const QString& made : { shared, QFileInfo(mine).path(), theirs }) {
            ::chmod(QFile::encodeName(made).constData(), 0700);
            QDir(made).removeRecursively();
        }
    }
}

// A start that says nothing is saved holds to it for the whole run, as the program wires the lock to
// its settings. The lock found the settings not the user's own, and by the time they are read the place
// looks free (a link or a mode changed back meanwhile): nothing of it is read, no setting change, no
// removal and no move writes anything, and no folder is made, since no lock is held for any of it.
TEST(SettingsFolderLock, AStartThatSaysNothingIsSavedSavesNothingThatRun)
{
    const struct {
        const char* what;
        const char* made;  // the folder every user may write into, 0777, made at start
        const char* why;   // what the start says
        bool settingsFile; // one in the settings folder, before the start
    } cases[] = {
        { "the configuration folder, the settings folder not made yet", "config",
          "the folder {config} on the way to it has mode 0777, which lets every user write into it", false },
        { "the settings folder, with a settings file", "config/tavirel",
          "its folder {config}/tavirel has mode 0777, which lets every user write into it", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir home;
        const QString root = QFileInfo(home.path()).canonicalFilePath();
        const QString folder = root + "/config/tavirel";
        const QString made = root + "/" + c.made;
        ASSERT_TRUE(QDir().mkpath(made));
        ASSERT_EQ(::chmod(QFile::encodeName(made).constData(), 0777), 0);
        if (c.settingsFile)
            writeAll(folder + "/suite.json", R"({"flag": {"bool": false}})");

        SettingsFolderLock lock(folder, "suite.json");
        ASSERT_EQ(lock.acquire(), SettingsFolderLock::Outcome::readOnly);
        // Free by the time the settings are read.
        ASSERT_EQ(::chmod(QFile::encodeName(made).constData(), 0700), 0);
        const auto before = everythingUnder(root);

        FileDefaults suite("suite", lockClock, folder, lock.nothingSaved());
        suite.setWriteGuard([&lock](const SettingsPlace& place) { return lock.confirm(place); });
        std::optional<Defaults::WriteProblem> failed;
        suite.setWriteFailureHandler([&](const Defaults::WriteProblem& problem) { failed = problem; });
        EXPECT_EQ(suite.boolValue("flag"), std::nullopt) << "not read: the start said the file is not used";
        const QString why = QString::fromUtf8(c.why).replace("{config}", root + "/config");
        ASSERT_TRUE(suite.writeProblem());
        EXPECT_EQ(suite.writeProblem()->reason.toStdString(), why.toStdString()) << "the start's reason, in the popup";
        EXPECT_TRUE(suite.writeProblem()->notOwn);
        // What the popup says instead: the place is fine by now, so a restart saves; until it is at fault again.
        EXPECT_TRUE(suite.placeMendedSinceStart());
        ASSERT_EQ(::chmod(QFile::encodeName(made).constData(), 0777), 0);
        EXPECT_FALSE(suite.placeMendedSinceStart());
        ASSERT_EQ(::chmod(QFile::encodeName(made).constData(), 0700), 0);
        EXPECT_FALSE(FileDefaults("suite", lockClock, folder).placeMendedSinceStart()) << "a run that saves says nothing of it";

        suite.setBool("flag", true);
        suite.setString("note", "changed");
        suite.remove("note");
        EXPECT_FALSE(suite.removeAll({ "flag" })) << "not said removed from the disk";
        suite.setData("usageStats.v1", "{}"); // the statistics at quit
        EXPECT_FALSE(suite.moveEntry("usageStats.v1", "usageStats.v1.corrupt-20231114T221320Z"));
        EXPECT_EQ(suite.dataValue("usageStats.v1"), QByteArray("{}")) << "kept for the run";
        EXPECT_EQ(everythingUnder(root), before) << "nothing made, moved or written";
        EXPECT_FALSE(failed) << "said once, at start: " << failed->reason.toStdString();
    }
}
