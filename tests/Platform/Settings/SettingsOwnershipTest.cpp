#include "Platform/Settings/SettingsOwnership.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tavirel;

// What to do about settings that are not the user's own is a command that names the place, which the
// person may copy and run as it stands: run by the shell, it makes the place one the check trusts, for
// a folder whose name holds a space and a quote too, through its mode and through an access list.
TEST(SettingsOwnership, TheCommandSaidMendsThePlaceItNames)
{
    QTemporaryDir temp;
    const QString folder = QFileInfo(temp.path()).canonicalFilePath() + "/it's my config/tavirel";
    const QString file = folder + "/suite.json";
    const struct {
        const char* what;
        mode_t mode;
        const char* accessList;
    } cases[] = {
        { "every user may write it", 0777, "" },
        { "another user may write it through its access list", 0700, "u:60002:rwx" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.mode), 0);
        if (QByteArray(c.accessList).size() > 0) {
            ASSERT_EQ(QProcess::execute("setfacl", { "-m", c.accessList, folder }), 0);
        }
        auto refused = SettingsOwnership::open(file, false);
        ASSERT_TRUE(std::holds_alternative<SettingsOwnership::Refusal>(refused));
        const QString remedy = std::get<SettingsOwnership::Refusal>(refused).remedy;
        const QString start = "To use it, run ", end = ", or start Tavirel with XDG_CONFIG_HOME set to a folder of your own.";
        ASSERT_TRUE(remedy.startsWith(start) && remedy.endsWith(end)) << remedy.toStdString();
        const QString command = remedy.mid(start.size(), remedy.size() - start.size() - end.size());
        EXPECT_EQ(QProcess::execute("sh", { "-c", command }), 0) << command.toStdString();
        EXPECT_TRUE(std::holds_alternative<SettingsPlace>(SettingsOwnership::open(file, false))) << "trusted once mended: " << command.toStdString();
    }
}
