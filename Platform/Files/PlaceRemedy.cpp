#include "Platform/Files/PlaceRemedy.h"

#include "Platform/Files/PathName.h"
#include "Platform/Files/ShellWord.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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

// A name beside `path` that nothing stands at, to move it aside to: its name with ".old", or ".old.2" and
// on where that is taken, so that nothing is moved over.
QString asideOf(const QString& path)
{
    const auto taken = [](const QString& name) {
        struct stat info { };
        return ::lstat(PathName::toBytes(name).constData(), &info) == 0 || errno != ENOENT;
    };
    QString aside = path + QStringLiteral(".old");
    for (int next = 2; taken(aside); ++next)
        aside = path + QStringLiteral(".old.%1").arg(next);
    return aside;
}

PlaceRemedy mendingOf(const RefusedPlace& place)
{
    using Fault = RefusedPlace::Fault;
    using Mend = TrustedFolder::Stop::Mend;
    PlaceRemedy remedy;
    const auto run = [&remedy](const QString& command) {
        remedy.command = command;
        remedy.how = QStringLiteral("run ") + command;
        return remedy;
    };
    // A place of the person's own is mended where it stands.
    if (place.owner == ::geteuid()) {
        const QString named = ShellWord::of(place.named);
        if (place.fault == Fault::judged && place.mend == Mend::mode)
            return run(QStringLiteral("chmod go-w %1").arg(named));
        if (place.fault == Fault::judged && place.mend == Mend::accessList)
            return run(QStringLiteral("setfacl -b %1 && chmod go-w %1").arg(named));
        if (place.fault == Fault::closed)
            return run(QStringLiteral("chmod u+rwx %1").arg(named));
    }
    // Anything else is put out of the way, and a folder of the person's own (or, for a file, the file the
    // program writes) takes its place.
    const auto replaced = [&](const QString& path, bool isLink) {
        const QString name = ShellWord::of(path);
        remedy.command = isLink ? QStringLiteral("rm %1").arg(name) : QStringLiteral("mv %1 %2").arg(name, ShellWord::of(asideOf(path)));
        const QString what = isLink ? QStringLiteral("remove that link") : QStringLiteral("move it aside");
        if (place.isEntry) {
            remedy.how = what + QStringLiteral(": ") + remedy.command;
        } else {
            remedy.command += QStringLiteral(" && mkdir %1").arg(name);
            remedy.how = what + QStringLiteral(" and make a folder of your own in its place: ") + remedy.command;
        }
        return remedy;
    };
    // Removing a link moves nothing of anyone's: it comes first.
    if (!place.link.isEmpty() && ownedByPerson(PathName::folderOf(place.link))) {
        const QString link = ShellWord::of(place.link), real = ShellWord::of(place.real);
        if (place.fault == Fault::notAFolder)
            remedy.lead = QStringLiteral("%1 is a link to %2, which is not a folder").arg(link, real);
        else if (place.into)
            remedy.lead = QStringLiteral("%1 is a link into %2").arg(link, real);
        else if (place.reached)
            remedy.lead = QStringLiteral("%1 is a link to %2").arg(link, real);
        else
            remedy.lead = QStringLiteral("%1 is a link that leads through %2").arg(link, real);
        return replaced(place.link, true);
    }
    const QString path = place.link.isEmpty() ? place.named : place.real;
    if (place.movable && ownedByPerson(PathName::folderOf(path))) {
        if (place.fault == Fault::notAFolder)
            remedy.lead = QStringLiteral("%1 is not a folder").arg(ShellWord::of(path));
        return replaced(path, place.fault == Fault::link);
    }
    // Nothing of the person's mends it.
    remedy.asked = ShellWord::of(path);
    remedy.removeLink = place.fault == Fault::link;
    if (!place.link.isEmpty())
        remedy.askedThrough = ShellWord::of(place.link);
    return remedy;
}

} // namespace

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
        } else if (stop.error == EACCES) {
            // The folder that holds the place is closed to the person: it is the place to mend, its owner
            // read as it stands now (the walk could not judge beyond it).
            place.fault = Fault::closed;
            place.named = place.real = PathName::folderOf(stop.path);
            struct stat info { };
            place.owner = ::stat(PathName::toBytes(place.real).constData(), &info) == 0 ? info.st_uid : uid_t(-1);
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
