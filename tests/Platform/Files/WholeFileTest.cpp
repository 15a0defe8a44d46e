#include "Platform/Files/WholeFile.h"
#include "support/OtherUserTells.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tavirel;

namespace {

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

mode_t permissionsOf(const QString& path)
{
    struct stat info { };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

} // namespace

// A file replaced keeps its mode and loses its old tail; a link stays a link and the file it names is
// replaced; nothing of the write is left beside it.
TEST(WholeFile, ReplacesTheFileALinkNamesAndKeepsItsMode)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("kept/export.json");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("kept")));
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    ::chmod(QFile::encodeName(target).constData(), 0640);
    const QString link = dir.filePath("link.json");
    ASSERT_TRUE(QFile::link("kept/export.json", link));

    EXPECT_EQ(WholeFile::replace(link, "{}"), std::nullopt);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(contentOf(target), "{}");
    EXPECT_EQ(permissionsOf(target), mode_t(0640));
    EXPECT_EQ(QDir(dir.filePath("kept")).entryList(QDir::Files | QDir::Hidden), QStringList { "export.json" });

    const auto missing = WholeFile::replace(dir.filePath("gone/export.json"), "{}");
    EXPECT_EQ(missing, "No such file or directory");
}

// Whatever the file it replaces allowed, and whatever mode a new file is asked for, what is written
// never lets the group or others write it: the rest of the old mode stays. Both ways in: through a
// folder (the settings file, 0600 when new; the login entry, 0666 when new) and through a chosen path
// (the export).
TEST(WholeFile, NoFileItWritesLetsTheGroupOrOthersWriteIt)
{
    const mode_t mask = ::umask(0);
    const struct {
        bool chosenPath;
        mode_t old; // 0: no file there yet
        mode_t asked;
        mode_t written;
    } cases[] = {
        { false, 0666, 0600, 0644 },
        { false, 0777, 0600, 0755 },
        { false, 0620, 0600, 0600 },
        { false, 02664, 0600, 02644 },
        { false, 0640, 0600, 0640 },
        { false, 0, 0666, 0644 },
        { false, 0, 0600, 0600 },
        { true, 0666, 0, 0644 },
        { true, 0775, 0, 0755 },
        { true, 0, 0, 0644 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.chosenPath ? "chosen path" : "through the folder") << std::oct << ", old "
                                        << c.old << ", asked " << c.asked);
        QTemporaryDir dir;
        const QString path = dir.filePath("file.json");
        if (c.old != 0) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.old), 0);
        }
        if (c.chosenPath) {
            EXPECT_EQ(WholeFile::replace(path, "{}"), std::nullopt);
        } else {
            const int folder = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ASSERT_GE(folder, 0);
            EXPECT_EQ(WholeFile::replaceIn(folder, "file.json", "{}", c.asked, false), 0);
            ::close(folder);
        }
        EXPECT_EQ(contentOf(path), "{}");
        EXPECT_EQ(permissionsOf(path), c.written);
    }
    ::umask(mask);
}

// A chosen name that is a link leading nowhere is left as it is and said so: no file is made where it
// points, nor put in its place. A link that cannot be followed at all says the system's reason.
TEST(WholeFile, ALinkThatLeadsNowhereIsLeftAsItIsAndSaidSo)
{
    const struct {
        const char* what;
        const char* pointsTo;
        const char* reason;
    } cases[] = {
        { "a file not there", "kept/gone.json", "it is a link that leads nowhere (kept/gone.json is not there)" },
        { "a folder not there", "missing/export.json", "it is a link that leads nowhere (missing/export.json is not there)" },
        { "a link to itself", "export.json", "Too many levels of symbolic links" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(QDir().mkpath(dir.filePath("kept")));
        const QString link = dir.filePath("export.json");
        ASSERT_EQ(::symlink(c.pointsTo, QFile::encodeName(link).constData()), 0);

        EXPECT_EQ(WholeFile::replace(link, "{}"), QString::fromLatin1(c.reason));
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), QFileInfo(dir.filePath(c.pointsTo)).absoluteFilePath()) << "the link stays";
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
            (QStringList { "export.json", "kept" }));
        EXPECT_TRUE(QDir(dir.filePath("kept")).isEmpty());
    }
}

// A disk that fails only at the flush or at the close of the new file (which the file systems here
// never do on demand; a preloaded library makes the calls fail): the write is said to have failed in the
// system's words, where the person reads it (the export's status line, the reason a settings write
// gives), what stood there is left byte for byte, and no temporary file stays. Writes with nothing
// failing show that the writer and the library do their part.
TEST(WholeFile, AFlushOrCloseTheDiskRefusesLeavesTheOldFileAndNothingBeside)
{
    const struct {
        const char* what;
        const char* writes; // "export" or "settings"
        const char* failingCall;
        int error;
        bool oldFile;
        const char* told;
    } cases[] = {
        { "export, nothing fails", "export", nullptr, 0, true, "Statistics exported." },
        { "export, the flush fails", "export", "fsync", EIO, true, "Export failed: Input/output error" },
        { "export, the close finds no room", "export", "close", ENOSPC, true, "Export failed: No space left on device" },
        { "export to a new name, the flush finds no room", "export", "fsync", ENOSPC, false,
          "Export failed: No space left on device" },
        { "settings, nothing fails", "settings", nullptr, 0, true, "written" },
        { "settings, the close fails", "settings", "close", EIO, true, "Input/output error" },
        { "settings, the close finds no room", "settings", "close", ENOSPC, true, "No space left on device" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const bool exports = std::strcmp(c.writes, "export") == 0;
        const QString name = exports ? "export.json" : "suite.json";
        const QByteArray before = R"({"isEnabled":{"bool":true}})";
        if (c.oldFile) {
            QFile file(dir.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(before);
        }
        QProcess writer;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LD_PRELOAD", TAVIREL_FAILING_DISK_CALLS);
        // A sanitizer build wants its runtime first; the library only passes calls on to it.
        environment.insert("ASAN_OPTIONS", environment.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
        if (c.failingCall) {
            environment.insert("TAVIREL_FAIL_CALL", c.failingCall);
            environment.insert("TAVIREL_FAIL_ERROR", QString::number(c.error));
            environment.insert("TAVIREL_FAIL_PATHS_WITH", ".tmp-");
        }
        writer.setProcessEnvironment(environment);
        writer.start(TAVIREL_DISK_FAULT_WRITER,
            exports ? QStringList { "export", dir.filePath(name), "{}" } : QStringList { "settings", dir.path() });
        ASSERT_TRUE(writer.waitForFinished(30000));
        ASSERT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
        EXPECT_EQ(writer.readAllStandardOutput().trimmed().toStdString(), c.told) << writer.readAllStandardError().toStdString();

        const std::string left
            = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).join(' ').toStdString();
        if (!c.failingCall) {
            EXPECT_NE(contentOf(dir.filePath(name)), before) << "written";
            EXPECT_EQ(left, name.toStdString());
        } else if (c.oldFile) {
            EXPECT_EQ(contentOf(dir.filePath(name)), before) << "the old file as it was";
            EXPECT_EQ(left, name.toStdString()) << "nothing beside it";
        } else {
            EXPECT_EQ(left, "") << "nothing left";
        }
    }
}

// A place the person chose is the person's to share: the export goes into a folder every user may
// write, sticky as /tmp is or not, straight or through the person's own link (the link stays one),
// and the status line says it is done. Only links are judged on the way there; a folder judged as the
// settings folder is would refuse these, with no words of the system to give.
TEST(WholeFile, TheExportGoesIntoASharedFolderThePersonChose)
{
    const struct {
        const char* what;
        mode_t sharedMode;
        const char* link;   // made in the person's own folder, leading into the shared one; none: straight
        bool oldFile;       // a file of the person's already at the name in the shared folder
    } cases[] = {
        { "straight into a sticky folder", 01777, nullptr, false },
        { "straight into a folder every user may write", 0777, nullptr, true },
        { "through the person's own link to the person's file in a sticky folder", 01777, "stats.json", true },
        { "through the person's own link to a sticky folder, a new name there", 01777, "into", false },
        { "through the person's own link to a folder every user may write", 0777, "into", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString own = dir.filePath("own"), shared = dir.filePath("shared");
        ASSERT_TRUE(QDir().mkpath(own) && QDir().mkpath(shared));
        ASSERT_EQ(::chmod(QFile::encodeName(own).constData(), 0700), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), c.sharedMode), 0);
        if (c.oldFile) {
            QFile file(shared + "/stats.json");
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("old");
        }
        QString chosen = shared + "/stats.json";
        QString linkAt;
        if (c.link) {
            // A link to the file itself, or to the shared folder as a folder on the way.
            const bool toFolder = std::strcmp(c.link, "into") == 0;
            linkAt = own + "/" + c.link;
            ASSERT_EQ(::symlink(QFile::encodeName(toFolder ? shared : chosen).constData(), QFile::encodeName(linkAt).constData()), 0);
            chosen = toFolder ? linkAt + "/stats.json" : linkAt;
        }

        QProcess writer;
        writer.start(TAVIREL_DISK_FAULT_WRITER, { "export", chosen, R"({"days": {}})" });
        ASSERT_TRUE(writer.waitForFinished(30000));
        ASSERT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
        EXPECT_EQ(writer.readAllStandardOutput().trimmed().toStdString(), "Statistics exported.");
        EXPECT_EQ(contentOf(shared + "/stats.json").toStdString(), R"({"days": {}})");
        EXPECT_EQ(QDir(shared).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System), QStringList { "stats.json" })
            << "nothing left beside it";
        if (c.link) {
            EXPECT_TRUE(QFileInfo(linkAt).isSymLink()) << "the link stays a link";
        }
    }
}

namespace {

// The export as the Data card runs it (disk_fault_writer), run by `user`: the status line it shows.
QString exportAs(uid_t user, const QString& path, const QByteArray& text)
{
    // A copy every user can run: the build folder may lie where only root can go.
    QTemporaryDir programFolder;
    const QString program = programFolder.filePath("writer");
    if (!QFile::copy(TAVIREL_DISK_FAULT_WRITER, program) || ::chmod(QFile::encodeName(programFolder.path()).constData(), 0755) != 0
        || ::chmod(QFile::encodeName(program).constData(), 0755) != 0)
        return "(no copy of the writer)";
    const QByteArray programBytes = QFile::encodeName(program), pathBytes = QFile::encodeName(path);
    const test::ToldByUser told = test::runAsUserTelling(user, { }, [&](int toldTo) {
        ::dup2(toldTo, STDOUT_FILENO);
        ::execl(programBytes.constData(), "writer", "export", pathBytes.constData(), text.constData(), static_cast<char*>(nullptr));
        return 127;
    });
    return told.status == 0 ? QString::fromUtf8(told.said).trimmed() : QStringLiteral("(the writer ended with %1)").arg(told.status);
}

} // namespace

// In a shared sticky folder (as /tmp is) another user puts a link where the owner exports, to a file of
// the owner's or into a folder of the owner's. The export follows a link only where it is the owner's
// own or root's: another user's link, at the chosen name, on the way to it, or where the owner's own
// link leads, is refused and said on the status line, and the link and what it names stay as they
// were. The owner's and root's links are followed, and the file they name is written.
TEST(WholeFile, AnotherUsersLinkIsNotFollowedByTheExport)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs two people, played through user IDs that only root can take";
    using test::otherPerson;
    using test::settingsOwner;
    const QByteArray victimBytes = "My private notes.\n";
    const struct {
        const char* what;
        const char* links;  // "name=target:owner" made in the shared folder; {home} for the owner's home
        const char* chosen; // the exported path, in the shared folder
        const char* said;   // {shared} for the shared folder; empty: "Statistics exported."
        bool writesTheOwnersFile;
    } cases[] = {
        { "another user's link at the chosen name, to the owner's file", "stats.json={home}/victim.txt:other", "stats.json",
          "Export failed: it is a link of user ID 60002, not yours: choose another name", false },
        { "another user's link to a name free in the owner's folder", "stats.json={home}/new.json:other", "stats.json",
          "Export failed: it is a link of user ID 60002, not yours: choose another name", false },
        { "another user's link as a folder on the way, into the owner's home", "dir={home}:other", "dir/victim.txt",
          "Export failed: it leads through {shared}/dir, a link of user ID 60002, not yours: choose another place", false },
        { "the owner's link to another user's link", "mine.json=theirs.json:owner theirs.json={home}/victim.txt:other", "mine.json",
          "Export failed: it leads through {shared}/theirs.json, a link of user ID 60002, not yours: choose another place", false },
        { "the owner's own link, to the owner's file", "stats.json={home}/victim.txt:owner", "stats.json", "", true },
        { "root's link, to the owner's file", "stats.json={home}/victim.txt:root", "stats.json", "", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString root = QFileInfo(dir.path()).canonicalFilePath();
        const QString home = root + "/owner", shared = root + "/shared";
        ASSERT_EQ(::chmod(QFile::encodeName(root).constData(), 0755), 0);
        ASSERT_TRUE(QDir().mkpath(home) && QDir().mkpath(shared));
        ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
        ASSERT_EQ(::chown(QFile::encodeName(home).constData(), settingsOwner, settingsOwner), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(home).constData(), 0700), 0);
        {
            QFile victim(home + "/victim.txt");
            ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
            victim.write(victimBytes);
        }
        ASSERT_EQ(::chown(QFile::encodeName(home + "/victim.txt").constData(), settingsOwner, settingsOwner), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(home + "/victim.txt").constData(), 0600), 0);
        QMap<QString, QString> linksBefore;
        for (const QString& made : QString::fromUtf8(c.links).split(' ')) {
            const QString name = made.section('=', 0, 0);
            const QString target = made.section('=', 1).section(':', 0, 0).replace("{home}", home);
            const QString owner = made.section(':', -1);
            const QByteArray at = QFile::encodeName(shared + "/" + name);
            ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), at.constData()), 0);
            const uid_t uid = owner == "other" ? otherPerson : owner == "owner" ? settingsOwner : 0;
            ASSERT_EQ(::lchown(at.constData(), uid, uid), 0);
            linksBefore.insert(name, target);
        }

        EXPECT_EQ(exportAs(settingsOwner, shared + "/" + c.chosen, R"({"days": {}})").toStdString(),
            (QByteArray(c.said).isEmpty() ? QStringLiteral("Statistics exported.") : QString::fromUtf8(c.said).replace("{shared}", shared)).toStdString());

        for (auto it = linksBefore.begin(); it != linksBefore.end(); ++it) {
            QByteArray text(4096, '\0');
            const ssize_t length = ::readlink(QFile::encodeName(shared + "/" + it.key()).constData(), text.data(), size_t(text.size()));
            EXPECT_EQ(QFile::decodeName(text.left(length < 0 ? 0 : length)), it.value()) << "the link " << it.key().toStdString() << " as it was";
        }
        EXPECT_EQ(QDir(shared).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System), QStringList(linksBefore.keys()))
            << "nothing made beside them";
        EXPECT_EQ(contentOf(home + "/victim.txt").toStdString(), (c.writesTheOwnersFile ? QByteArray(R"({"days": {}})") : victimBytes).toStdString());
        EXPECT_EQ(QDir(home).entryList(QDir::Files | QDir::Hidden), QStringList { "victim.txt" }) << "nothing made in the owner's home";
        EXPECT_EQ(permissionsOf(home + "/victim.txt"), mode_t(0600));
    }
}
