#include "Platform/Files/PlaceRemedy.h"

#include "Platform/Files/PathName.h"
#include "Platform/Files/ShellWord.h"

#include <QDir>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

namespace tavirel {

namespace {

// A place that refused the person, as far as mending it goes.
struct RefusedPlace {
    enum class Fault {
        judged,     // a folder or file not the person's, or that others may write (its Mend says which)
        link,       // another user's link
        notAFolder, // something other than a folder where one goes
        closed,     // a folder the person may not enter or write into
    };
    Fault fault = Fault::judged;
    QString named; // the place, as the words before the remedy name it
    QString real;  // the place as the system reached it
    uid_t owner = uid_t(-1);
    TrustedFolder::Stop::Mend mend = TrustedFolder::Stop::Mend::elsewhere;
    QString link;            // the link on the path walked that leads to it
    bool reached = false;    // the link leads to the place itself, not through it
    bool into = false;       // the link leads to a file in the place
    bool isEntry = false;    // the place, or its link, is where a file goes, not a folder
    bool movable = true;     // the place itself may be put out of the way
};

// Whether the person owns the folder `path` (followed where it is a link): what stands in it, whoever
// made it, a command of theirs can move or remove.
bool ownedByPerson(const QString& path)
{
    struct stat info { };
    return ::stat(PathName::toBytes(path).constData(), &info) == 0 && info.st_uid == ::geteuid();
}

// Who `owner` is, to follow the name of a place: "is yours", "belongs to root", "belongs to the user
// bob"; empty where it could not be read.
QString ownedWords(uid_t owner)
{
    if (owner == uid_t(-1))
        return { };
    if (owner == ::geteuid())
        return QStringLiteral("is yours");
    if (owner == 0)
        return QStringLiteral("belongs to root");
    return QStringLiteral("belongs to %1").arg(TrustedFolder::userWords(owner));
}

// The owner alone, for a sentence that asks them: "root", "the user bob"; empty where unknown.
QString ownerName(uid_t owner)
{
    if (owner == uid_t(-1))
        return { };
    return owner == 0 ? QStringLiteral("root") : TrustedFolder::userWords(owner);
}

uid_t ownerOf(const QString& path, bool followLink)
{
    struct stat info { };
    const QByteArray bytes = PathName::toBytes(path);
    const int result = followLink ? ::stat(bytes.constData(), &info) : ::lstat(bytes.constData(), &info);
    return result == 0 ? info.st_uid : uid_t(-1);
}

// Where the link `link` leads, as its text says, made whole against the folder it stands in; empty
// where it cannot be read.
QString linkTargetOf(const QString& link)
{
    QByteArray text(4096, Qt::Uninitialized);
    const ssize_t length = ::readlink(PathName::toBytes(link).constData(), text.data(), size_t(text.size()));
    if (length <= 0 || length >= text.size())
        return { };
    text.truncate(length);
    const QString target = PathName::fromBytes(text);
    if (target.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(target);
    return QDir::cleanPath(PathName::folderOf(link) + QLatin1Char('/') + target);
}

// A name beside `path` to move it aside to, where nothing stands: its name with ".old", or ".old.2" and
// on where that is taken, so that nothing is moved over; the name cut shorter where it would pass the
// longest name the folder takes. Only "no such file" tells a name is free: any other answer (the folder
// cannot be searched, the whole path is too long) ends the search, with that answer in `error`.
constexpr int mostNamesTried = 100;

std::optional<QString> asideOf(const QString& path, int& error)
{
    const QString folder = PathName::folderOf(path);
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const long longest = ::pathconf(PathName::toBytes(folder).constData(), _PC_NAME_MAX);
    const qsizetype room = longest > 0 ? qsizetype(longest) : 255;
    for (int next = 1; next <= mostNamesTried; ++next) {
        const QString suffix = next == 1 ? QStringLiteral(".old") : QStringLiteral(".old.%1").arg(next);
        QString kept = name;
        // Cut by whole characters, so that the name shown and the name used stay one.
        while (!kept.isEmpty() && PathName::toBytes(kept).size() + suffix.size() > room)
            kept.chop(kept.size() > 1 && kept.back().isLowSurrogate() && kept.at(kept.size() - 2).isHighSurrogate() ? 2 : 1);
        if (kept.isEmpty()) {
            error = ENAMETOOLONG;
            return std::nullopt;
        }
        const QString aside = (folder == QLatin1String("/") ? folder : folder + QLatin1Char('/')) + kept + suffix;
        struct stat info { };
        if (::lstat(PathName::toBytes(aside).constData(), &info) == 0)
            continue;
        if (errno == ENOENT)
            return aside;
        error = errno;
        return std::nullopt;
    }
    error = EEXIST;
    return std::nullopt;
}

PlaceRemedy mendingOf(const RefusedPlace& place)
{
    using Fault = RefusedPlace::Fault;
    using Mend = TrustedFolder::Stop::Mend;
    PlaceRemedy remedy;
    const auto run = [&remedy](const QString& command) {
        remedy.what = QStringLiteral("run");
        remedy.command = command;
        return remedy;
    };
    // Whose the place is, where the words before do not say it: they name the owner of a place refused
    // for being another user's (or another user's link), and no one else.
    const bool ownerSaid = (place.fault == Fault::judged || place.fault == Fault::link) && place.owner != ::geteuid() && place.owner != 0
        && place.owner != uid_t(-1);
    const QString whose = ownerSaid ? QString() : ownedWords(place.owner);
    // A place of the person's own is mended where it stands.
    if (place.owner == ::geteuid()) {
        const QString named = ShellWord::of(place.named);
        if (place.fault == Fault::judged && place.mend == Mend::mode)
            return run(QStringLiteral("chmod go-w %1").arg(named));
        if (place.fault == Fault::judged && place.mend == Mend::accessList)
            return run(QStringLiteral("setfacl -b %1 && chmod go-w %1").arg(named));
        if (place.fault == Fault::closed) {
            remedy.lead = QStringLiteral("%1 is yours, but closed to you").arg(named);
            return run(QStringLiteral("chmod u+rwx %1").arg(named));
        }
    }
    // Anything else is put out of the way, and a folder of the person's own (or, for a file, the file the
    // program writes) takes its place.
    const auto replaced = [&](const QString& path, bool isLink) {
        const QString name = ShellWord::of(path);
        const QString made = place.isEntry ? QString() : QStringLiteral(" && mkdir %1").arg(name);
        const QString andMake = place.isEntry ? QString() : QStringLiteral(" and make a folder of your own in its place");
        if (isLink) {
            remedy.what = QStringLiteral("remove that link") + andMake;
            remedy.command = QStringLiteral("rm %1").arg(name) + made;
            return remedy;
        }
        int error = 0;
        if (const auto aside = asideOf(path, error)) {
            remedy.what = QStringLiteral("move it aside") + andMake;
            remedy.command = QStringLiteral("mv %1 %2").arg(name, ShellWord::of(*aside)) + made;
            return remedy;
        }
        // No free name beside it can be told. A folder of the person's that they cannot look into is
        // opened to them first; otherwise they choose the name themselves.
        const QString folder = PathName::folderOf(path);
        if (error == EACCES && ::access(PathName::toBytes(folder).constData(), X_OK) != 0) {
            remedy.lead = QStringLiteral("%1, the folder %2 stands in, is yours, but closed to you").arg(ShellWord::of(folder), name);
            return run(QStringLiteral("chmod u+rwx %1").arg(ShellWord::of(folder)));
        }
        remedy.what = QStringLiteral("move it aside under another name") + andMake;
        return remedy;
    };
    const auto withWhose = [&whose](const QString& said) { return whose.isEmpty() ? said : said + QStringLiteral(", which ") + whose; };
    // Removing a link moves nothing of anyone's: it comes first.
    if (!place.link.isEmpty() && ownedByPerson(PathName::folderOf(place.link))) {
        const QString link = ShellWord::of(place.link), real = ShellWord::of(place.real);
        if (place.fault == Fault::notAFolder) {
            remedy.lead = QStringLiteral("%1 is a link to %2, which is not a folder").arg(link, real);
            if (!whose.isEmpty())
                remedy.lead += QStringLiteral(" and ") + whose;
        } else if (place.into) {
            remedy.lead = withWhose(QStringLiteral("%1 is a link into %2").arg(link, real));
        } else if (place.reached) {
            remedy.lead = withWhose(QStringLiteral("%1 is a link to %2").arg(link, real));
        } else {
            // The place at fault lies on the way: the link is said by where it leads, and the place
            // by whose it is where the words before do not say so.
            const QString target = linkTargetOf(place.link);
            remedy.lead = QStringLiteral("%1 is a link to %2").arg(link, target.isEmpty() ? real : ShellWord::of(target));
            if (!whose.isEmpty())
                remedy.lead += QStringLiteral(", and %1 on the way there %2").arg(real, whose);
        }
        return replaced(place.link, true);
    }
    const QString path = place.link.isEmpty() ? place.named : place.real;
    if (place.movable && ownedByPerson(PathName::folderOf(path))) {
        const QString named = ShellWord::of(path);
        if (place.fault == Fault::notAFolder)
            remedy.lead = QStringLiteral("%1 is not a folder").arg(named) + (whose.isEmpty() ? QString() : QStringLiteral(" and ") + whose);
        else if (place.fault == Fault::closed && !whose.isEmpty())
            remedy.lead = QStringLiteral("%1 %2 and is closed to you").arg(named, whose);
        else if (!whose.isEmpty())
            remedy.lead = QStringLiteral("%1 %2").arg(named, whose);
        return replaced(path, place.fault == Fault::link);
    }
    // Nothing of the person's mends it.
    remedy.asked = ShellWord::of(path);
    remedy.removeLink = place.fault == Fault::link;
    remedy.askedOwner = ownerName(remedy.removeLink ? ownerOf(PathName::folderOf(path), true) : place.owner);
    if (!place.link.isEmpty())
        remedy.askedThrough = ShellWord::of(place.link);
    return remedy;
}

} // namespace

QString PlaceRemedy::instruction() const
{
    if (command.isEmpty())
        return what;
    return what + QStringLiteral(":\n") + command + QLatin1Char('\n');
}

PlaceRemedy PlaceRemedy::forStop(const TrustedFolder::Stop& stop, const QString& folder)
{
    using At = TrustedFolder::Stop::At;
    RefusedPlace place;
    using Fault = RefusedPlace::Fault;
    place.named = stop.mendedPath(folder);
    place.real = stop.path;
    place.owner = stop.owner;
    place.mend = stop.mend;
    place.link = stop.link;
    place.reached = stop.at == At::folder || stop.at == At::file;
    place.into = stop.pastEntry && stop.at == At::folder;
    // Past an entry, the file it leads to is the entry's own; a folder on the way there is not put
    // aside, only the entry's link.
    place.isEntry = stop.pastEntry || stop.at == At::file;
    place.movable = !stop.pastEntry || stop.link.isEmpty() || stop.at == At::file;
    switch (stop.at) {
    case At::system:
        if (stop.pastEntry)
            return { };
        if (stop.error == ENOTDIR) {
            place.fault = Fault::notAFolder;
            place.reached = true;
            place.owner = ownerOf(stop.path, false);
        } else if (stop.error == EACCES) {
            // The folder that holds the place is closed to the person: it is the place to mend, its owner
            // read as it stands now (the walk could not judge beyond it).
            place.fault = Fault::closed;
            place.named = place.real = PathName::folderOf(stop.path);
            place.owner = ownerOf(place.real, true);
        } else {
            return { }; // a read-only file system, a loop of links: the system's reason is all there is
        }
        break;
    case At::link:
        place.fault = Fault::link;
        break;
    case At::folder:
    case At::folderOnTheWay:
    case At::file:
        place.fault = Fault::judged;
        break;
    }
    return mendingOf(place);
}

PlaceRemedy PlaceRemedy::forEntryOf(const TrustedFolder& folder, const QString& named, int error)
{
    if (error != EACCES)
        return { };
    RefusedPlace place;
    using Fault = RefusedPlace::Fault;
    place.fault = Fault::closed;
    place.named = named;
    place.real = folder.path();
    place.owner = folder.status().st_uid;
    place.link = folder.reachedThrough();
    place.reached = true;
    return mendingOf(place);
}

} // namespace tavirel
