#include "Platform/Settings/SettingsOwnership.h"

#include "Platform/Files/PathName.h"

#include "Platform/Settings/FileDefaults.h"

#include <QFile>
#include <QFileInfo>

#include <pwd.h>
#include <unistd.h>

#include <variant>
#include <vector>

namespace tavirel {

namespace {

// "the user nobody", or the bare number where the system knows no name for it.
QString ownerName(uid_t owner)
{
    struct passwd entry { };
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(owner, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return QStringLiteral("the user %1").arg(QString::fromLocal8Bit(found->pw_name));
    return QStringLiteral("user ID %1").arg(owner);
}

QString notYoursText(uid_t owner) { return QStringLiteral("belongs to %1, not to you").arg(ownerName(owner)); }

bool isAnotherUsers(uid_t owner) { return owner != ::geteuid(); }

// The link at `path` itself, not what it names.
std::optional<struct stat> linkStatus(const QString& path)
{
    struct stat info { };
    if (::lstat(PathName::toBytes(path).constData(), &info) != 0 || !S_ISLNK(info.st_mode))
        return std::nullopt;
    return info;
}

} // namespace

QString SettingsOwnership::settingsFolderSubject(const QString& folder) { return QStringLiteral("its folder %1").arg(folder); }

QString SettingsOwnership::linkedFolderSubject(const QString& folder)
{
    return QStringLiteral("it leads into %1, a folder that").arg(folder);
}

std::optional<QString> SettingsOwnership::folderProblem(const struct stat& folder, const QString& subject)
{
    if (isAnotherUsers(folder.st_uid))
        return QStringLiteral("%1 %2").arg(subject, notYoursText(folder.st_uid));
    // A folder of the user's own that the user's group may write stays fine: under a group of one's own,
    // as most systems give each user, that is the user alone.
    if (folder.st_mode & S_IWOTH)
        return QStringLiteral("%1 has mode %2, which lets every user write into it")
            .arg(subject)
            .arg(QString::number(folder.st_mode & 07777, 8).rightJustified(4, QLatin1Char('0')));
    return std::nullopt;
}

std::optional<QString> SettingsOwnership::problem(const QString& file)
{
    const QString settingsFolder = QFileInfo(file).path();
    if (const auto link = linkStatus(settingsFolder); link && isAnotherUsers(link->st_uid))
        return QStringLiteral("its folder %1 is a link that %2").arg(settingsFolder, notYoursText(link->st_uid));
    struct stat info { };
    if (::stat(PathName::toBytes(settingsFolder).constData(), &info) == 0) {
        if (auto problem = folderProblem(info, settingsFolderSubject(settingsFolder)))
            return problem;
    }
    QString foreignLink;
    const QString target = FileDefaults::linkTarget(file, &foreignLink);
    if (const auto link = foreignLink.isEmpty() ? std::nullopt : linkStatus(foreignLink)) {
        if (foreignLink == file)
            return QStringLiteral("it is a link that %1").arg(notYoursText(link->st_uid));
        return QStringLiteral("it leads through the link %1, which %2").arg(foreignLink, notYoursText(link->st_uid));
    }
    if (target == file)
        return std::nullopt;
    const auto resolved = FileDefaults::resolvedFolder(target);
    const QString* folder = std::get_if<QString>(&resolved);
    if (folder && ::stat(PathName::toBytes(*folder).constData(), &info) == 0)
        return folderProblem(info, linkedFolderSubject(*folder));
    return std::nullopt; // nothing there yet: the write fails with the system's reason
}

} // namespace tavirel
