/*
 * Locks the session by asking logind over the system bus, and offers loginctl as a fallback that
 * the caller can check for and run. Both paths block the calling thread, and timeoutMs_ bounds
 * each wait.
 */
#include "Platform/Session/LogindScreenLock.h"
#include "Platform/Session/ScreenLock.h"
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace tavirel {

LogindScreenLock::LogindScreenLock(QString toolPath, int timeoutMs)
    : toolPath_(std::move(toolPath))
    , timeoutMs_(timeoutMs)
{
}

bool LogindScreenLock::lockImmediately()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return false;
    const auto call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"),
        QStringLiteral("/org/freedesktop/login1/session/auto"), QStringLiteral("org.freedesktop.login1.Session"),
        QStringLiteral("Lock"));
    // Success means an ordinary reply within the timeout; an error reply or a timeout gives false.
    return bus.call(call, QDBus::Block, timeoutMs_).type() == QDBusMessage::ReplyMessage;
}

QString LogindScreenLock::toolPath() const
{
    // A configured path wins; otherwise PATH is searched, which gives an empty string when
    // loginctl is absent.
    return toolPath_.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("loginctl")) : toolPath_;
}

bool LogindScreenLock::isFallbackToolExecutable()
{
    const QString path = toolPath();
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

std::optional<QString> LogindScreenLock::runFallbackTool()
{
    const QString program = toolPath();
    QProcess process;
    process.setProgram(program);
    process.setArguments(fallbackArguments());
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    // Each wait gets the full timeout, so a run can take about twice timeoutMs_, plus the
    // half-second after a kill.
    if (!process.waitForStarted(timeoutMs_))
        return process.errorString();
    if (!process.waitForFinished(timeoutMs_)) {
        process.kill();
        // After the kill, a short wait reaps the process before the QProcess is destroyed.
        process.waitForFinished(500);
        return QStringLiteral("%1 did not finish within %2 ms").arg(program).arg(timeoutMs_);
    }
    if (process.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("%1 crashed").arg(program);
    if (process.exitCode() != 0) {
        QString text = QStringLiteral("%1 exited with status %2").arg(program).arg(process.exitCode());
        const QString errorOutput = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        if (!errorOutput.isEmpty())
            text += QStringLiteral(": ") + errorOutput.section(QLatin1Char('\n'), 0, 0);
        return text;
    }
    return std::nullopt;
}

} // namespace tavirel
