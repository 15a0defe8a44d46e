// A refused autostart entry says what to do about it: the place, and a command the person can run
// there, which, run as the person, mends it so that the same switch then works; a place that is not
// theirs to change sends them to its owner or an administrator and offers no command.

#include "Platform/Session/AutostartLoginItem.h"
#include "Platform/Session/LoginItemError.h"
#include "support/OtherUserTells.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <iostream>

using namespace tavirel;

namespace {

using test::otherPerson;
using test::settingsOwner;

// The switch turned on or off by the person with the entry under `config`: the refusal's words, or
// "done".
QString switchedAs(uid_t person, const QString& config, bool on)
{
    const auto said = test::outputAsUser(person, { }, [&] {
        try {
            AutostartLoginItem item(config, { QStringLiteral("/usr/bin/tavirel") });
            if (on)
                item.registerItem();
            else
                item.unregisterItem();
        } catch (const LoginItemError& error) {
            return error.description().toUtf8();
        }
        return QByteArray("done");
    });
    return said ? QString::fromUtf8(*said) : QStringLiteral("(the person's process failed)");
}

// A command typed into a shell by the person: its exit status.
int typedAs(uid_t person, const QString& command)
{
    const QByteArray line = command.toUtf8();
    return test::runAsUser(person, { }, [&] { return ::execl("/bin/sh", "sh", "-c", line.constData(), nullptr) == 0 ? 0 : 127; });
}

bool ownedBy(const QString& path, uid_t user, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    return ::lchown(name.constData(), user, user) == 0 && (mode == 0 || ::chmod(name.constData(), mode) == 0);
}

TEST(AutostartRemedy, EachRefusalNamesACommandThatMendsItOrWhoCan)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs two people, played through user IDs that only root can take";
    // {C} the configuration folder, {A} its autostart folder, {qC} and {qA} the same as a shell takes
    // them: the configuration folder's name has a blank in it.
    const struct {
        const char* what;
        std::function<bool(const QString& root, QString& config)> setUp; // false: this system cannot
        bool on;
        const char* said;
        const char* command; // in what is said, run as the person; empty: none is offered
    } cases[] = {
        { "another person's link as the autostart folder",
            [](const QString& root, QString& config) {
                return QDir().mkpath(root + "/theirs") && QFile::link(root + "/theirs", config + "/autostart")
                    && ownedBy(config + "/autostart", otherPerson, 0);
            },
            true,
            "The login item {A}/com.kestrune.tavirel.desktop could not be written: its folder {A} is a link that belongs to user ID "
            "60002, not to you. To mend it, remove that link and make a folder of your own in its place: rm {qA} && mkdir {qA}, then "
            "turn the switch off and on again.",
            "rm {qA} && mkdir {qA}" },
        { "the same link, the switch turned off",
            [](const QString& root, QString& config) {
                return QDir().mkpath(root + "/theirs") && QFile::link(root + "/theirs", config + "/autostart")
                    && ownedBy(config + "/autostart", otherPerson, 0);
            },
            false,
            "The login item {A}/com.kestrune.tavirel.desktop could not be removed: its folder {A} is a link that belongs to user ID "
            "60002, not to you. To mend it, remove that link and make a folder of your own in its place: rm {qA} && mkdir {qA}, then "
            "turn the switch on and off again.",
            "rm {qA} && mkdir {qA}" },
        { "another person's link in a shared folder of root's",
            [](const QString& root, QString& config) {
                config = root + "/shared space";
                return QDir().mkpath(config) && ownedBy(config, 0, 01777) && QDir().mkpath(root + "/theirs")
                    && QFile::link(root + "/theirs", config + "/autostart") && ownedBy(config + "/autostart", otherPerson, 0);
            },
            true,
            "The login item {A}/com.kestrune.tavirel.desktop could not be written: its folder {A} is a link that belongs to user ID "
            "60002, not to you. Only the owner of the folder it stands in or an administrator can remove the link {qA}: ask them to, "
            "then turn the switch off and on again.",
            "" },
        { "an autostart folder every user may write into",
            [](const QString&, QString& config) {
                return QDir().mkpath(config + "/autostart") && ownedBy(config + "/autostart", settingsOwner, 0777);
            },
            true,
            "The login item {A}/com.kestrune.tavirel.desktop could not be written: its folder {A} has mode 0777, which lets every user "
            "write into it. To mend it, run chmod go-w {qA}, then turn the switch off and on again.",
            "chmod go-w {qA}" },
        { "an access list that lets another person write into the autostart folder",
            [](const QString&, QString& config) {
                return QDir().mkpath(config + "/autostart") && ownedBy(config + "/autostart", settingsOwner, 0700)
                    && typedAs(0, QStringLiteral("setfacl -m u:60002:rwx '%1/autostart'").arg(config)) == 0;
            },
            true,
            "The login item {A}/com.kestrune.tavirel.desktop could not be written: its folder {A} lets user ID 60002 write into it "
            "through its access list (ACL). To mend it, run setfacl -b {qA} && chmod go-w {qA}, then turn the switch off and on again.",
            "setfacl -b {qA} && chmod go-w {qA}" },
        { "another person's autostart folder",
            [](const QString&, QString& config) {
                return QDir().mkpath(config + "/autostart") && ownedBy(config + "/autostart", otherPerson, 0755);
            },
            true,
            "The login item {A}/com.kestrune.tavirel.desktop could not be written: its folder {A} belongs to user ID 60002, not to you. "
            "Only its owner or an administrator can change {qA}: ask them to, then turn the switch off and on again.",
            "" },
        { "a file where the autostart folder goes",
            [](const QString&, QString& config) {
                QFile file(config + "/autostart");
                return file.open(QIODevice::WriteOnly) && ownedBy(config + "/autostart", settingsOwner, 0600);
            },
            true,
            "The autostart folder {A} could not be created: Not a directory. {qA} is not a folder: to mend it, move it aside with "
            "mv {qA} {qA.old}, then turn the switch on again.",
            "mv {qA} {qA.old}" },
        { "a configuration folder closed to its owner",
            [](const QString&, QString& config) { return ownedBy(config, settingsOwner, 0500); },
            true,
            "The autostart folder {A} could not be created: Permission denied. To mend it, run chmod u+rwx {qC}, then turn the switch "
            "on again.",
            "chmod u+rwx {qC}" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir temp;
        const QString root = QFileInfo(temp.path()).canonicalFilePath();
        ASSERT_EQ(::chmod(QFile::encodeName(root).constData(), 0755), 0);
        QString config = root + "/my config";
        ASSERT_TRUE(QDir().mkpath(config));
        ASSERT_TRUE(ownedBy(config, settingsOwner, 0700));
        if (!c.setUp(root, config)) {
            std::cout << "[ SKIPPED  ] " << c.what << ": this system cannot set it up\n";
            continue;
        }
        const QString autostart = config + "/autostart";
        const auto filled = [&](QString text) {
            return text.replace("{qA.old}", "'" + autostart + ".old'")
                .replace("{qA}", "'" + autostart + "'")
                .replace("{qC}", "'" + config + "'")
                .replace("{A}", autostart)
                .replace("{C}", config);
        };
        EXPECT_EQ(switchedAs(settingsOwner, config, c.on).toStdString(), filled(c.said).toStdString());
        if (QByteArray(c.command).isEmpty())
            continue;
        ASSERT_TRUE(filled(c.said).contains(filled(c.command)));
        ASSERT_EQ(typedAs(settingsOwner, filled(c.command)), 0) << filled(c.command).toStdString();
        // Mended: the switch works both ways.
        EXPECT_EQ(switchedAs(settingsOwner, config, true).toStdString(), "done");
        EXPECT_TRUE(QFileInfo(autostart + "/com.kestrune.tavirel.desktop").isFile());
        EXPECT_EQ(switchedAs(settingsOwner, config, false).toStdString(), "done");
        EXPECT_FALSE(QFileInfo::exists(autostart + "/com.kestrune.tavirel.desktop"));
    }
}

} // namespace
