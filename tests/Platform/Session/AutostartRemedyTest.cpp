// A refused autostart entry says what to do about it: the place, and a command the person can run
// there, which, run as the person, mends it so that the same switch then works; a place that nothing of
// theirs can change sends them to its owner or an administrator and offers no command.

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

// A command pasted by the person into bash, the shell of a Debian terminal: its exit status.
int typedAs(uid_t person, const QString& command)
{
    const QByteArray line = command.toUtf8();
    return test::runAsUser(person, { }, [&] { return ::execl("/bin/bash", "bash", "--norc", "-c", line.constData(), nullptr) == 0 ? 0 : 127; });
}

bool ownedBy(const QString& path, uid_t user, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    return ::lchown(name.constData(), user, user) == 0 && (mode == 0 || ::chmod(name.constData(), mode) == 0);
}

bool madeFile(const QString& path, uid_t owner)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && ownedBy(path, owner, 0644);
}

// Each owner (the person, root, another person) with each place on the way to the autostart folder (the
// folder itself, a link standing for it, a file where it goes, its configuration folder closed): what is
// said names the place that refused and whose it is, the link that leads there too by where it leads,
// and a command on a line of its own that the person, run as it stands, mends it with, so that the switch
// then works both ways; a command of the person's own (chmod, setfacl) only for a place of theirs, and
// otherwise one that puts the place out of the way where it stands in a folder of theirs. Where none
// can, its owner or an administrator is asked. A folder that is not used holds no entry to remove: a
// turn off there says that it cannot be read.
TEST(AutostartRemedy, EachRefusalNamesACommandThatMendsItOrWhoCan)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs two people, played through user IDs that only root can take";
    // The places: {H} the person's home (theirs, 0755), {C} its configuration folder (theirs, 0700;
    // "my config", a blank in its name), {A} its autostart folder, {T} a folder of the other person's
    // and {R} one of root's beside the home; {q…} the same as a shell takes them. `config` may be set to
    // another configuration folder.
    const struct {
        const char* what;
        std::function<bool(const QString& root, QString& config)> setUp; // false: this system cannot
        bool on;
        const char* said;
        const char* command; // in what is said, run as the person; empty: none is offered
    } cases[] = {
        // The person's own places.
        { "an autostart folder of the person's that every user may write into",
            [](const QString&, QString& config) {
                return QDir().mkpath(config + "/autostart") && ownedBy(config + "/autostart", settingsOwner, 0777);
            },
            true,
            "The login item {A}/com.kestrune.tavirel.desktop could not be written: its folder {A} has mode 0777, which lets every user "
            "write into it. To mend it, run:\nchmod go-w {qA}\nthen turn the switch on again.",
            "chmod go-w {qA}" },
        { "an access list that lets another person write into the person's autostart folder",
            [](const QString&, QString& config) {
                return QDir().mkpath(config + "/autostart") && ownedBy(config + "/autostart", settingsOwner, 0700)
                    && typedAs(0, QStringLiteral("setfacl -m u:60002:rwx '%1/autostart'").arg(config)) == 0;
            },
            true,
            "The login item {A}/com.kestrune.tavirel.desktop could not be written: its folder {A} lets user ID 60002 write into it "
            "through its access list (ACL). To mend it, run:\nsetfacl -b {qA} && chmod go-w {qA}\nthen turn the switch on again.",
            "setfacl -b {qA} && chmod go-w {qA}" },
        { "the person's own link to another person's folder",
            [](const QString& root, QString& config) { return QFile::link(root + "/theirs", config + "/autostart") && ownedBy(config + "/autostart", settingsOwner, 0); },
            true,
            "The login item {A}/com.kestrune.tavirel.desktop could not be written: its folder {A} belongs to user ID 60002, not to you. "
            "{qA} is a link to {T}. To mend it, remove that link and make a folder of your own in its place:\nrm {qA} && mkdir {qA}\n"
            "then turn the switch on again.",
            "rm {qA} && mkdir {qA}" },
        { "the person's link to a folder within another person's folder, said by where it leads",
            [](const QString& root, QString& config) {
                return QDir().mkpath(root + "/theirs/sub") && ownedBy(root + "/theirs/sub", otherPerson, 0755)
                    && QFile::link(root + "/theirs/sub", config + "/autostart") && ownedBy(config + "/autostart", settingsOwner, 0);
            },
            true,
            "The login item {A}/com.kestrune.tavirel.desktop could not be written: the folder {T} on the way to it belongs to user ID "
            "60002, not to you. {qA} is a link to {T}/sub. To mend it, remove that link and make a folder of your own in its place:\n"
            "rm {qA} && mkdir {qA}\nthen turn the switch on again.",
            "rm {qA} && mkdir {qA}" },
        { "a file of the person's where the autostart folder goes",
            [](const QString&, QString& config) { return madeFile(config + "/autostart", settingsOwner); },
            true,
            "The autostart folder {A} could not be created: Not a directory. {qA} is not a folder and is yours. To mend it, move it aside "
            "and make a folder of your own in its place:\nmv {qA} {qA.old} && mkdir {qA}\nthen turn the switch on again.",
            "mv {qA} {qA.old} && mkdir {qA}" },
        { "a configuration folder of the person's closed to them",
            [](const QString&, QString& config) { return ownedBy(config, settingsOwner, 0500); },
            true,
            "The autostart folder {A} could not be created: Permission denied. {qC} is yours, but closed to you. To mend it, run:\n"
            "chmod u+rwx {qC}\nthen turn the switch on again.",
            "chmod u+rwx {qC}" },
        // Root's places in the person's folders: root may share them on purpose, but the person can
        // put them out of the way.
        { "an autostart folder of root's that every user may write into",
            [](const QString&, QString& config) { return QDir().mkpath(config + "/autostart") && ownedBy(config + "/autostart", 0, 0777); },
            true,
            "The login item {A}/com.kestrune.tavirel.desktop could not be written: its folder {A} has mode 0777, which lets every user "
            "write into it. {qA} belongs to root. To mend it, move it aside and make a folder of your own in its place:\n"
            "mv {qA} {qA.old} && mkdir {qA}\nthen turn the switch on again.",
            "mv {qA} {qA.old} && mkdir {qA}" },
        { "an autostart folder of root's that only root may write into",
            [](const QString&, QString& config) { return QDir().mkpath(config + "/autostart") && ownedBy(config + "/autostart", 0, 0755); },
            true,
            "The login item {A}/com.kestrune.tavirel.desktop could not be written: Permission denied. {qA} belongs to root and is closed "
            "to you. To mend it, move it aside and make a folder of your own in its place:\nmv {qA} {qA.old} && mkdir {qA}\nthen turn "
            "the switch on again.",
            "mv {qA} {qA.old} && mkdir {qA}" },
        { "root's link to a folder of root's",
            [](const QString& root, QString& config) { return QFile::link(root + "/roots", config + "/autostart") && ownedBy(config + "/autostart", 0, 0); },
            true,
            "The login item {A}/com.kestrune.tavirel.desktop could not be written: Permission denied. {qA} is a link to {R}, which "
            "belongs to root. To mend it, remove that link and make a folder of your own in its place:\nrm {qA} && mkdir {qA}\nthen "
            "turn the switch on again.",
            "rm {qA} && mkdir {qA}" },
        { "the same link, the switch turned off with an entry there",
            [](const QString& root, QString& config) {
                return madeFile(root + "/roots/com.kestrune.tavirel.desktop", 0) && QFile::link(root + "/roots", config + "/autostart")
                    && ownedBy(config + "/autostart", 0, 0);
            },
            false,
            "The login item {A}/com.kestrune.tavirel.desktop could not be removed: Permission denied. {qA} is a link to {R}, which "
            "belongs to root. To mend it, remove that link and make a folder of your own in its place:\nrm {qA} && mkdir {qA}\nthen "
            "turn the switch off again.",
            "rm {qA} && mkdir {qA}" },
        { "a file of root's where the autostart folder goes",
            [](const QString&, QString& config) { return madeFile(config + "/autostart", 0); },
            true,
            "The autostart folder {A} could not be created: Not a directory. {qA} is not a folder and belongs to root. To mend it, move "
            "it aside and make a folder of your own in its place:\nmv {qA} {qA.old} && mkdir {qA}\nthen turn the switch on again.",
            "mv {qA} {qA.old} && mkdir {qA}" },
        { "a configuration folder of root's closed to the person",
            [](const QString&, QString& config) { return ownedBy(config, 0, 0700); },
            true,
            "The autostart folder {A} could not be created: Permission denied. {qC} belongs to root and is closed to you. To mend it, "
            "move it aside and make a folder of your own in its place:\nmv {qC} {qC.old} && mkdir {qC}\nthen turn the switch on again.",
            "mv {qC} {qC.old} && mkdir {qC}" },
        // The other person's places in the person's folders.
        { "an autostart folder of the other person's",
            [](const QString&, QString& config) { return QDir().mkpath(config + "/autostart") && ownedBy(config + "/autostart", otherPerson, 0755); },
            true,
            "The login item {A}/com.kestrune.tavirel.desktop could not be written: its folder {A} belongs to user ID 60002, not to you. "
            "To mend it, move it aside and make a folder of your own in its place:\nmv {qA} {qA.old} && mkdir {qA}\nthen turn the switch "
            "on again.",
            "mv {qA} {qA.old} && mkdir {qA}" },
        { "an autostart folder of the other person's, the switch turned off: no entry of Tavirel's is there to remove",
            [](const QString&, QString& config) { return QDir().mkpath(config + "/autostart") && ownedBy(config + "/autostart", otherPerson, 0755); },
            false,
            "The login item {A}/com.kestrune.tavirel.desktop cannot be read: its folder {A} belongs to user ID 60002, not to you. To mend "
            "it, move it aside and make a folder of your own in its place:\nmv {qA} {qA.old} && mkdir {qA}\nthen turn the switch off "
            "again.",
            "mv {qA} {qA.old} && mkdir {qA}" },
        { "the same, where autostart.old is taken",
            [](const QString&, QString& config) {
                return QDir().mkpath(config + "/autostart") && ownedBy(config + "/autostart", otherPerson, 0755)
                    && madeFile(config + "/autostart.old", settingsOwner);
            },
            true,
            "The login item {A}/com.kestrune.tavirel.desktop could not be written: its folder {A} belongs to user ID 60002, not to you. "
            "To mend it, move it aside and make a folder of your own in its place:\nmv {qA} {qA.old.2} && mkdir {qA}\nthen turn the "
            "switch on again.",
            "mv {qA} {qA.old.2} && mkdir {qA}" },
        { "the other person's link",
            [](const QString& root, QString& config) {
                return QFile::link(root + "/theirs", config + "/autostart") && ownedBy(config + "/autostart", otherPerson, 0);
            },
            true,
            "The login item {A}/com.kestrune.tavirel.desktop could not be written: its folder {A} is a link that belongs to user ID "
            "60002, not to you. To mend it, remove that link and make a folder of your own in its place:\nrm {qA} && mkdir {qA}\nthen "
            "turn the switch on again.",
            "rm {qA} && mkdir {qA}" },
        { "a file of the other person's where the autostart folder goes",
            [](const QString&, QString& config) { return madeFile(config + "/autostart", otherPerson); },
            true,
            "The autostart folder {A} could not be created: Not a directory. {qA} is not a folder and belongs to user ID 60002. To mend "
            "it, move it aside and make a folder of your own in its place:\nmv {qA} {qA.old} && mkdir {qA}\nthen turn the switch on "
            "again.",
            "mv {qA} {qA.old} && mkdir {qA}" },
        { "a configuration folder of the other person's closed to the person",
            [](const QString&, QString& config) { return ownedBy(config, otherPerson, 0700); },
            true,
            "The login item {A}/com.kestrune.tavirel.desktop could not be written: the folder {C} on the way to it belongs to user ID "
            "60002, not to you. To mend it, move it aside and make a folder of your own in its place:\nmv {qC} {qC.old} && mkdir {qC}\n"
            "then turn the switch on again.",
            "mv {qC} {qC.old} && mkdir {qC}" },
        // Nothing of the person's mends these: the place stands in no folder of theirs.
        { "the other person's link in a shared folder of root's",
            [](const QString& root, QString& config) {
                config = root + "/shared space";
                return QDir().mkpath(config) && ownedBy(config, 0, 01777) && QFile::link(root + "/theirs", config + "/autostart")
                    && ownedBy(config + "/autostart", otherPerson, 0);
            },
            true,
            "The login item {A}/com.kestrune.tavirel.desktop could not be written: its folder {A} is a link that belongs to user ID "
            "60002, not to you. Only the owner of the folder it stands in (root) or an administrator can remove the link {qA}: ask them "
            "to, then turn the switch on again.",
            "" },
        { "root's link to a folder of root's, in a shared folder of root's",
            [](const QString& root, QString& config) {
                config = root + "/shared space";
                return QDir().mkpath(config) && ownedBy(config, 0, 01777) && QFile::link(root + "/roots", config + "/autostart")
                    && ownedBy(config + "/autostart", 0, 0);
            },
            true,
            "The login item {A}/com.kestrune.tavirel.desktop could not be written: Permission denied. Only its owner (root) or an "
            "administrator can change {R}, where the link {qA} leads: ask them to, then turn the switch on again.",
            "" },
        { "the other person's autostart folder in a configuration folder of root's",
            [](const QString& root, QString& config) {
                config = root + "/roots";
                return QDir().mkpath(config + "/autostart") && ownedBy(config + "/autostart", otherPerson, 0755);
            },
            true,
            "The login item {A}/com.kestrune.tavirel.desktop could not be written: its folder {A} belongs to user ID 60002, not to you. "
            "Only its owner (user ID 60002) or an administrator can change {A}: ask them to, then turn the switch on again.",
            "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir temp;
        const QString root = QFileInfo(temp.path()).canonicalFilePath();
        ASSERT_EQ(::chmod(QFile::encodeName(root).constData(), 0755), 0);
        const QString home = root + "/home";
        QString config = home + "/my config";
        ASSERT_TRUE(QDir().mkpath(config) && QDir().mkpath(root + "/theirs") && QDir().mkpath(root + "/roots"));
        ASSERT_TRUE(ownedBy(home, settingsOwner, 0755) && ownedBy(config, settingsOwner, 0700));
        ASSERT_TRUE(ownedBy(root + "/theirs", otherPerson, 0755) && ownedBy(root + "/roots", 0, 0755));
        if (!c.setUp(root, config)) {
            std::cout << "[ SKIPPED  ] " << c.what << ": this system cannot set it up\n";
            continue;
        }
        const QString autostart = config + "/autostart";
        const auto filled = [&](QString text) {
            const auto quoted = [](const QString& path) { return "'" + path + "'"; };
            return text.replace("{qA.old.2}", quoted(autostart + ".old.2"))
                .replace("{qA.old}", quoted(autostart + ".old"))
                .replace("{qA}", quoted(autostart))
                .replace("{qC.old}", quoted(config + ".old"))
                .replace("{qC}", quoted(config))
                .replace("{A}", autostart)
                .replace("{C}", config)
                .replace("{T}", root + "/theirs")
                .replace("{R}", root + "/roots");
        };
        EXPECT_EQ(switchedAs(settingsOwner, config, c.on).toStdString(), filled(c.said).toStdString());
        if (QByteArray(c.command).isEmpty())
            continue;
        ASSERT_TRUE(filled(c.said).split('\n').contains(filled(c.command))) << "the command on a line of its own";
        ASSERT_EQ(typedAs(settingsOwner, filled(c.command)), 0) << filled(c.command).toStdString();
        // Mended: the switch works both ways.
        EXPECT_EQ(switchedAs(settingsOwner, config, true).toStdString(), "done");
        EXPECT_TRUE(QFileInfo(autostart + "/com.kestrune.tavirel.desktop").isFile());
        EXPECT_EQ(switchedAs(settingsOwner, config, false).toStdString(), "done");
        EXPECT_FALSE(QFileInfo::exists(autostart + "/com.kestrune.tavirel.desktop"));
    }
}

} // namespace
