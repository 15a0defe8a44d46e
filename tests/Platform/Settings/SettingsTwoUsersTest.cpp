#include "Core/Clock.h"
#include "Platform/Settings/FileDefaults.h"
#include "support/OtherUser.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

using namespace tavirel;
using tavirel::test::otherPerson;
using tavirel::test::settingsOwner;

namespace {

const FixedClock twoUsersClock(1700000000);
const QByteArray victimBytes = "My private notes, no settings at all.\n";

void writeTwoUserFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray twoUserBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

void ownAs(const QString& path, uid_t user, gid_t group, mode_t mode)
{
    ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), user, group), 0) << std::strerror(errno);
    if (!QFileInfo(path).isSymLink()) {
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << std::strerror(errno);
    }
}

// What a suite opened by the settings owner says and reads: its write problem, and the value of "flag".
QString askAsOwner(const QString& folder, const std::function<void(FileDefaults&)>& also = { })
{
    int pipe[2];
    if (::pipe(pipe) != 0)
        return "(no pipe)";
    const int status = tavirel::test::runAsUser(settingsOwner, { }, [&] {
        ::close(pipe[0]);
        FileDefaults suite("suite", twoUsersClock, folder);
        const auto flag = suite.boolValue("flag");
        if (also)
            also(suite);
        const auto problem = suite.writeProblem();
        const QByteArray said = (problem ? problem->reason : QString("writable")).toUtf8() + "|flag "
            + (flag ? (*flag ? "true" : "false") : "absent");
        return ::write(pipe[1], said.constData(), size_t(said.size())) == said.size() ? 0 : 1;
    });
    ::close(pipe[1]);
    QByteArray said;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, n);
    ::close(pipe[0]);
    return status == 0 ? QString::fromUtf8(said) : QStringLiteral("(the owner's process ended with %1)").arg(status);
}

QString groupName(gid_t group)
{
    const struct group* entry = ::getgrgid(group);
    return entry ? QString::fromLocal8Bit(entry->gr_name) : QString::number(group);
}

// The tree of a case: <root> (root's, 0755) holding owner/ (the owner's home, with victim.txt, 0600) and
// config/ (the configuration folder) with config/tavirel, the settings folder.
struct TwoUserTree {
    QTemporaryDir dir;
    QString root, victim, config, folder;
    TwoUserTree()
    {
        root = QFileInfo(dir.path()).canonicalFilePath();
        victim = root + "/owner/victim.txt";
        config = root + "/config";
        folder = config + "/tavirel";
    }
    void make()
    {
        ASSERT_EQ(::chmod(QFile::encodeName(root).constData(), 0755), 0);
        ASSERT_TRUE(QDir().mkpath(root + "/owner"));
        ownAs(root + "/owner", settingsOwner, settingsOwner, 0700);
        writeTwoUserFile(victim, victimBytes);
        ownAs(victim, settingsOwner, settingsOwner, 0600);
        ASSERT_TRUE(QDir().mkpath(folder));
        ownAs(config, settingsOwner, settingsOwner, 0755);
        ownAs(folder, settingsOwner, settingsOwner, 0700);
        writeTwoUserFile(folder + "/suite.json", R"({"flag":{"bool":false}})");
        ownAs(folder + "/suite.json", settingsOwner, settingsOwner, 0600);
    }
};

bool runsAsRoot() { return ::geteuid() == 0; }

} // namespace

// Another user who may rename in the settings folder or above it swaps a link to one of the owner's
// files in and out of the settings file's place, over and over, while the owner's program tries to save
// again and again. A place another user may write never passes the check, so every one of those saves
// is refused, whatever the moment of the swap: no save follows their link, the owner's file stays byte
// for byte, and the settings are said not to be the owner's own, in one sentence naming the folder and
// the fault. Each way in is one row: an access list (the mode still shows 0770), a group-writable folder
// whose group holds other people too, and a configuration folder the other user owns.
TEST(SettingsTwoUsers, EverySaveIsRefusedWhileAnotherUsersSwapLoopRunsAndNoneIsRedirected)
{
    if (!runsAsRoot())
        GTEST_SKIP() << "needs two people, played through user IDs that only root can take";
    const std::optional<gid_t> sharedGroup = tavirel::test::groupWithMembers();
    const struct {
        const char* what;
        std::function<void(TwoUserTree&)> open; // what lets the other user in
        bool swapsFolders;                     // the other user swaps the settings folder, not the file
        std::vector<gid_t> otherGroups;
        QString why; // {folder}, {config}
    } cases[] = {
        { "an access list on the settings folder",
          [](TwoUserTree& tree) {
              ASSERT_EQ(QProcess::execute("setfacl", { "-m", QStringLiteral("u:%1:rwx").arg(otherPerson), tree.folder }), 0);
          },
          false, { }, QStringLiteral("its folder {folder} lets user ID %1 write into it through its access list (ACL)").arg(otherPerson) },
        { "a group-writable settings folder whose group holds other people",
          [&](TwoUserTree& tree) { ownAs(tree.folder, settingsOwner, *sharedGroup, 0770); }, false,
          { sharedGroup.value_or(0) },
          QStringLiteral("its folder {folder} has mode 0770, which lets the group %1 write into it, and other users are in that group")
              .arg(groupName(sharedGroup.value_or(0))) },
        { "a configuration folder of the other user's", [](TwoUserTree& tree) { ownAs(tree.config, otherPerson, otherPerson, 0755); },
          true, { }, QStringLiteral("the folder {config} on the way to it belongs to user ID %1, not to you").arg(otherPerson) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.otherGroups.empty() && c.otherGroups.front() == 0) {
            ADD_FAILURE() << "this system has no group with members to test with";
            continue;
        }
        TwoUserTree tree;
        tree.make();
        c.open(tree);
        // The other user's loop: a link of theirs to the owner's file, exchanged with the settings file
        // (or a folder of theirs holding such a link, exchanged with the settings folder) without end.
        const QByteArray here = QFile::encodeName(c.swapsFolders ? tree.folder : tree.folder + "/suite.json");
        const QByteArray decoy = QFile::encodeName(c.swapsFolders ? tree.config + "/decoy" : tree.folder + "/decoy");
        const QByteArray victim = QFile::encodeName(tree.victim);
        // The loop starts once the owner's program has read its settings, as it would while one runs.
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        const pid_t swapper = tavirel::test::startAsUser(otherPerson, c.otherGroups, [&] {
            char started = 0;
            if (::read(go[0], &started, 1) != 1)
                return 3;
            if (c.swapsFolders) {
                if (::mkdir(decoy.constData(), 0755) != 0 || ::symlink(victim.constData(), (decoy + "/suite.json").constData()) != 0)
                    return 2;
            } else if (::symlink(victim.constData(), decoy.constData()) != 0) {
                return 2;
            }
            for (;;)
                ::renameat2(AT_FDCWD, here.constData(), AT_FDCWD, decoy.constData(), RENAME_EXCHANGE);
        });
        ASSERT_GT(swapper, 0);
        // Many saves while the loop runs.
        ::close(go[0]);
        const QString said = askAsOwner(tree.folder, [&](FileDefaults& suite) {
            if (::write(go[1], "g", 1) != 1)
                return;
            QElapsedTimer saving;
            saving.start();
            for (int64_t n = 0; saving.elapsed() < 1000; ++n)
                suite.setInteger("count", n);
        });
        ::close(go[1]);
        ::kill(swapper, SIGKILL);
        ::waitpid(swapper, nullptr, 0);

        EXPECT_EQ(twoUserBytes(tree.victim).toStdString(), victimBytes.toStdString()) << "the owner's file, byte for byte";
        EXPECT_EQ(QFileInfo(tree.victim).permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        QString why = c.why;
        why.replace("{folder}", tree.folder).replace("{config}", tree.config);
        EXPECT_EQ(said.section('|', 0, 0).toStdString(), why.toStdString());
    }
}

// Only what the user or root owns is trusted on the whole way a settings file is reached: a link of
// another user's as the configuration folder, or in the middle of the path the settings file's own link
// names, is not followed, and nothing of the owner's is written through it. A settings file linked into
// a folder of root's (an administrator's defaults) is read, and a write to it fails with the system's
// reason, naming the folder.
TEST(SettingsTwoUsers, OnlyTheUsersAndRootsFoldersAndLinksAreFollowed)
{
    if (!runsAsRoot())
        GTEST_SKIP() << "needs two people, played through user IDs that only root can take";
    const struct {
        const char* what;
        std::function<void(TwoUserTree&)> make;
        QString folder; // the settings folder handed to the suite ({root}, {folder})
        QString said;   // {root}
    } cases[] = {
        { "the configuration folder reached through the other user's link",
          [](TwoUserTree& tree) {
              ASSERT_TRUE(QFile::link(tree.config, tree.root + "/theirs"));
              ownAs(tree.root + "/theirs", otherPerson, otherPerson, 0);
          },
          "{root}/theirs/tavirel",
          QStringLiteral("it leads through the link {root}/theirs, which belongs to user ID %1, not to you|flag absent").arg(otherPerson) },
        { "the settings file's link leads through the other user's link",
          [](TwoUserTree& tree) {
              ASSERT_TRUE(QFile::link(tree.root + "/owner", tree.root + "/relay"));
              ownAs(tree.root + "/relay", otherPerson, otherPerson, 0);
              QFile::remove(tree.folder + "/suite.json");
              ASSERT_TRUE(QFile::link(tree.root + "/relay/victim.txt", tree.folder + "/suite.json"));
              ownAs(tree.folder + "/suite.json", settingsOwner, settingsOwner, 0);
          },
          "{folder}",
          QStringLiteral("it leads through the link {root}/relay, which belongs to user ID %1, not to you|flag absent").arg(otherPerson) },
        { "the settings file linked into a folder of root's",
          [](TwoUserTree& tree) {
              ASSERT_TRUE(QDir().mkpath(tree.root + "/defaults"));
              ASSERT_EQ(::chmod(QFile::encodeName(tree.root + "/defaults").constData(), 0755), 0);
              writeTwoUserFile(tree.root + "/defaults/suite.json", R"({"flag":{"bool":true}})");
              ASSERT_EQ(::chmod(QFile::encodeName(tree.root + "/defaults/suite.json").constData(), 0644), 0);
              QFile::remove(tree.folder + "/suite.json");
              ASSERT_TRUE(QFile::link(tree.root + "/defaults/suite.json", tree.folder + "/suite.json"));
              ownAs(tree.folder + "/suite.json", settingsOwner, settingsOwner, 0);
          },
          "{folder}", "it links into {root}/defaults: Permission denied|flag true" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TwoUserTree tree;
        tree.make();
        c.make(tree);
        QString folder = c.folder;
        folder.replace("{root}", tree.root).replace("{folder}", tree.folder);
        const QString said = askAsOwner(folder, [](FileDefaults& suite) { suite.setBool("flag", false); });
        QString expected = c.said;
        EXPECT_EQ(said.toStdString(), expected.replace("{root}", tree.root).toStdString());
        EXPECT_EQ(twoUserBytes(tree.victim).toStdString(), victimBytes.toStdString()) << "the owner's file, byte for byte";
    }
}
