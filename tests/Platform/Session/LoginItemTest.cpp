#include "Platform/Session/LoginItem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "Platform/Session/AutostartLoginItem.h"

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
