#include "Platform/Files/TrustedFolder.h"
#include "support/OtherUserTells.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace tavirel;
using Stop = TrustedFolder::Stop;

namespace {

// A group and password database of the test's own, answered through the trust check's lookups.
struct AccountBook {
    struct User {
        std::string name;
        uid_t uid;
        gid_t gid;
    };
    struct Group {
        std::string name;
        gid_t gid;
        std::vector<std::string> members;
    };
    std::vector<User> users;
    std::vector<Group> groups;
    int groupError = 0;      // every group lookup answers it
    int rangeAnswers = 0;    // this many group lookups answer ERANGE first, whatever the buffer
    int listingError = 0;    // the listing of users stops with it after the first user
    size_t listed = 0;
};

// Lays `strings` out in `buffer` after an array of their pointers, as the system's lookups do; false
// where the buffer is too small.
bool layOut(const std::vector<std::string>& strings, char* buffer, size_t size, std::vector<char*>& placed)
{
    size_t needed = (strings.size() + 1) * sizeof(char*);
    for (const std::string& s : strings)
        needed += s.size() + 1;
    if (needed > size)
        return false;
    char** pointers = reinterpret_cast<char**>(buffer);
    char* at = buffer + (strings.size() + 1) * sizeof(char*);
    placed.clear();
    for (size_t i = 0; i < strings.size(); ++i) {
        std::memcpy(at, strings[i].c_str(), strings[i].size() + 1);
        pointers[i] = at;
        placed.push_back(at);
        at += strings[i].size() + 1;
    }
    pointers[strings.size()] = nullptr;
    return true;
}

int fillUser(const AccountBook::User& user, struct passwd* entry, char* buffer, size_t size, struct passwd** found)
{
    std::vector<char*> placed;
    if (!layOut({ user.name, "x" }, buffer, size, placed))
        return ERANGE;
    *entry = { };
    entry->pw_name = placed[0];
    entry->pw_passwd = placed[1];
    entry->pw_uid = user.uid;
    entry->pw_gid = user.gid;
    *found = entry;
    return 0;
}

TrustedFolder::Lookups lookupsOf(AccountBook& book)
{
    TrustedFolder::Lookups lookups = TrustedFolder::Lookups::system();
    lookups.groupById = [&book](gid_t gid, struct group* entry, char* buffer, size_t size, struct group** found) {
        *found = nullptr;
        if (book.rangeAnswers > 0) {
            --book.rangeAnswers;
            return ERANGE;
        }
        if (book.groupError != 0)
            return book.groupError;
        for (const AccountBook::Group& group : book.groups) {
            if (group.gid != gid)
                continue;
            std::vector<std::string> strings = group.members;
            strings.push_back(group.name);
            std::vector<char*> placed;
            if (!layOut(strings, buffer, size, placed))
                return ERANGE;
            *entry = { };
            entry->gr_mem = reinterpret_cast<char**>(buffer);
            entry->gr_mem[group.members.size()] = nullptr; // the name is no member
            entry->gr_name = placed.back();
            entry->gr_gid = gid;
            *found = entry;
            return 0;
        }
        return 0;
    };
    lookups.userById = [&book](uid_t uid, struct passwd* entry, char* buffer, size_t size, struct passwd** found) {
        *found = nullptr;
        for (const AccountBook::User& user : book.users)
            if (user.uid == uid)
                return fillUser(user, entry, buffer, size, found);
        return 0;
    };
    lookups.rewindUsers = [&book] { book.listed = 0; };
    lookups.nextUser = [&book](struct passwd* entry, char* buffer, size_t size, struct passwd** found) {
        *found = nullptr;
        if (book.listingError != 0 && book.listed == 1)
            return book.listingError;
        if (book.listed >= book.users.size())
            return ENOENT;
        const int error = fillUser(book.users[book.listed], entry, buffer, size, found);
        if (error == 0)
            ++book.listed;
        return error;
    };
    lookups.endUsers = [] { };
    return lookups;
}

// Puts lookups in place for one case and the system's back after it.
struct LookupsInPlace {
    explicit LookupsInPlace(TrustedFolder::Lookups lookups) : replaced(TrustedFolder::useLookups(std::move(lookups))) { }
    ~LookupsInPlace() { TrustedFolder::useLookups(std::move(replaced)); }
    TrustedFolder::Lookups replaced;
};

void setMode(const QString& path, mode_t mode) { ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << std::strerror(errno); }

void setAccessList(const QString& path, const QString& entries)
{
    ASSERT_EQ(QProcess::execute("setfacl", { "-m", entries, path }), 0) << "setfacl -m " << entries.toStdString();
}

// What the walk says of the folder itself (or of `file` in it): nothing where it is trusted.
std::string verdictOn(const QString& folder, const QString& file)
{
    auto opened = TrustedFolder::open(folder);
    if (const auto* stopped = std::get_if<Stop>(&opened))
        return (stopped->path == folder ? "" : stopped->path.toStdString() + ": ") + stopped->words.toStdString()
            + (stopped->at == Stop::At::system ? "error " + std::to_string(stopped->error) : "");
    if (file.isEmpty())
        return "";
    auto entry = std::get<TrustedFolder>(opened).entry(QFile::encodeName(file));
    if (const auto* stopped = std::get_if<Stop>(&entry))
        return "entry stopped: " + stopped->words.toStdString();
    const auto fault = std::get<TrustedFolder::Entry>(entry).fault();
    return fault ? fault->words.toStdString() : "";
}

} // namespace

// A folder (or a file) that its group, or an access list, lets write is trusted only where no one but
// the user can write through them: a group holds the user alone only where the user is its one listed
// member, or it is the user's primary group listing no one else, and no other user has it as primary
// group. Whatever cannot be told counts as others: a group lookup that fails (ERANGE is asked again
// with more room, any other error refuses), a group the system does not know, a listed group with no
// members that is not the user's own, a password database that cannot be listed whole, an access list
// that cannot be read (anything but "no such attribute") or of an unknown version.
TEST(TrustedFolder, GroupsAndAccessListsLetOnlyTheUserWrite)
{
    const uid_t me = ::geteuid();
    constexpr gid_t myPrimary = 47001, crew = 47002;
    QTemporaryDir temp;
    const QString folder = QFileInfo(temp.path()).canonicalFilePath() + "/place";
    const gid_t owning = [&] {
        QDir().mkpath(folder);
        return gid_t(QFileInfo(folder).groupId());
    }();
    const AccountBook::User meInTheBook { "me", me, myPrimary };
    const AccountBook::User other { "alex", 60002, 60002 };
    std::vector<std::string> manyOthers;
    for (int n = 0; n < 7002; ++n)
        manyOthers.push_back("member" + std::to_string(n));
    // The folder's own access list read through an injected call (`attribute`: its answer there); every
    // other folder's as the system answers.
    struct Attribute {
        int error = 0;
        uint32_t version = 0;
    };
    const struct {
        const char* what;
        mode_t mode;
        const char* accessList; // setfacl -m entries; {crew} for the crew group's number
        std::function<void(AccountBook&)> book;
        std::optional<Attribute> attribute;
        const char* said; // empty: trusted
        bool onTheFile = false;
    } cases[] = {
        { "its group is the user's primary group and lists no one", 0770, "",
          [&](AccountBook& b) {
              b.users = { { "me", me, owning } };
              b.groups = { { "mine", owning, { } } };
          },
          { }, "" },
        { "its group lists the user alone", 0770, "",
          [&](AccountBook& b) {
              b.users = { meInTheBook, other };
              b.groups = { { "mine", owning, { "me" } } };
          },
          { }, "" },
        { "its group lists the user and another", 0770, "",
          [&](AccountBook& b) {
              b.users = { meInTheBook, other };
              b.groups = { { "pair", owning, { "me", "alex" } } };
          },
          { }, "has mode 0770, which lets the group pair write into it, and other users are in that group" },
        { "its group lists the user alone, and is another user's primary group", 0770, "",
          [&](AccountBook& b) {
              b.users = { meInTheBook, { "alex", 60002, owning } };
              b.groups = { { "mine", owning, { "me" } } };
          },
          { }, "has mode 0770, which lets the group mine write into it, and other users are in that group" },
        { "its group is the user's primary group, and another user's too", 0770, "",
          [&](AccountBook& b) {
              b.users = { { "me", me, owning }, { "alex", 60002, owning } };
              b.groups = { { "shared", owning, { } } };
          },
          { }, "has mode 0770, which lets the group shared write into it, and other users are in that group" },
        { "its group is not known to the system", 0770, "",
          [&](AccountBook& b) { b.users = { meInTheBook }; }, { },
          "has mode 0770, which lets group ID {owning} write into it, a group this system does not know" },
        { "its group lists no members and is not the user's own", 0770, "",
          [&](AccountBook& b) {
              b.users = { meInTheBook };
              b.groups = { { "users", owning, { } } };
          },
          { }, "has mode 0770, which lets the group users write into it, and that group is not your own" },
        { "the user's own entry is unknown, and the group lists no members", 0770, "",
          [&](AccountBook& b) { b.groups = { { "users", owning, { } } }; }, { },
          "has mode 0770, which lets the group users write into it, and that group is not your own" },
        { "its group cannot be read", 0770, "",
          [&](AccountBook& b) {
              b.users = { { "me", me, owning } };
              b.groups = { { "mine", owning, { } } };
              b.groupError = EIO;
          },
          { }, "has mode 0770, which lets group ID {owning} write into it, and who is in that group cannot be read (Input/output error)" },
        { "its group answers ERANGE twice before it fits", 0770, "",
          [&](AccountBook& b) {
              b.users = { meInTheBook };
              b.groups = { { "mine", owning, { "me" } } };
              b.rangeAnswers = 2;
          },
          { }, "" },
        { "its group of 7,002 members, more than 64 KiB", 0770, "",
          [&](AccountBook& b) {
              b.users = { meInTheBook };
              b.groups = { { "staff", owning, manyOthers } };
          },
          { }, "has mode 0770, which lets the group staff write into it, and other users are in that group" },
        { "the list of users cannot be read", 0770, "",
          [&](AccountBook& b) {
              b.users = { { "me", me, owning }, other };
              b.groups = { { "mine", owning, { } } };
              b.listingError = EIO;
          },
          { },
          "has mode 0770, which lets the group mine write into it, and the list of users, which tells who else is in that group, "
          "cannot be read (Input/output error)" },
        { "an access list letting another user write", 0750, "u:60002:rwx", [&](AccountBook& b) { b.users = { meInTheBook }; }, { },
          "lets user ID 60002 write into it through its access list (ACL)" },
        { "an access list letting another user write, its mask not", 0750, "u:60002:rwx,m::r-x",
          [&](AccountBook& b) { b.users = { meInTheBook }; }, { }, "" },
        { "an access list letting the user write", 0750, "u:{me}:rwx", [&](AccountBook& b) { b.users = { meInTheBook }; }, { }, "" },
        { "an access list letting a group of others write", 0750, "g:{crew}:rwx",
          [&](AccountBook& b) {
              b.users = { meInTheBook, other };
              b.groups = { { "crew", crew, { "alex" } } };
          },
          { }, "lets the group crew write into it through its access list (ACL), and other users are in that group" },
        { "an access list letting a group of the user alone write", 0750, "g:{crew}:rwx",
          [&](AccountBook& b) {
              b.users = { meInTheBook, other };
              b.groups = { { "crew", crew, { "me" } } };
          },
          { }, "" },
        { "an access list letting an empty group write", 0750, "g:{crew}:rwx",
          [&](AccountBook& b) {
              b.users = { meInTheBook };
              b.groups = { { "crew", crew, { } } };
          },
          { }, "lets the group crew write into it through its access list (ACL), and that group is not your own" },
        { "an access list letting its own group write, a group of others", 0700, "u:{me}:rwx,g::rwx",
          [&](AccountBook& b) {
              b.users = { meInTheBook, other };
              b.groups = { { "pair", owning, { "me", "alex" } } };
          },
          { }, "lets the group pair write into it through its access list (ACL), and other users are in that group" },
        { "no access list at all", 0755, "", [](AccountBook&) { }, Attribute { ENODATA, 0 }, "" },
        { "an access list that cannot be read: no /proc", 0755, "", [](AccountBook&) { }, Attribute { ENOENT, 0 },
          "has an access list (ACL) that cannot be read (No such file or directory), so who may write into it cannot be told" },
        // A file system that keeps no access lists: its mode bits alone judge, as getfacl and ls take it.
        { "no access lists on its file system", 0755, "", [](AccountBook&) { }, Attribute { EOPNOTSUPP, 0 }, "" },
        { "no access lists on its file system, its group of others may write", 0770, "",
          [&](AccountBook& b) {
              b.users = { meInTheBook, other };
              b.groups = { { "pair", owning, { "me", "alex" } } };
          },
          Attribute { EOPNOTSUPP, 0 }, "has mode 0770, which lets the group pair write into it, and other users are in that group" },
        { "an access list that cannot be read: input/output error", 0755, "", [](AccountBook&) { }, Attribute { EIO, 0 },
          "has an access list (ACL) that cannot be read (Input/output error), so who may write into it cannot be told" },
        { "an access list that cannot be read: permission denied", 0755, "", [](AccountBook&) { }, Attribute { EACCES, 0 },
          "has an access list (ACL) that cannot be read (Permission denied), so who may write into it cannot be told" },
        { "an access list of another version", 0755, "", [](AccountBook&) { }, Attribute { 0, 3 },
          "has an access list (ACL) of a version this program does not know (0x0003), so who may write into it cannot be told" },
        { "a settings file its group of others may write", 0660, "",
          [&](AccountBook& b) {
              b.users = { meInTheBook, other };
              b.groups = { { "pair", owning, { "me", "alex" } } };
          },
          { }, "has mode 0660, which lets the group pair write it, and other users are in that group", true },
        { "a settings file only the user's private group may write", 0660, "",
          [&](AccountBook& b) {
              b.users = { { "me", me, owning } };
              b.groups = { { "mine", owning, { } } };
          },
          { }, "", true },
        { "a settings file whose access list cannot be read", 0600, "", [](AccountBook&) { }, Attribute { EACCES, 0 },
          "has an access list (ACL) that cannot be read (Permission denied), so who may write it cannot be told", true },
        { "a settings file on a file system without access lists", 0600, "", [](AccountBook&) { }, Attribute { EOPNOTSUPP, 0 }, "", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = c.onTheFile ? QStringLiteral("suite.json") : QString();
        const QString judged = c.onTheFile ? folder + "/" + file : folder;
        if (c.onTheFile) {
            QFile made(judged);
            ASSERT_TRUE(made.open(QIODevice::WriteOnly));
            setMode(folder, 0700);
        }
        setMode(judged, c.mode);
        if (QByteArray(c.accessList).size() > 0)
            setAccessList(judged, QString::fromUtf8(c.accessList).replace("{crew}", QString::number(crew)).replace("{me}", QString::number(me)));
        AccountBook book;
        c.book(book);
        TrustedFolder::Lookups lookups = lookupsOf(book);
        struct stat target { };
        ASSERT_EQ(::stat(QFile::encodeName(judged).constData(), &target), 0);
        if (c.attribute) {
            // Only the place judged answers so; the folders on the way as the system does.
            const Attribute attribute = *c.attribute;
            const auto isTarget = [target](int descriptor) {
                struct stat info { };
                return ::fstat(descriptor, &info) == 0 && info.st_ino == target.st_ino && info.st_dev == target.st_dev;
            };
            lookups.attributeAt = [=](int descriptor, const char* name, void* value, size_t size) -> ssize_t {
                if (!isTarget(descriptor))
                    return ::fgetxattr(descriptor, name, value, size);
                if (attribute.error != 0) {
                    errno = attribute.error == ENOENT ? EBADF : attribute.error; // no /proc: the descriptor first asks there
                    return -1;
                }
                if (size < 4)
                    return 4 + 8 * 3;
                const uint32_t word = qToLittleEndian(attribute.version);
                std::memcpy(value, &word, 4);
                std::memset(static_cast<char*>(value) + 4, 0, std::min<size_t>(size - 4, 8 * 3));
                return ssize_t(std::min<size_t>(size, 4 + 8 * 3));
            };
            lookups.attributeOf = [=](const char* path, const char* name, void* value, size_t size) -> ssize_t {
                struct stat info { };
                if (::stat(path, &info) == 0 && info.st_ino == target.st_ino && info.st_dev == target.st_dev) {
                    errno = attribute.error;
                    return -1;
                }
                return ::getxattr(path, name, value, size);
            };
        }
        const LookupsInPlace inPlace(lookups);
        const std::string said = verdictOn(folder, file);
        EXPECT_EQ(said, QString::fromUtf8(c.said).replace("{owning}", QString::number(owning)).toStdString());
    }
}

// Links on the way are followed only so far as the system would: a chain of 40 links is walked, a
// 41st link, or a loop, stops the walk with the system's own reason, at the link.
TEST(TrustedFolder, LinksAreFollowedUpToTheSystemsBound)
{
    QTemporaryDir temp;
    const QString root = QFileInfo(temp.path()).canonicalFilePath();
    ASSERT_TRUE(QDir().mkpath(root + "/end"));
    // link0 -> link1 -> … -> link<n-1> -> end: n links.
    const auto chainOf = [&](int links, const QString& prefix) {
        for (int n = 0; n < links; ++n) {
            const QString target = n + 1 < links ? QStringLiteral("%1%2").arg(prefix).arg(n + 1) : QStringLiteral("end");
            EXPECT_TRUE(QFile::link(target, root + QStringLiteral("/%1%2").arg(prefix).arg(n)));
        }
        return root + "/" + prefix + "0";
    };
    auto forty = TrustedFolder::open(chainOf(40, "a"));
    ASSERT_TRUE(std::holds_alternative<TrustedFolder>(forty)) << std::get<Stop>(forty).path.toStdString();
    EXPECT_EQ(std::get<TrustedFolder>(forty).path(), root + "/end");

    auto fortyOne = TrustedFolder::open(chainOf(41, "b"));
    ASSERT_TRUE(std::holds_alternative<Stop>(fortyOne));
    EXPECT_EQ(std::get<Stop>(fortyOne).at, Stop::At::system);
    EXPECT_EQ(std::get<Stop>(fortyOne).error, ELOOP);
    EXPECT_EQ(std::get<Stop>(fortyOne).path, root + "/b40");

    ASSERT_TRUE(QFile::link("loop2", root + "/loop1"));
    ASSERT_TRUE(QFile::link("loop1", root + "/loop2"));
    auto loop = TrustedFolder::open(root + "/loop1");
    ASSERT_TRUE(std::holds_alternative<Stop>(loop));
    EXPECT_EQ(std::get<Stop>(loop).error, ELOOP);
    // The same for an entry's links.
    auto folder = TrustedFolder::open(root);
    ASSERT_TRUE(std::holds_alternative<TrustedFolder>(folder));
    auto entry = std::get<TrustedFolder>(folder).entry("loop1");
    ASSERT_TRUE(std::holds_alternative<Stop>(entry));
    EXPECT_EQ(std::get<Stop>(entry).error, ELOOP);
    EXPECT_TRUE(std::get<Stop>(entry).pastEntry);
}

// A walk that makes what is missing makes the folders a link of the user's own names, as mkdir -p
// would (0700 each); not those a link of root's names, for a user who is not root; and an entry's link
// (the settings file's own) never makes the folder it leads into.
TEST(TrustedFolder, FoldersAreMadeOnlyWhereTheUsersOwnLinkLeads)
{
    QTemporaryDir temp;
    const QString root = QFileInfo(temp.path()).canonicalFilePath();
    const auto isFolder = [](const QString& path) { return QFileInfo(path).isDir() && !QFileInfo(path).isSymLink(); };

    // The user's own link as the configuration folder, leading where nothing is yet.
    ASSERT_TRUE(QFile::link("dots/deep/config", root + "/config"));
    auto made = TrustedFolder::open(root + "/config/tavirel", true);
    ASSERT_TRUE(std::holds_alternative<TrustedFolder>(made)) << std::get<Stop>(made).error;
    EXPECT_EQ(std::get<TrustedFolder>(made).path(), root + "/dots/deep/config/tavirel");
    for (const char* part : { "/dots", "/dots/deep", "/dots/deep/config", "/dots/deep/config/tavirel" }) {
        EXPECT_TRUE(isFolder(root + part)) << part;
        struct stat info { };
        EXPECT_EQ(::stat(QFile::encodeName(root + part).constData(), &info) == 0 ? info.st_mode & 07777 : 0, 0700u) << part;
    }

    // The settings file's own link, leading into folders that are not there: nothing is made.
    ASSERT_TRUE(QFile::link("../../elsewhere/deeper/suite.json", root + "/dots/deep/config/tavirel/suite.json"));
    auto entry = std::get<TrustedFolder>(made).entry("suite.json");
    ASSERT_TRUE(std::holds_alternative<Stop>(entry));
    EXPECT_EQ(std::get<Stop>(entry).error, ENOENT);
    EXPECT_FALSE(QFileInfo::exists(root + "/dots/elsewhere")) << "never made where the file's link leads";

    // Root's link, for a user who is not root: the folder it names is not made, and the walk says why.
    if (::geteuid() != 0)
        GTEST_SKIP() << "a link of root's for another user needs root to make";
    ASSERT_EQ(::chmod(QFile::encodeName(root).constData(), 0755), 0);
    ASSERT_TRUE(QDir().mkpath(root + "/space"));
    ASSERT_EQ(::chown(QFile::encodeName(root + "/space").constData(), test::settingsOwner, test::settingsOwner), 0);
    ASSERT_TRUE(QFile::link("space/config", root + "/roots")); // root's link into the user's own folder
    const QByteArray asked = QFile::encodeName(root + "/roots/tavirel");
    const int status = test::runAsUser(test::settingsOwner, { }, [&] {
        auto opened = TrustedFolder::open(QFile::decodeName(asked), true);
        const Stop* stopped = std::get_if<Stop>(&opened);
        return stopped && stopped->at == Stop::At::system && stopped->error == ENOENT ? 0 : 1;
    });
    EXPECT_EQ(status, 0) << "the walk stops where root's link leads to nothing";
    EXPECT_FALSE(QFileInfo::exists(root + "/space/config")) << "nothing made where root's link leads";
}

// A file system that keeps no access lists at all (ramfs: every access-list read answers "not
// supported") is judged by its mode bits, as getfacl and ls take it: its root-owned mount point on the
// way and the user's folders on it are trusted, and a folder there that others may write through its
// mode or its group is still refused. Mounted as root in a private mount namespace, walked as a user.
TEST(TrustedFolder, AFileSystemWithoutAccessListsIsJudgedByItsModeBits)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a file system needs root, and the walk is made as another user, whose ID only root can take";
    QTemporaryDir temp;
    const QString root = QFileInfo(temp.path()).canonicalFilePath();
    const QString mount = root + "/ramfs";
    ASSERT_TRUE(QDir().mkpath(mount));
    ASSERT_EQ(::chmod(QFile::encodeName(root).constData(), 0755), 0);
    constexpr int cannotMount = 77;
    const test::ToldByUser told = test::runAsUserTelling(0, { }, [&](int toldTo) {
        const auto say = [toldTo](const QString& line) { return test::tell(toldTo, line.toUtf8() + '\n'); };
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount("ramfs", QFile::encodeName(mount).constData(), "ramfs", 0, "mode=0755") != 0) {
            say(QString::fromLocal8Bit(std::strerror(errno)));
            return cannotMount;
        }
        if (::getxattr(QFile::encodeName(mount).constData(), "system.posix_acl_access", nullptr, 0) >= 0 || errno != EOPNOTSUPP) {
            say("the file system answers an access-list read with something other than \"not supported\"");
            return 1;
        }
        const QByteArray home = QFile::encodeName(mount + "/home");
        if (::mkdir(home.constData(), 0700) != 0 || ::chown(home.constData(), test::settingsOwner, test::settingsOwner) != 0)
            return 2;
        for (const auto& [name, mode, group] : { std::tuple { "open", 0777, test::settingsOwner }, std::tuple { "grouped", 0770, gid_t(47003) } }) {
            const QByteArray folder = home + "/" + name;
            if (::mkdir(folder.constData(), 0700) != 0 || ::chown(folder.constData(), test::settingsOwner, group) != 0
                || ::chmod(folder.constData(), mode_t(mode)) != 0)
                return 3;
        }
        return test::runAsUser(test::settingsOwner, { }, [&] {
            auto made = TrustedFolder::open(mount + "/home/config/tavirel", true);
            say(std::holds_alternative<TrustedFolder>(made) ? QStringLiteral("made and trusted")
                                                             : std::get<Stop>(made).path + ": " + std::get<Stop>(made).words);
            for (const char* name : { "open", "grouped" })
                say(QString::fromStdString(verdictOn(mount + "/home/" + name, { })));
            return 0;
        });
    });
    if (told.status == cannotMount)
        GTEST_SKIP() << "ramfs cannot be mounted here: " << told.said.trimmed().toStdString();
    ASSERT_EQ(told.status, 0) << told.said.toStdString();
    EXPECT_EQ(told.said.toStdString(),
        "made and trusted\n"
        "has mode 0777, which lets every user write into it\n"
        "has mode 0770, which lets group ID 47003 write into it, a group this system does not know\n");
}
