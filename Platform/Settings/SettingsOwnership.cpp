#include "Platform/Settings/SettingsOwnership.h"

#include "Platform/Files/PathName.h"
#include "Platform/Files/PlaceRemedy.h"

namespace tavirel {

// What to do about a place refused as not the user's own, naming it, the command on a line of its own:
// "To use it, run:\nchmod go-w /x/tavirel\nor start Tavirel with XDG_CONFIG_HOME set to a folder of your
// own." The command is the one the login entry offers too (PlaceRemedy): it mends the place, or puts it
// out of the way where it stands in a folder of the user's. Where none of the user's can, a place of
// root's that only lets others write sends the person to root, who may share it on purpose; for any other
// there is only the other way.
QString SettingsOwnership::remedyFor(const TrustedFolder::Stop& stopped, const QString& folder)
{
    const QString elsewhere = QStringLiteral("start Tavirel with XDG_CONFIG_HOME set to a folder of your own");
    const PlaceRemedy remedy = PlaceRemedy::forStop(stopped, folder);
    if (!remedy.what.isEmpty()) {
        const QString opening = remedy.lead.isEmpty() ? QStringLiteral("To use it, ") : remedy.lead + QStringLiteral(". To use it, ");
        if (remedy.offersCommand())
            return opening + remedy.instruction() + QStringLiteral("or %1.").arg(elsewhere);
        return opening + remedy.what + QStringLiteral(", or %1.").arg(elsewhere);
    }
    if (stopped.owner == 0 && stopped.mend != TrustedFolder::Stop::Mend::elsewhere) {
        const QString write = stopped.at == TrustedFolder::Stop::At::file ? QStringLiteral("write it") : QStringLiteral("write into it");
        return QStringLiteral("To use it, %1, or ask its owner, root, to let no one else %2.").arg(elsewhere, write);
    }
    return QStringLiteral("To use it, %1.").arg(elsewhere);
}

std::variant<SettingsPlace, SettingsOwnership::Refusal> SettingsOwnership::open(const QString& file, bool makeFolder)
{
    using At = TrustedFolder::Stop::At;
    const QString settingsFolder = PathName::folderOf(file);
    // `entry`: the settings file's path in its folder as the system reached it; none where the walk to
    // the folder stopped.
    const auto refused = [&](const TrustedFolder::Stop& stopped, const std::optional<QString>& entry) {
        Refusal refusal;
        refusal.inSettingsFolderWalk = !entry;
        if (stopped.at == At::system) {
            refusal.error = stopped.error;
            refusal.systemWords = stopped.sentence(settingsFolder, entry.value_or(QString()));
        } else {
            refusal.notOwn = stopped.sentence(settingsFolder, entry.value_or(QString()));
            refusal.remedy = remedyFor(stopped, settingsFolder);
        }
        return refusal;
    };
    auto folder = TrustedFolder::open(settingsFolder, makeFolder);
    if (const auto* stopped = std::get_if<TrustedFolder::Stop>(&folder))
        return refused(*stopped, std::nullopt);
    const TrustedFolder& opened = std::get<TrustedFolder>(folder);
    const QByteArray fileName = PathName::toBytes(file.mid(settingsFolder.size() + 1));
    const QString entryPath = (opened.path().endsWith(QLatin1Char('/')) ? opened.path() : opened.path() + QLatin1Char('/')) + PathName::fromBytes(fileName);
    auto entry = fileName.isEmpty() ? TrustedFolder::Entry { opened.duplicate(), { }, false, { } } : opened.entry(fileName);
    if (const auto* stopped = std::get_if<TrustedFolder::Stop>(&entry))
        return refused(*stopped, entryPath);
    auto& found = std::get<TrustedFolder::Entry>(entry);
    if (!fileName.isEmpty()) {
        if (const auto stopped = found.fault())
            return refused(*stopped, entryPath);
    }
    return SettingsPlace { std::move(std::get<TrustedFolder>(folder)), fileName, std::move(found) };
}

} // namespace tavirel
