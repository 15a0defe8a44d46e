// The one rule for what mends a refused place, as the settings and the login entry say it: a search for
// a name to move the place aside to always ends, and where no name beside the place can be told, what is
// said still mends it, run as it stands.

#include "Platform/Files/PathName.h"
#include "Platform/Session/AutostartLoginItem.h"
#include "Platform/Session/AutostartRemedy.h"
#include "Platform/Session/LoginItemError.h"
#include "Platform/Settings/SettingsOwnership.h"
#include "support/OtherUserTells.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

using namespace tavirel;

namespace {

using test::otherPerson;
using test::settingsOwner;

// What the person is told by `say`, which runs as them and is given 20 s: a search that never ends fails
// here instead of stopping the test program.
QString toldAs(uid_t person, const std::function<QString()>& say)
{
    const test::ToldByUser told = test::runAsUserTelling(person, { }, [&](int to) {
        ::alarm(20);
        return test::tell(to, PathName::toBytes(say())) ? 0 : 1;
    });
    if (told.status != 0)
        return QStringLiteral("(the person's process ended with %1, or was stopped)").arg(told.status);
    return PathName::fromBytes(told.said);
}

// The command in what is said: the line of its own that a triple click takes.
QString commandIn(const QString& said)
{
    for (const QString& line : said.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("mv ")) || line.startsWith(QLatin1String("rm ")) || line.startsWith(QLatin1String("chmod ")))
            return line;
    return { };
}

// A command pasted by the person into bash, from another folder than the program's: its exit status.
int typedAs(uid_t person, const QString& command)
{
    const QByteArray line = PathName::toBytes(command);
    return test::runAsUser(person, { }, [&] {
        return ::chdir("/") == 0 && ::execl("/bin/bash", "bash", "--norc", "-c", line.constData(), nullptr) == 0 ? 0 : 127;
    });
}

bool ownedBy(const QString& path, uid_t user, mode_t mode)
{
    const QByteArray name = PathName::toBytes(path);
    return ::chown(name.constData(), user, user) == 0 && ::chmod(name.constData(), mode) == 0;
}

uid_t ownerOf(const QString& path)
{
    struct stat info { };
    return ::lstat(PathName::toBytes(path).constData(), &info) == 0 ? info.st_uid : uid_t(-1);
}

// Both ways of saying it, for the configuration folder `config`: the settings' remedy after a start
// refused there, and the login entry's after the switch was turned on.
enum class Says { settings, loginItem };

QString refusalAt(Says says, const QString& config)
{
    if (says == Says::settings) {
        const auto refused = SettingsOwnership::open(config + QStringLiteral("/tavirel/suite.json"), true);
        const auto* refusal = std::get_if<SettingsOwnership::Refusal>(&refused);
        return refusal ? refusal->remedy : QStringLiteral("(used)");
    }
    try {
        AutostartLoginItem(config, { QStringLiteral("/usr/bin/tavirel") }).registerItem();
    } catch (const LoginItemError& error) {
        return error.description();
    }
    return QStringLiteral("(used)");
}

// Runs `check` for the settings and for the login entry, each with a home of the person's (0755) in a
// folder of root's of its own.
void forBothWays(const std::function<void(Says, const QString& home)>& check)
{
    for (const Says says : { Says::settings, Says::loginItem }) {
        SCOPED_TRACE(says == Says::settings ? "the settings" : "the login entry");
        QTemporaryDir temp;
        const QString root = QFileInfo(temp.path()).canonicalFilePath();
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/home")));
        ASSERT_TRUE(ownedBy(root, 0, 0755) && ownedBy(root + QStringLiteral("/home"), settingsOwner, 0755));
        check(says, root + QStringLiteral("/home"));
    }
}

} // namespace

// A configuration folder of another person's whose name is 252 bytes long stands in a folder of the
// person's: every name with ".old" after it is too long for the system, so the name is cut shorter,
// and the command, run as it stands, moves the folder aside and makes the person's own. Said at once
// by the settings and by the login entry alike.
TEST(PlaceRemedy, APlaceWhoseNameIsTooLongIsMovedAsideUnderAShorterName)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs two people, played through user IDs that only root can take";
    forBothWays([](Says says, const QString& home) {
        const QString config = home + QLatin1Char('/') + QString(252, QLatin1Char('n'));
        ASSERT_TRUE(QDir().mkpath(config));
        ASSERT_TRUE(ownedBy(config, otherPerson, 0755));

        const QString said = toldAs(settingsOwner, [&] { return refusalAt(says, config); });
        const QString command = commandIn(said);
        ASSERT_EQ(command.toStdString(), QStringLiteral("mv %1 %2.old && mkdir %1").arg(config, home + QLatin1Char('/') + QString(251, QLatin1Char('n'))).toStdString())
            << said.toStdString();
        ASSERT_EQ(typedAs(settingsOwner, command), 0) << command.toStdString();
        EXPECT_EQ(ownerOf(config), settingsOwner);
        EXPECT_EQ(toldAs(settingsOwner, [&] { return refusalAt(says, config); }).toStdString(), "(used)") << "mended";
    });
}

// Where the folder the place stands in cannot be searched, no name beside it can be told free (the
// system answers "permission denied" for every one): the search ends there, and the person is given the
// command that opens their folder to them; run, the next word moves the place aside, and that mends it.
// No walk meets this on its own (it could not have passed the folder), so the refused place is given as
// a walk would have stopped at it, for the settings and the login entry alike.
TEST(PlaceRemedy, AFolderThatCannotBeSearchedIsOpenedFirst)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs two people, played through user IDs that only root can take";
    forBothWays([](Says says, const QString& home) {
        const QString closed = home + "/closed";
        const QString config = closed + "/config";
        ASSERT_TRUE(QDir().mkpath(config));
        ASSERT_TRUE(ownedBy(config, otherPerson, 0755) && ownedBy(closed, settingsOwner, 0600));
        TrustedFolder::Stop stop;
        stop.at = TrustedFolder::Stop::At::folderOnTheWay;
        stop.path = config;
        stop.words = QStringLiteral("belongs to user ID 60002, not to you");
        stop.owner = otherPerson;
        const auto remedy = [&] {
            return says == Says::settings ? SettingsOwnership::remedyFor(stop, config + QStringLiteral("/tavirel"))
                                          : AutostartRemedy::forStop(stop, config + QStringLiteral("/autostart"), AutostartRemedy::Change::turnOn);
        };

        const QString first = toldAs(settingsOwner, remedy);
        ASSERT_EQ(commandIn(first).toStdString(), QStringLiteral("chmod u+rwx %1").arg(closed).toStdString()) << first.toStdString();
        EXPECT_TRUE(first.startsWith(QStringLiteral("%1, the folder %2 stands in, is yours, but closed to you. ").arg(closed, config)))
            << first.toStdString();
        ASSERT_EQ(typedAs(settingsOwner, commandIn(first)), 0);
        const QString then = toldAs(settingsOwner, remedy);
        ASSERT_EQ(commandIn(then).toStdString(), QStringLiteral("mv %1 %1.old && mkdir %1").arg(config).toStdString()) << then.toStdString();
        ASSERT_EQ(typedAs(settingsOwner, commandIn(then)), 0);
        EXPECT_EQ(ownerOf(config), settingsOwner) << "a folder of the person's own in its place";
        EXPECT_EQ(ownerOf(config + ".old"), otherPerson) << "and the other person's beside it, as it was";
    });
}

// Every command pastes as it stands, whatever the names: a folder named in bytes that are not UTF-8 is
// written as bash takes it back, and a HOME of "-h", relative to the program's folder, gives a command
// that names the place from /, which neither chmod nor mv takes for an option. Run by bash from another
// folder than the program's, each command mends the place, for the settings and the login entry alike.
TEST(PlaceRemedy, CommandsForAnyNamePasteAsTheyStand)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs two people, played through user IDs that only root can take";
    const struct {
        const char* what;
        QByteArray config;  // under the person's home: relative where it does not begin with "/"
        uid_t placeOwner;   // of the folder at fault (tavirel/ or autostart/ in it)
        mode_t placeMode;
        const char* command; // how the command begins
    } cases[] = {
        { "a configuration folder named in bytes that are not UTF-8", "/conf\xff\xfe it's", otherPerson, 0755, "mv " },
        { "a HOME of -h, relative to the program's folder", "-h/.config", settingsOwner, 0777, "chmod go-w /" },
    };
    forBothWays([&cases](Says says, const QString& homeName) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            const QByteArray home = PathName::toBytes(homeName);
            const QByteArray config = c.config.startsWith('/') ? home + c.config : c.config;
            const QByteArray fromRoot = c.config.startsWith('/') ? config : home + '/' + config;
            const QByteArray place = fromRoot + (says == Says::settings ? "/tavirel" : "/autostart");
            for (qsizetype slash = 1; slash >= 0; slash = place.indexOf('/', slash + 1))
                ::mkdir(place.left(slash).constData(), 0755);
            ASSERT_EQ(::mkdir(place.constData(), 0755), 0) << "made by its bytes, as the system names it";
            for (QByteArray at = fromRoot; at.size() > home.size(); at = at.left(at.lastIndexOf('/')))
                ASSERT_TRUE(ownedBy(PathName::fromBytes(at), settingsOwner, 0755));
            ASSERT_TRUE(ownedBy(PathName::fromBytes(place), c.placeOwner, c.placeMode));
            // Asked where the program runs: in the home, as a start from there would.
            const auto ask = [&] {
                return toldAs(settingsOwner, [&] {
                    return ::chdir(home.constData()) == 0 ? refusalAt(says, PathName::fromBytes(config)) : QStringLiteral("(no home)");
                });
            };

            const QString said = ask();
            const QString command = commandIn(said);
            ASSERT_TRUE(command.startsWith(QLatin1String(c.command))) << said.toStdString();
            EXPECT_TRUE(PathName::isUtf8(command) && command.toUtf8() == PathName::toBytes(command))
                << "the console prints what the card shows: " << command.toStdString();
            ASSERT_EQ(typedAs(settingsOwner, command), 0) << command.toStdString();
            EXPECT_EQ(ask().toStdString(), "(used)") << "mended by " << command.toStdString();
        }
    });
}
