#include "Platform/Settings/SettingsOwnership.h"

#include "Platform/Files/PathName.h"
#include "Platform/Files/ShellWord.h"

#include <unistd.h>

namespace tavirel {

namespace {

// What to do about a place refused as not the user's own, naming it: "To use it, run chmod go-w
// /x/tavirel, or start Tavirel with XDG_CONFIG_HOME set to a folder of your own." A command is given
// only for a place the user owns, since no one else may change its mode or access list; for one of
// root's the person is sent to root, who may share it on purpose, and for another user's there is only
// the other way.
QString remedyFor(const TrustedFolder::Stop& stopped, const QString& folder)
{
    using Mend = TrustedFolder::Stop::Mend;
    const QString elsewhere = QStringLiteral("start Tavirel with XDG_CONFIG_HOME set to a folder of your own");
    if (stopped.mend != Mend::elsewhere && stopped.owner != ::geteuid()) {
        if (stopped.owner != 0)
            return QStringLiteral("To use it, %1.").arg(elsewhere);
        const QString write = stopped.at == TrustedFolder::Stop::At::file ? QStringLiteral("write it") : QStringLiteral("write into it");
        return QStringLiteral("To use it, %1, or ask its owner, root, to let no one else %2.").arg(elsewhere, write);
    }
    const QString place = ShellWord::of(stopped.mendedPath(folder));
    switch (stopped.mend) {
    case Mend::mode:
        return QStringLiteral("To use it, run chmod go-w %1, or %2.").arg(place, elsewhere);
    case Mend::accessList:
        return QStringLiteral("To use it, run setfacl -b %1 && chmod go-w %1, or %2.").arg(place, elsewhere);
    case Mend::elsewhere:
        break;
    }
    return QStringLiteral("To use it, %1.").arg(elsewhere);
}

} // namespace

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
    auto entry = fileName.isEmpty() ? TrustedFolder::Entry { opened.duplicate(), { }, false } : opened.entry(fileName);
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
