#include "Platform/Settings/SettingsOwnership.h"
#include "support/OtherUserTells.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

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
        // The command on a line of its own, so that nothing of the sentence sticks to it.
        const QString start = "To use it, run:\n", end = "\nor start Tavirel with XDG_CONFIG_HOME set to a folder of your own.";
        ASSERT_TRUE(remedy.startsWith(start) && remedy.endsWith(end)) << remedy.toStdString();
        const QString command = remedy.mid(start.size(), remedy.size() - start.size() - end.size());
        EXPECT_EQ(QProcess::execute("sh", { "-c", command }), 0) << command.toStdString();
        EXPECT_TRUE(std::holds_alternative<SettingsPlace>(SettingsOwnership::open(file, false))) << "trusted once mended: " << command.toStdString();
    }
}

// The remedy names a command only where one of the user's mends the place, and that command, run by the
// user, mends it: chmod or setfacl for a place the user owns; for a place of root's or of another user's
// (a folder that people share through its group, as /srv/shared of group staff may be) that stands in a
// folder of the user's, moving it aside (a folder made in its place), and for a link there, removing it.
// Elsewhere a place of root's sends the person to root or elsewhere, and one of another user's only
// elsewhere. Each owner with each fault, on the settings folder itself, on a folder on the way, on the
// settings file, and a link standing for the settings folder that leads to another user's folder.
TEST(SettingsOwnership, OnlyCommandsThePersonCanRunAreSaid)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs places of root's and of other people's, for a user ID that only root can take";
    const struct group* staff = ::getgrnam("staff");
    if (!staff)
        GTEST_SKIP() << "needs the group staff, a group that lists no one and is no user's primary group";
    const gid_t staffGroup = staff->gr_gid;
    using test::otherPerson;
    using test::settingsOwner;
    const QString run = "To use it, run:\n%1\nor start Tavirel with XDG_CONFIG_HOME set to a folder of your own.";
    const QString elsewhere = "To use it, start Tavirel with XDG_CONFIG_HOME set to a folder of your own.";
    const QString askRoot = "To use it, start Tavirel with XDG_CONFIG_HOME set to a folder of your own, or ask its owner, root, to let no one else %1.";
    // Whose a place is, where the reason does not say it: root's.
    const QString setAside = "%1To use it, move it aside and make a folder of your own in its place:\nmv {place} {place}.old && mkdir {place}\nor "
                             "start Tavirel with XDG_CONFIG_HOME set to a folder of your own.";
    const QString fileAside = "%1To use it, move it aside:\nmv {place} {place}.old\nor start Tavirel with XDG_CONFIG_HOME set to a folder of your own.";
    const QString rootsPlace = "{place} belongs to root. ";
    const QString removeLink = "%1remove that link and make a folder of your own in its place:\nrm {place} && mkdir {place}\nor start Tavirel with "
                               "XDG_CONFIG_HOME set to a folder of your own.";
    enum class Place { settingsFolder, onTheWay, settingsFile, link };
    enum class Fault { othersWrite, groupWrite, accessList };
    const struct {
        uid_t owner;
        Place place;
        Fault fault;
        QString remedy; // {place} for the place at fault
    } cases[] = {
        { settingsOwner, Place::settingsFolder, Fault::othersWrite, run.arg("chmod go-w {place}") },
        { settingsOwner, Place::settingsFolder, Fault::groupWrite, run.arg("chmod go-w {place}") },
        { settingsOwner, Place::settingsFolder, Fault::accessList, run.arg("setfacl -b {place} && chmod go-w {place}") },
        { settingsOwner, Place::onTheWay, Fault::othersWrite, run.arg("chmod go-w {place}") },
        { settingsOwner, Place::onTheWay, Fault::groupWrite, run.arg("chmod go-w {place}") },
        { settingsOwner, Place::onTheWay, Fault::accessList, run.arg("setfacl -b {place} && chmod go-w {place}") },
        { settingsOwner, Place::settingsFile, Fault::othersWrite, run.arg("chmod go-w {place}") },
        { settingsOwner, Place::settingsFile, Fault::groupWrite, run.arg("chmod go-w {place}") },
        { settingsOwner, Place::settingsFile, Fault::accessList, run.arg("setfacl -b {place} && chmod go-w {place}") },
        { 0, Place::settingsFolder, Fault::othersWrite, setAside.arg(rootsPlace) },
        { 0, Place::settingsFolder, Fault::groupWrite, setAside.arg(rootsPlace) },
        { 0, Place::settingsFolder, Fault::accessList, setAside.arg(rootsPlace) },
        { 0, Place::onTheWay, Fault::othersWrite, askRoot.arg("write into it") },
        { 0, Place::onTheWay, Fault::groupWrite, askRoot.arg("write into it") },
        { 0, Place::onTheWay, Fault::accessList, askRoot.arg("write into it") },
        { 0, Place::settingsFile, Fault::othersWrite, fileAside.arg(rootsPlace) },
        { 0, Place::settingsFile, Fault::groupWrite, fileAside.arg(rootsPlace) },
        { 0, Place::settingsFile, Fault::accessList, fileAside.arg(rootsPlace) },
        { otherPerson, Place::settingsFolder, Fault::othersWrite, setAside.arg("") },
        { otherPerson, Place::settingsFolder, Fault::groupWrite, setAside.arg("") },
        { otherPerson, Place::settingsFolder, Fault::accessList, setAside.arg("") },
        { otherPerson, Place::onTheWay, Fault::othersWrite, elsewhere },
        { otherPerson, Place::onTheWay, Fault::groupWrite, elsewhere },
        { otherPerson, Place::onTheWay, Fault::accessList, elsewhere },
        { otherPerson, Place::settingsFile, Fault::othersWrite, fileAside.arg("") },
        { otherPerson, Place::settingsFile, Fault::groupWrite, fileAside.arg("") },
        { otherPerson, Place::settingsFile, Fault::accessList, fileAside.arg("") },
        // A link standing for the settings folder, to a folder of the other user's (the fault is theirs).
        { settingsOwner, Place::link, Fault::othersWrite, removeLink.arg("{place} is a link to {theirs}. To use it, ") },
        { 0, Place::link, Fault::othersWrite, removeLink.arg("{place} is a link to {theirs}. To use it, ") },
        { otherPerson, Place::link, Fault::othersWrite, removeLink.arg("To use it, ") },
    };
    for (const auto& c : cases) {
        const char* placeWords[] = { "the settings folder", "a folder on the way", "the settings file", "a link for the settings folder" };
        const char* faultWords[] = { "every user may write", "the group staff may write", "another user may write through its access list" };
        SCOPED_TRACE(testing::Message() << "owner " << c.owner << ", " << placeWords[int(c.place)] << ", " << faultWords[int(c.fault)]);
        QTemporaryDir temp;
        const QString root = QFileInfo(temp.path()).canonicalFilePath();
        const QString shared = root + "/shared", folder = shared + "/tavirel", file = folder + "/suite.json";
        ASSERT_TRUE(QDir().mkpath(folder));
        {
            QFile made(file);
            ASSERT_TRUE(made.open(QIODevice::WriteOnly));
        }
        // Everything the user's own and no one else's to write, but the place at fault.
        const auto own = [](const QString& path, uid_t owner, gid_t group, mode_t mode) {
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), owner, group), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
        };
        own(root, 0, 0, 0755);
        own(shared, settingsOwner, settingsOwner, 0755);
        own(folder, settingsOwner, settingsOwner, 0700);
        own(file, settingsOwner, settingsOwner, 0600);
        const QString place = c.place == Place::settingsFolder || c.place == Place::link ? folder : c.place == Place::onTheWay ? shared : file;
        const bool isFile = c.place == Place::settingsFile;
        const QString theirs = root + "/theirs";
        if (c.place == Place::link) {
            ASSERT_TRUE(QDir(folder).removeRecursively() && QDir().mkpath(theirs) && QFile::link(theirs, folder));
            own(theirs, otherPerson, otherPerson, 0755);
            ASSERT_EQ(::lchown(QFile::encodeName(folder).constData(), c.owner, c.owner), 0);
        } else switch (c.fault) {
        case Fault::othersWrite:
            own(place, c.owner, c.owner, isFile ? 0666 : 0777);
            break;
        case Fault::groupWrite:
            own(place, c.owner, staffGroup, isFile ? 0664 : 0775);
            break;
        case Fault::accessList:
            own(place, c.owner, c.owner, isFile ? 0644 : 0755);
            ASSERT_EQ(QProcess::execute("setfacl", { "-m", QStringLiteral("u:%1:rwx").arg(otherPerson), place }), 0);
            break;
        }

        // What the user is told, and whether the command said, run by the user, makes the place trusted.
        const QByteArray fileBytes = QFile::encodeName(file);
        const test::ToldByUser told = test::runAsUserTelling(settingsOwner, { }, [&](int toldTo) {
            const auto refused = SettingsOwnership::open(QFile::decodeName(fileBytes), false);
            const auto* refusal = std::get_if<SettingsOwnership::Refusal>(&refused);
            QByteArray said = refusal ? refusal->remedy.toUtf8() : QByteArray("(trusted)");
            // The command is the line of its own after what it does.
            const qsizetype end = said.indexOf("\nor start");
            const qsizetype start = said.lastIndexOf(":\n", end) + 2;
            if (end > 0 && start > 1) {
                const QByteArray command = said.mid(start, end - start);
                const int ran = std::system(command.constData());
                const bool mended = std::holds_alternative<SettingsPlace>(SettingsOwnership::open(QFile::decodeName(fileBytes), false));
                said += ran == 0 && mended ? "|mended" : "|not mended";
            }
            return test::tell(toldTo, said) ? 0 : 1;
        });
        ASSERT_EQ(told.status, 0);
        QString expected = QString(c.remedy).replace("{place}", place).replace("{theirs}", theirs);
        if (expected.contains(":\n"))
            expected += "|mended";
        EXPECT_EQ(QString::fromUtf8(told.said).toStdString(), expected.toStdString());
    }
}
