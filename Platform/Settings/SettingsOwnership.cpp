#include "Platform/Settings/SettingsOwnership.h"

#include "Platform/Files/PathName.h"
#include "Platform/Files/SystemReason.h"

namespace tavirel {

QString SettingsOwnership::Refusal::reason() const
{
    if (notOwn)
        return *notOwn;
    if (!linksInto.isEmpty())
        return QStringLiteral("it links into %1: %2").arg(linksInto, systemReason(error));
    return systemReason(error);
}

std::variant<SettingsPlace, SettingsOwnership::Refusal> SettingsOwnership::open(const QString& file, bool makeFolder)
{
    using At = TrustedFolder::Stop::At;
    const auto notOwn = [](QString words) { return Refusal { std::move(words), 0, { }, false }; };
    const QString settingsFolder = PathName::folderOf(file);
    auto folder = TrustedFolder::open(settingsFolder, makeFolder);
    if (const auto* stopped = std::get_if<TrustedFolder::Stop>(&folder)) {
        switch (stopped->at) {
        case At::folder:
            return notOwn(QStringLiteral("its folder %1 %2").arg(settingsFolder, stopped->words));
        case At::folderOnTheWay:
            return notOwn(QStringLiteral("the folder %1 on the way to it %2").arg(stopped->path, stopped->words));
        case At::link:
            if (stopped->path == settingsFolder)
                return notOwn(QStringLiteral("its folder %1 is a link that %2").arg(settingsFolder, stopped->words));
            return notOwn(QStringLiteral("it leads through the link %1, which %2").arg(stopped->path, stopped->words));
        case At::system:
            return Refusal { std::nullopt, stopped->error, { }, true };
        }
    }
    const TrustedFolder& opened = std::get<TrustedFolder>(folder);
    const QByteArray fileName = PathName::toBytes(file.mid(settingsFolder.size() + 1));
    auto entry = fileName.isEmpty() ? TrustedFolder::Entry { opened.duplicate(), { }, false } : opened.entry(fileName);
    if (const auto* stopped = std::get_if<TrustedFolder::Stop>(&entry)) {
        switch (stopped->at) {
        case At::link:
            if (stopped->path == opened.path() + QLatin1Char('/') + PathName::fromBytes(fileName))
                return notOwn(QStringLiteral("it is a link that %1").arg(stopped->words));
            return notOwn(QStringLiteral("it leads through the link %1, which %2").arg(stopped->path, stopped->words));
        case At::folder:
            return notOwn(QStringLiteral("it leads into %1, a folder that %2").arg(stopped->path, stopped->words));
        case At::folderOnTheWay:
            return notOwn(QStringLiteral("it leads through the folder %1, which %2").arg(stopped->path, stopped->words));
        case At::system:
            return Refusal { std::nullopt, stopped->error, stopped->path, false };
        }
    }
    return SettingsPlace { std::move(std::get<TrustedFolder>(folder)), fileName, std::move(std::get<TrustedFolder::Entry>(entry)) };
}

} // namespace tavirel
