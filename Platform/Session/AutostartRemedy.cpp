#include "Platform/Session/AutostartRemedy.h"

#include "Platform/Files/PathName.h"
#include "Platform/Files/ShellWord.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tavirel {

namespace {

// Whether the person owns the folder a link stands in, so that a command of theirs can remove the link (the folder
// as it stands: a link by its own owner).
bool ownedByPerson(const QString& path)
{
    struct stat info { };
    return ::lstat(PathName::toBytes(path).constData(), &info) == 0 && info.st_uid == ::geteuid();
}

// How the person tries again once the place is mended: the switch shows either the change asked for,
// which has not taken, or the state the entry is in.
QString tryAgain(AutostartRemedy::Change change, bool switchShowsChange)
{
    const bool on = change == AutostartRemedy::Change::turnOn;
    if (switchShowsChange)
        return on ? QStringLiteral("then turn the switch off and on again.") : QStringLiteral("then turn the switch on and off again.");
    return on ? QStringLiteral("then turn the switch on again.") : QStringLiteral("then turn the switch off again.");
}

QString askAnAdministrator(const QString& place, const QString& then)
{
    return QStringLiteral("Only its owner or an administrator can change %1: ask them to, %2").arg(place, then);
}

} // namespace

QString AutostartRemedy::forStop(const TrustedFolder::Stop& stop, const QString& folder, Change change, bool switchShowsChange)
{
    using At = TrustedFolder::Stop::At;
    using Mend = TrustedFolder::Stop::Mend;
    const QString then = tryAgain(change, switchShowsChange);
    switch (stop.at) {
    case At::system:
        return forError(stop.error, stop.path, change, switchShowsChange);
    case At::link: {
        // Another user's link: whoever may write the folder it stands in can remove it, whoever made it.
        const QString link = ShellWord::of(stop.path);
        if (ownedByPerson(PathName::folderOf(stop.path)))
            return QStringLiteral("To mend it, remove that link and make a folder of your own in its place: rm %1 && mkdir %1, %2")
                .arg(link, then);
        return QStringLiteral("Only the owner of the folder it stands in or an administrator can remove the link %1: ask them to, %2")
            .arg(link, then);
    }
    case At::folder:
    case At::folderOnTheWay:
    case At::file:
        break;
    }
    const QString place = ShellWord::of(stop.mendedPath(folder));
    // The owner of the very place judged, read as it was judged, not the path looked up again.
    if (stop.owner == ::geteuid()) {
        switch (stop.mend) {
        case Mend::mode:
            return QStringLiteral("To mend it, run chmod go-w %1, %2").arg(place, then);
        case Mend::accessList:
            return QStringLiteral("To mend it, run setfacl -b %1 && chmod go-w %1, %2").arg(place, then);
        case Mend::elsewhere:
            break;
        }
    }
    return askAnAdministrator(place, then);
}

QString AutostartRemedy::forError(int error, const QString& path, Change change, bool switchShowsChange)
{
    const QString then = tryAgain(change, switchShowsChange);
    const QString place = ShellWord::of(path);
    const QString holder = PathName::folderOf(path);
    switch (error) {
    case ENOTDIR:
        // Something other than a folder stands where one goes (a file, a link to one).
        if (ownedByPerson(holder))
            return QStringLiteral("%1 is not a folder: to mend it, move it aside with mv %1 %2, %3")
                .arg(place, ShellWord::of(path + QStringLiteral(".old")), then);
        return askAnAdministrator(place, then);
    case EACCES:
        // The folder that holds the place is closed to the person.
        if (ownedByPerson(holder))
            return QStringLiteral("To mend it, run chmod u+rwx %1, %2").arg(ShellWord::of(holder), then);
        return askAnAdministrator(ShellWord::of(holder), then);
    default:
        return { };
    }
}

} // namespace tavirel
