#include "Platform/Session/LoginItem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "Platform/Files/PathName.h"
#include "Platform/Session/AutostartLoginItem.h"
#include "support/OtherUserTells.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tavirel;

namespace {

// Reads an Exec value back the way a desktop reads it: the key file's string escapes first, then the
// doubled percent signs, then the quoting rule.
QStringList parseExec(const QString& value)
{
    QString unescaped;
    for (int i = 0; i < value.size(); ++i) {
        if (value[i] == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar next = value[++i];
            unescaped += next == QLatin1Char('n') ? QChar('\n') : next == QLatin1Char('t') ? QChar('\t')
                : next == QLatin1Char('r')                                                 ? QChar('\r')
                                                                                           : next;
        } else {
            unescaped += value[i];
        }
    }
    unescaped.replace(QStringLiteral("%%"), QStringLiteral("%"));
    QStringList arguments;
    QString current;
    bool inQuotes = false, any = false;
    for (int i = 0; i < unescaped.size(); ++i) {
        const QChar c = unescaped[i];
        if (inQuotes && c == QLatin1Char('\\') && i + 1 < unescaped.size()) {
            current += unescaped[++i];
        } else if (c == QLatin1Char('"')) {
            inQuotes = !inQuotes;
            any = true;
        } else if (c == QLatin1Char(' ') && !inQuotes) {
            if (any)
                arguments << current;
            current.clear();
            any = false;
        } else {
            current += c;
            any = true;
        }
    }
    if (any)
        arguments << current;
    return arguments;
}

QString readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class ConfigHome {
public:
    explicit ConfigHome(const QString& path)
        : previous_(qgetenv("XDG_CONFIG_HOME"))
        , had_(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(path));
    }
    ~ConfigHome()
    {
        if (had_)
            qputenv("XDG_CONFIG_HOME", previous_);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }

private:
    QByteArray previous_;
    bool had_;
};

} // namespace

TEST(AutostartLoginItem, ExecQuotingSurvivesEveryReservedCharacter)
{
    const QStringList commands[] = {
        { "/usr/bin/tavirel" },
        { "/opt/My Apps/Tavirel \"Beta\"/tavirel", "--flag" },
        { "/home/o'neil/bin/ta$vi`rel", "100%", "back\\slash" },
        { "/tmp/new\nline\tand tab", "" },
    };
    for (const QStringList& command : commands)
        EXPECT_EQ(parseExec(AutostartLoginItem::execValue(command)), command) << command.join('|').toStdString();

    // The written form, pinned once: quotes around every argument, backslashes doubled by the string rule.
    EXPECT_EQ(AutostartLoginItem::execValue({ "/a b/t\"a$%" }), QStringLiteral("\"/a b/t\\\\\"a\\\\$%%\""));
}

TEST(AutostartLoginItem, RegisterWritesTheEntryInTheConfigFolderAndUnregisterRemovesIt)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const ConfigHome home(temp.path() + "/config");
    const QStringList command { temp.path() + "/My \"Apps\"/tavirel" };
    AutostartLoginItem item({ }, command);
    const QString path = temp.path() + "/config/autostart/com.kestrune.tavirel.desktop";
    EXPECT_EQ(item.entryPath(), path);
    EXPECT_EQ(item.isRegistered(), false);

    item.registerItem();
    EXPECT_EQ(item.isRegistered(), true);
    const QString text = readFile(path);
    ASSERT_TRUE(text.startsWith("[Desktop Entry]\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nType=Application\n"));
    const auto lines = text.split('\n');
    const auto exec = std::find_if(lines.begin(), lines.end(), [](const QString& l) { return l.startsWith("Exec="); });
    ASSERT_NE(exec, lines.end());
    EXPECT_EQ(parseExec(exec->mid(5)), command);

    item.registerItem(); // registering again rewrites the same entry
    EXPECT_EQ(readFile(path), text);
    item.unregisterItem();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(item.isRegistered(), false);
    EXPECT_NO_THROW(item.unregisterItem());
}

// The desktop's session settings switch an entry off in place instead of deleting it.
TEST(AutostartLoginItem, AnEntryTheDesktopSwitchedOffDoesNotCountAsRegistered)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    AutostartLoginItem item(temp.path());
    item.registerItem();
    const QString original = readFile(item.entryPath());
    const struct {
        const char* extra;
        bool registered;
    } cases[] = {
        { "Hidden=true\n", false },
        { "X-GNOME-Autostart-enabled = false\n", false },
        { "Hidden=false\n", true },
        { "[Desktop Action x]\nHidden=true\n", true },
    };
    for (const auto& c : cases) {
        QString text = original;
        text.replace("X-GNOME-Autostart-enabled=true\n", "");
        QFile file(item.entryPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write((text + QString::fromLatin1(c.extra)).toUtf8());
        file.close();
        EXPECT_EQ(item.isRegistered(), c.registered) << c.extra;
    }
}

// What stands in the entry's place and is no file starts nothing at login, and says so at once: a
// folder there, read as a file, fails every read without reaching an end, and the model asks at every
// start and after every refused change. Asked in a child process that is given 5 s, so that a reader
// that never ends fails here instead of stopping the test program.
TEST(AutostartLoginItem, AFolderInTheEntrysPlaceCountsAsNoEntry)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    AutostartLoginItem item(temp.path());
    for (const char* inside : { "", "/x" }) {
        SCOPED_TRACE(inside[0] ? "a folder with something in it" : "an empty folder");
        ASSERT_TRUE(QDir().mkpath(item.entryPath() + QString::fromLatin1(inside)));
        const pid_t child = ::fork();
        if (child == 0) {
            ::alarm(5);
            const auto registered = item.isRegistered();
            ::_exit(!registered ? 2 : *registered ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_FALSE(WIFSIGNALED(status)) << "still reading after 5 s";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "answered " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1)
                                                                   << " (0: not registered, 1: registered, 2: cannot tell)";
    }
}

TEST(AutostartLoginItem, FailuresThrowWithTheirCodeAndText)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    // A plain file where a folder must be: even root cannot make a folder below it.
    QFile blocker(temp.path() + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    {
        AutostartLoginItem item(temp.path() + "/file");
        try {
            item.registerItem();
            FAIL() << "no error";
        } catch (const LoginItemError& error) {
            EXPECT_EQ(error.code(), LoginItemError::Code::folderNotCreated);
            EXPECT_TRUE(error.description().startsWith("The autostart folder " + temp.path() + "/file/autostart could not be created: "))
                << error.what();
        }
    }
    {
        // A non-empty folder in the entry's place can be neither replaced nor removed.
        ASSERT_TRUE(QDir().mkpath(temp.path() + "/c/autostart/com.kestrune.tavirel.desktop/x"));
        AutostartLoginItem item(temp.path() + "/c");
        try {
            item.registerItem();
            FAIL() << "no error";
        } catch (const LoginItemError& error) {
            EXPECT_EQ(error.code(), LoginItemError::Code::notWritten);
            EXPECT_TRUE(error.description().startsWith("The login item " + item.entryPath() + " could not be written: "));
        }
        try {
            item.unregisterItem();
            FAIL() << "no error";
        } catch (const LoginItemError& error) {
            EXPECT_EQ(error.code(), LoginItemError::Code::notRemoved);
            EXPECT_TRUE(error.description().startsWith("The login item " + item.entryPath() + " could not be removed: "));
        }
    }
}

// The entry is written through the autostart folder as opened and judged, as the settings folder is.
// Under a shared configuration folder (1777), another person's autostart/ with a link named like the
// entry to one of the owner's files is refused in one sentence, and that file stays byte for byte; in
// the owner's own folder, a link standing in the entry's place is replaced by the entry, and the file
// it named is not written.
TEST(AutostartLoginItem, TheEntryIsWrittenOnlyThroughAFolderTheUserCanTrust)
{
    using tavirel::test::otherPerson;
    using tavirel::test::settingsOwner;
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs two people, played through user IDs that only root can take";
    const QByteArray notes = "My own notes.\n";
    const struct {
        const char* what;
        uid_t autostartOwner;
        mode_t autostartMode;
        const char* said; // empty: written
    } cases[] = {
        { "the other person's autostart folder", otherPerson, 0777,
          "The login item {autostart}/com.kestrune.tavirel.desktop could not be written: its folder {autostart} belongs to user ID "
          "60002, not to you. Only its owner (user ID 60002) or an administrator can change {autostart}: ask them to, then turn "
          "the switch on again." },
        { "the owner's autostart folder with a link in the entry's place", settingsOwner, 0700, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir temp;
        const QString root = QFileInfo(temp.path()).canonicalFilePath();
        const QString shared = root + "/shared";
        const QString autostart = shared + "/autostart";
        const QString mine = root + "/owner/notes.txt";
        ASSERT_EQ(::chmod(QFile::encodeName(root).constData(), 0755), 0);
        ASSERT_TRUE(QDir().mkpath(autostart));
        ASSERT_TRUE(QDir().mkpath(root + "/owner"));
        ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
        QFile file(mine);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(notes);
        file.close();
        for (const QString& path : { root + "/owner", mine })
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), settingsOwner, settingsOwner), 0);
        ASSERT_TRUE(QFile::link(mine, autostart + "/com.kestrune.tavirel.desktop"));
        ASSERT_EQ(::lchown(QFile::encodeName(autostart + "/com.kestrune.tavirel.desktop").constData(), c.autostartOwner, c.autostartOwner), 0);
        ASSERT_EQ(::chown(QFile::encodeName(autostart).constData(), c.autostartOwner, c.autostartOwner), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(autostart).constData(), c.autostartMode), 0);

        const auto output = tavirel::test::outputAsUser(settingsOwner, { }, [&] {
            QByteArray said = "written";
            try {
                AutostartLoginItem(shared, { "/usr/bin/tavirel" }).registerItem();
            } catch (const LoginItemError& error) {
                said = error.description().toUtf8();
            }
            return said;
        });
        ASSERT_TRUE(output);
        const QByteArray said = *output;
        QFile after(mine);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll().toStdString(), notes.toStdString()) << "the owner's file, byte for byte";
        if (QByteArray(c.said).isEmpty()) {
            EXPECT_EQ(said.toStdString(), "written");
            const QString entry = autostart + "/com.kestrune.tavirel.desktop";
            EXPECT_FALSE(QFileInfo(entry).isSymLink());
            EXPECT_TRUE(readFile(entry).startsWith("[Desktop Entry]\n"));
        } else {
            EXPECT_EQ(QString::fromUtf8(said).toStdString(), QString::fromUtf8(c.said).replace("{autostart}", autostart).toStdString());
        }
    }
}

// Where the entry cannot be read (its folder is another person's, so Tavirel neither writes nor reads it),
// whether Tavirel starts at login cannot be told: that is said at start, with the place and what mends it,
// in the words a turn there meets; a turn off there says the same, never that an entry that is not there
// "could not be removed". In a folder the person may use, nothing is said.
TEST(AutostartLoginItem, AnEntryThatCannotBeReadIsSaidInTheWordsOfATurn)
{
    using tavirel::test::otherPerson;
    using tavirel::test::settingsOwner;
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs two people, played through user IDs that only root can take";
    QTemporaryDir temp;
    const QString root = QFileInfo(temp.path()).canonicalFilePath();
    const QString config = root + "/config", autostart = config + "/autostart";
    ASSERT_TRUE(QDir().mkpath(autostart));
    for (const auto& [path, owner] : { std::pair { root, uid_t(0) }, std::pair { config, settingsOwner }, std::pair { autostart, otherPerson } }) {
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), owner, owner), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0755), 0);
    }
    const auto output = tavirel::test::outputAsUser(settingsOwner, { }, [&] {
        AutostartLoginItem item(config, { "/usr/bin/tavirel" });
        QByteArray said = item.isRegistered() ? "(told)" : "(cannot tell)";
        for (const bool shownOn : { true, false })
            said += '|' + (item.unreadable(shownOn) ? item.unreadable(shownOn)->description().toUtf8() : QByteArray("(nothing)"));
        try {
            item.unregisterItem();
            said += "|(removed)";
        } catch (const LoginItemError& error) {
            said += '|' + QByteArray(error.code() == LoginItemError::Code::notRead ? "notRead:" : "other:") + error.description().toUtf8();
        }
        return said;
    });
    ASSERT_TRUE(output);
    const QString reason = QStringLiteral("The login item %1/com.kestrune.tavirel.desktop cannot be read: its folder %1 belongs to user ID 60002, not "
                                          "to you. To mend it, move it aside and make a folder of your own in its place:\nmv %1 %1.old && mkdir %1\n")
                               .arg(autostart);
    EXPECT_EQ(QString::fromUtf8(*output).split('|'),
        QStringList({ "(cannot tell)", reason + "then turn the switch off and on again.",
            reason + "then turn the switch on if Tavirel is to start at login.", "notRead:" + reason + "then turn the switch off again." }));

    // The folder mended as said: told, and nothing to say.
    ASSERT_EQ(::chown(QFile::encodeName(autostart).constData(), settingsOwner, settingsOwner), 0);
    const auto mended = tavirel::test::outputAsUser(settingsOwner, { }, [&] {
        AutostartLoginItem item(config, { "/usr/bin/tavirel" });
        return QByteArray(item.isRegistered() == false && !item.unreadable(true) ? "told" : "not told");
    });
    EXPECT_EQ(mended.value_or("(failed)").toStdString(), "told");
}

// An entry that would start nothing is not written: the switch would show on, the desktop would accept
// the entry, and nothing would start at login. A program path that is not UTF-8 cannot be named in a
// desktop entry at all, and no path is no program.
TEST(AutostartLoginItem, AnEntryThatWouldStartNothingIsRefused)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const struct {
        const char* what;
        QStringList command;
        const char* reason;
    } cases[] = {
        { "a path that is not UTF-8", { PathName::fromBytes("/opt/caf\xe9/bin/tavirel") },
          "the program's path /opt/caf$'\\xe9'/bin/tavirel holds bytes that are not UTF-8, which a desktop entry cannot name. To mend "
          "it, start Tavirel from a folder whose path is UTF-8, then turn the switch on again." },
        { "no path", { QString() }, "the path of the program to start cannot be read" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AutostartLoginItem item(temp.path(), c.command);
        try {
            item.registerItem();
            FAIL() << "written";
        } catch (const LoginItemError& error) {
            EXPECT_EQ(error.code(), LoginItemError::Code::notWritten);
            EXPECT_EQ(error.description().toStdString(), ("The login item " + item.entryPath() + " could not be written: " + c.reason).toStdString());
        }
        EXPECT_FALSE(QFileInfo::exists(item.entryPath()));
        EXPECT_EQ(item.isRegistered(), false);
    }
}
