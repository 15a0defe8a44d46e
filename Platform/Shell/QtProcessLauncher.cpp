/*
 * Starts a program detached through QProcess, handing on this process's output and input channels,
 * and turns a failure into a reason.
 */
#include "Platform/Shell/QtProcessLauncher.h"

#include <QProcess>

namespace tavirel {

std::optional<QString> QtProcessLauncher::startDetached(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    if (process.startDetached())
        return std::nullopt;
    const QString reason = process.errorString();
    // An empty error string still yields a reason that names the program.
    return reason.isEmpty() ? QStringLiteral("%1 could not be started").arg(program) : reason;
}

} // namespace tavirel
