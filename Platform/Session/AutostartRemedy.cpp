#include "Platform/Session/AutostartRemedy.h"

#include "Platform/Files/PlaceRemedy.h"

namespace tavirel {

namespace {

// How the person tries again once the place is mended: the switch is back where it was, so the same
// change again.
QString tryAgain(AutostartRemedy::Change change)
{
    return change == AutostartRemedy::Change::turnOn ? QStringLiteral("then turn the switch on again.")
                                                     : QStringLiteral("then turn the switch off again.");
}

QString sentence(const PlaceRemedy& remedy, AutostartRemedy::Change change)
{
    const QString then = tryAgain(change);
    if (remedy.offersCommand()) {
        if (remedy.lead.isEmpty())
            return QStringLiteral("To mend it, %1, %2").arg(remedy.how, then);
        return QStringLiteral("%1: to mend it, %2, %3").arg(remedy.lead, remedy.how, then);
    }
    if (remedy.isEmpty())
        return { };
    if (remedy.removeLink)
        return QStringLiteral("Only the owner of the folder it stands in or an administrator can remove the link %1: ask them to, %2")
            .arg(remedy.asked, then);
    if (!remedy.askedThrough.isEmpty())
        return QStringLiteral("Only its owner or an administrator can change %1, where the link %2 leads: ask them to, %3")
            .arg(remedy.asked, remedy.askedThrough, then);
    return QStringLiteral("Only its owner or an administrator can change %1: ask them to, %2").arg(remedy.asked, then);
}

} // namespace

QString AutostartRemedy::forStop(const TrustedFolder::Stop& stop, const QString& folder, Change change)
{
    return sentence(PlaceRemedy::forStop(stop, folder), change);
}

QString AutostartRemedy::forEntryOf(const TrustedFolder& opened, const QString& folder, int error, Change change)
{
    return sentence(PlaceRemedy::forEntryOf(opened, folder, error), change);
}

} // namespace tavirel
