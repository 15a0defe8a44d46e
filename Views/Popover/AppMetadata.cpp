/*
 * Reads the version meant for people from a map of program information, and falls back to a dash.
 * It also builds that map for this program from the Qt application version.
 */
#include "Views/Popover/AppMetadata.h"

#include <QCoreApplication>

namespace tavirel::AppMetadata {

QString marketingVersion(const std::optional<QVariantMap>& information)
{
    if (!information)
        return QStringLiteral("—");
    const auto found = information->find(QLatin1String(shortVersionKey));
    if (found == information->end() || found->typeId() != QMetaType::QString)
        return QStringLiteral("—");
    return found->toString();
}

QVariantMap applicationInformation()
{
    QVariantMap information;
    const QString version = QCoreApplication::applicationVersion();
    // An empty version is left out, so the parameterless marketingVersion() then shows the dash.
    if (!version.isEmpty())
        information.insert(QLatin1String(shortVersionKey), version);
    return information;
}

QString marketingVersion()
{
    return marketingVersion(applicationInformation());
}

} // namespace tavirel::AppMetadata
