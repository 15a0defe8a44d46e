#include "Platform/Session/AutostartLoginItem.h"

#include "Platform/Files/OwnedDescriptor.h"
#include "Platform/Files/PathName.h"
#include "Platform/Files/ShellWord.h"
#include "Platform/Files/SystemReason.h"
#include "Platform/Files/TrustedFolder.h"
#include "Platform/Session/AutostartRemedy.h"
#include "Platform/Session/LoginItem.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tavirel {

AutostartLoginItem::AutostartLoginItem(QString configFolder, QStringList command)
    : configFolder_(std::move(configFolder))
    , command_(std::move(command))
{
}

QString AutostartLoginItem::autostartFolder() const
{
    QString config = configFolder_;
    if (config.isEmpty()) {
        // The variables' bytes as they are, as the settings folder takes them.
        config = PathName::environment("XDG_CONFIG_HOME");
        if (config.isEmpty() || QDir::isRelativePath(config))
            config = PathName::environment("HOME") + QStringLiteral("/.config");
    }
    return QDir::cleanPath(config + QStringLiteral("/autostart"));
}

QString AutostartLoginItem::entryPath() const
{
    return autostartFolder() + QLatin1Char('/') + QLatin1String(fileName);
}

QString AutostartLoginItem::execValue(const QStringList& command)
{
    QStringList quoted;
    for (const QString& argument : command) {
        // Quoting rule: inside double quotes, escape " ` $ and \ with a backslash.
        QString inner;
        for (const QChar c : argument) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
                inner += QLatin1Char('\\');
            inner += c;
        }
        quoted << QLatin1Char('"') + inner + QLatin1Char('"');
    }
    // Field codes: a literal percent sign is written twice. Then the string rule of the key file,
    // applied on top: backslashes doubled, control characters as escapes.
    QString value = quoted.join(QLatin1Char(' ')).replace(QLatin1Char('%'), QStringLiteral("%%"));
    QString escaped;
    for (const QChar c : value) {
        if (c == QLatin1Char('\\'))
            escaped += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            escaped += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            escaped += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            escaped += QStringLiteral("\\r");
        else
            escaped += c;
    }
    return escaped;
}

QStringList AutostartLoginItem::command() const
{
    return command_.isEmpty() ? QStringList { PathName::runningProgram() } : command_;
}

QString AutostartLoginItem::entryText() const
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Tavirel\n"
                          "Exec=%1\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(execValue(command()));
}

void AutostartLoginItem::registerItem()
{
    // The folder is opened once, judged as the settings folder is (the user's or root's, the whole way,
    // and writable by no one else), and the entry is written through it: a folder or link another user
    // put or swapped there cannot steer the entry onto one of the user's files.
    using Change = AutostartRemedy::Change;
    const QString folder = autostartFolder();
    const QString path = entryPath();
    // An entry that would start nothing is not written: the switch would show on, and nothing would
    // start at login. A desktop entry is UTF-8 text, so a program whose path is not cannot be named in it.
    const QStringList starts = command();
    if (starts.isEmpty() || starts.front().isEmpty())
        throw LoginItemError(LoginItemError::Code::notWritten, path, QStringLiteral("the path of the program to start cannot be read"));
    if (!PathName::isUtf8(starts.join(QLatin1Char(' '))))
        throw LoginItemError(LoginItemError::Code::notWritten, path,
            QStringLiteral("the program's path %1 holds bytes that are not UTF-8, which a desktop entry cannot name").arg(ShellWord::of(starts.front())),
            QStringLiteral("To mend it, start Tavirel from a folder whose path is UTF-8, then turn the switch on again."));
    auto opened = TrustedFolder::open(folder, true);
    if (const auto* stopped = std::get_if<TrustedFolder::Stop>(&opened)) {
        const QString remedy = AutostartRemedy::forStop(*stopped, folder, Change::turnOn);
        if (stopped->at == TrustedFolder::Stop::At::system)
            throw LoginItemError(LoginItemError::Code::folderNotCreated, folder, systemReason(stopped->error), remedy);
        throw LoginItemError(LoginItemError::Code::notWritten, path, stopped->sentence(folder, path), remedy);
    }
    // Replaced whole, a link in its place included, and nothing it named is written.
    if (const int error = std::get<TrustedFolder>(opened).replaceFile(fileName, entryText().toUtf8(), 0666))
        throw LoginItemError(LoginItemError::Code::notWritten, path, systemReason(error),
            AutostartRemedy::forEntryOf(std::get<TrustedFolder>(opened), folder, error, Change::turnOn));
}

void AutostartLoginItem::unregisterItem()
{
    using Change = AutostartRemedy::Change;
    const QString folder = autostartFolder();
    const QString path = entryPath();
    auto opened = TrustedFolder::open(folder);
    if (const auto* stopped = std::get_if<TrustedFolder::Stop>(&opened)) {
        if (stopped->at == TrustedFolder::Stop::At::system && (stopped->error == ENOENT || stopped->error == ENOTDIR))
            return; // no folder, so no entry
        // A folder that is not used holds no entry of Tavirel's to remove: what stands there cannot be
        // told, as at start.
        throw LoginItemError(LoginItemError::Code::notRead, path, stopped->sentence(folder, path),
            AutostartRemedy::forStop(*stopped, folder, Change::turnOff));
    }
    const int descriptor = std::get<TrustedFolder>(opened).descriptor();
    // Nothing there is nothing to remove, whatever the folder would answer to a removal (a read-only
    // file system refuses one before it looks).
    struct stat there { };
    if (::fstatat(descriptor, fileName, &there, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
        return;
    if (::unlinkat(descriptor, fileName, 0) != 0 && errno != ENOENT) {
        const int error = errno;
        throw LoginItemError(LoginItemError::Code::notRemoved, path, systemReason(error),
            AutostartRemedy::forEntryOf(std::get<TrustedFolder>(opened), folder, error, Change::turnOff));
    }
}

std::optional<bool> AutostartLoginItem::isRegistered() const
{
    bool registered = false;
    if (read(AutostartRemedy::Change::keptOff, registered))
        return std::nullopt;
    return registered;
}

std::optional<LoginItemError> AutostartLoginItem::unreadable(bool shownOn) const
{
    bool registered = false;
    return read(shownOn ? AutostartRemedy::Change::keptOn : AutostartRemedy::Change::keptOff, registered);
}

std::optional<LoginItemError> AutostartLoginItem::read(AutostartRemedy::Change change, bool& registered) const
{
    // Read through the folder as judged; an entry that is a link is followed only where it is the
    // user's own and leads through folders the user can trust.
    registered = false;
    const QString folder = autostartFolder();
    const QString path = entryPath();
    const auto unread = [&path](const QString& reason, const QString& remedy = { }) {
        return std::optional<LoginItemError>(LoginItemError(LoginItemError::Code::notRead, path, reason, remedy));
    };
    auto opened = TrustedFolder::open(folder);
    if (const auto* stopped = std::get_if<TrustedFolder::Stop>(&opened)) {
        if (stopped->at == TrustedFolder::Stop::At::system && (stopped->error == ENOENT || stopped->error == ENOTDIR))
            return std::nullopt; // no folder, so no entry
        return unread(stopped->sentence(folder, path), AutostartRemedy::forStop(*stopped, folder, change));
    }
    auto entry = std::get<TrustedFolder>(opened).entry(fileName);
    if (const auto* stopped = std::get_if<TrustedFolder::Stop>(&entry))
        return unread(stopped->sentence(folder, path), AutostartRemedy::forStop(*stopped, folder, change));
    const auto& found = std::get<TrustedFolder::Entry>(entry);
    OwnedDescriptor descriptor(::openat(found.folder.descriptor(), found.name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!descriptor.isOpen())
        return errno == ENOENT ? std::nullopt : unread(systemReason(errno));
    // The desktop starts only what a file there says; a folder in its place, read as one, would fail
    // every read without ever reaching its end.
    struct stat status { };
    if (::fstat(descriptor.get(), &status) != 0)
        return unread(systemReason(errno));
    if (!S_ISREG(status.st_mode))
        return std::nullopt;
    QFile file;
    if (!file.open(descriptor.get(), QIODevice::ReadOnly | QIODevice::Text))
        return unread(file.errorString());
    // Only the main group counts; the key file's later groups hold actions.
    bool inMainGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (file.error() != QFileDevice::NoError)
            return unread(file.errorString());
        if (line.startsWith(QLatin1Char('['))) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup)
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if ((key == QLatin1String("Hidden") && value == QLatin1String("true"))
            || (key == QLatin1String("X-GNOME-Autostart-enabled") && value == QLatin1String("false")))
            return std::nullopt;
    }
    registered = true;
    return std::nullopt;
}

} // namespace tavirel
