#include "Platform/Shell/RelaunchHelper.h"

#include <QDir>
#include <QFileInfo>

namespace tavirel::RelaunchHelper {

QStringList arguments(qint64 processId, const QString& executablePath)
{
    // `kill` and `sleep` are the shell's and coreutils' own, present on every system; the path is
    // only ever expanded inside double quotes.
    const QString loop = QStringLiteral("while kill -0 %1 2>/dev/null; do /bin/sleep 0.1; done; exec \"$1\"")
                             .arg(processId);
    return { QStringLiteral("-c"), loop, QStringLiteral("sh"), executablePath };
}

QString executableToRelaunch(const QString& runningExecutable)
{
    const QFileInfo program(runningExecutable);
    QDir dir = program.absoluteDir(); // <prefix>/versions/<version>/bin
    if (dir.dirName() != QLatin1String("bin") || !dir.cdUp())
        return runningExecutable;
    if (!dir.cdUp() || dir.dirName() != QLatin1String("versions") || !dir.cdUp())
        return runningExecutable;
    const QString viaCurrent = dir.filePath(QStringLiteral("current/bin/") + program.fileName());
    if (!QFileInfo(dir.filePath(QStringLiteral("current"))).isSymLink() || !QFileInfo(viaCurrent).isExecutable())
        return runningExecutable;
    return viaCurrent;
}

} // namespace tavirel::RelaunchHelper
