/*
 * Builds what the relaunch shell needs: its argument list, with the process identifier written
 * into the loop text and the path passed apart from it; the path to start, preferring the
 * install's current link; and a check that the path can be handed on.
 */
#include "Platform/Shell/RelaunchHelper.h"

#include "Platform/Files/PathName.h"
#include "Platform/Files/ShellWord.h"
#include "Platform/Update/VersionedInstall.h"

#include <QFileInfo>

namespace tavirel::RelaunchHelper {

QStringList arguments(qint64 processId, const QString& executablePath)
{
    // `kill` and `sleep` are the shell's and coreutils' own, present on every system; the path is
    // only ever expanded inside double quotes.
    const QString loop = QStringLiteral("while kill -0 %1 2>/dev/null; do /bin/sleep 0.1; done; exec \"$1\"")
                             .arg(processId);
    // The "sh" entry becomes $0, so the path lands in $1, which the loop executes.
    return { QStringLiteral("-c"), loop, QStringLiteral("sh"), executablePath };
}

QString executableToRelaunch(const QString& runningExecutable)
{
    const auto prefix = VersionedInstall::prefixOfExecutable(runningExecutable);
    if (!prefix)
        return runningExecutable;
    const QString viaCurrent = VersionedInstall(*prefix).currentLink() + QStringLiteral("/bin/")
        + QFileInfo(runningExecutable).fileName();
    // Falls back to the running path where the program under the current link is missing or not
    // executable.
    return QFileInfo(viaCurrent).isExecutable() ? viaCurrent : runningExecutable;
}

std::optional<QString> whyNotStartable(const QString& executablePath)
{
    if (executablePath.isEmpty())
        return QStringLiteral("the path of its program cannot be read");
    if (!PathName::isUtf8(executablePath))
        return QStringLiteral("its program's path %1 holds bytes that are not UTF-8, which cannot be handed on to start it")
            .arg(ShellWord::of(executablePath));
    return std::nullopt;
}

} // namespace tavirel::RelaunchHelper
