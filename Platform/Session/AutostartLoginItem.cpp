#include "Platform/Session/AutostartLoginItem.h"
#include "Platform/Session/LoginItem.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <filesystem>
#include <system_error>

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
        config = qEnvironmentVariable("XDG_CONFIG_HOME");
        if (config.isEmpty() || QDir::isRelativePath(config))
            config = QDir::homePath() + QStringLiteral("/.config");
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

QString AutostartLoginItem::entryText() const
{
    const QStringList command = command_.isEmpty() ? QStringList { QCoreApplication::applicationFilePath() } : command_;
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Tavirel\n"
                          "Exec=%1\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(execValue(command));
}

void AutostartLoginItem::registerItem()
{
    const QString folder = autostartFolder();
    std::error_code error;
    std::filesystem::create_directories(QFile::encodeName(folder).toStdString(), error);
    if (!error && !QFileInfo(folder).isDir())
        error = std::make_error_code(std::errc::not_a_directory);
    if (error)
        throw LoginItemError(LoginItemError::Code::folderNotCreated, folder, QString::fromLocal8Bit(error.message()));
    const QString path = entryPath();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw LoginItemError(LoginItemError::Code::notWritten, path, file.errorString());
    file.write(entryText().toUtf8());
    if (!file.commit())
        throw LoginItemError(LoginItemError::Code::notWritten, path, file.errorString());
}

void AutostartLoginItem::unregisterItem()
{
    const QString path = entryPath();
    QFile file(path);
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return;
    if (!file.remove())
        throw LoginItemError(LoginItemError::Code::notRemoved, path, file.errorString());
}

std::optional<bool> AutostartLoginItem::isRegistered() const
{
    QFile file(entryPath());
    if (!file.exists())
        return false;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    // Only the main group counts; the key file's later groups hold actions.
    bool inMainGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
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
            return false;
    }
    return true;
}

} // namespace tavirel
