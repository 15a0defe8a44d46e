#include "Platform/Session/AutostartRemedy.h"

#include "Platform/Files/PlaceRemedy.h"

namespace tavirel {

namespace {

// How the person tries again once the place is mended: after a refused change the switch is back where
// it was, so the same change again; at start, where the entry could not be read, the switch shows the
// stored setting, with no entry of Tavirel's behind it.
QString tryAgain(AutostartRemedy::Change change)
{
    switch (change) {
    case AutostartRemedy::Change::turnOn:
        return QStringLiteral("then turn the switch on again.");
    case AutostartRemedy::Change::turnOff:
        return QStringLiteral("then turn the switch off again.");
    case AutostartRemedy::Change::keptOn:
        return QStringLiteral("then turn the switch off and on again.");
    case AutostartRemedy::Change::keptOff:
        break;
    }
    return QStringLiteral("then turn the switch on if Tavirel is to start at login.");
}

QString sentence(const PlaceRemedy& remedy, AutostartRemedy::Change change)
{
    const QString then = tryAgain(change);
    if (remedy.isEmpty())
        return { };
    if (!remedy.what.isEmpty()) {
        // The command on a line of its own: "then …" follows on the next.
        const QString mend = remedy.offersCommand() ? remedy.instruction() + then : remedy.instruction() + QStringLiteral(", ") + then;
        if (remedy.lead.isEmpty())
            return QStringLiteral("To mend it, ") + mend;
        return remedy.lead + QStringLiteral(". To mend it, ") + mend;
    }
    const QString owner = remedy.askedOwner.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(remedy.askedOwner);
    if (remedy.removeLink)
        return QStringLiteral("Only the owner of the folder it stands in%1 or an administrator can remove the link %2: ask them to, %3")
            .arg(owner, remedy.asked, then);
    if (!remedy.askedThrough.isEmpty())
        return QStringLiteral("Only its owner%1 or an administrator can change %2, where the link %3 leads: ask them to, %4")
            .arg(owner, remedy.asked, remedy.askedThrough, then);
    return QStringLiteral("Only its owner%1 or an administrator can change %2: ask them to, %3").arg(owner, remedy.asked, then);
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
