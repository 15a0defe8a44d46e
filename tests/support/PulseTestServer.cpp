/*
 * Drives the private test PulseAudio server through child processes (pactl, and bash for the
 * helper script) and keeps test processes from overlapping with an exclusive file lock that each
 * PulseTestServer holds for its whole life. The constructor checks the environment, takes the
 * lock, checks that the server answers and resets the default sink. The destructor restarts the
 * server if a test left it stopped or with extra sinks, resets the sink again, and only then
 * closes the lock. Queries parse pactl's text output, and a failed command gives nullopt or an
 * empty result.
 */
#include "PulseTestServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tavirel::test {

namespace {

QString servicesScript()
{
    // The helper script is found from the fixtures folder that is compiled in, by going two levels
    // up and then into scripts/lib.
    return QDir::cleanPath(QStringLiteral(TAVIREL_FIXTURES_DIR "/../../scripts/lib/services.sh"));
}

// Output counts only when the process ends within timeoutMs and exits normally with code 0. A
// process that hangs is killed and given a second to end, so it does not outlive the call.
// Standard error is kept apart so it never mixes into the text the callers parse.
std::optional<QString> run(const QString& program, const QStringList& arguments, int timeoutMs = 15000)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

PulseTestServer::PulseTestServer()
{
    // Beside the server's own runtime folder: each test program has an XDG_RUNTIME_DIR of its own.
    const QString runtime = qEnvironmentVariable("PULSE_RUNTIME_PATH") + QStringLiteral("/..");
    // Without both variables no lock is taken and available_ stays false, so the tests skip.
    if (qEnvironmentVariableIsEmpty("TAVIREL_PULSE_HOME") || qEnvironmentVariableIsEmpty("PULSE_RUNTIME_PATH")) {
        why_ = QStringLiteral("no test PulseAudio server (run through scripts/test)");
        return;
    }
    const QByteArray lockPath = QFile::encodeName(runtime + QStringLiteral("/tavirel-pulse-tests.lock"));
    // O_CLOEXEC keeps the locked descriptor from passing to the pactl and bash children started
    // here, which could otherwise keep the lock held after close.
    lockFd_ = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // LOCK_EX blocks until every other test process has closed its descriptor.
    if (lockFd_ < 0 || ::flock(lockFd_, LOCK_EX) != 0) {
        why_ = QStringLiteral("cannot lock ") + QFile::decodeName(lockPath);
        return;
    }
    if (!pactl({ QStringLiteral("info") })) {
        why_ = QStringLiteral("the test PulseAudio server does not answer");
        // The test command started it and it is gone: a test that skipped here would pass while
        // testing nothing, so it fails, whatever it does next.
        ADD_FAILURE() << why_.toStdString();
        return;
    }
    available_ = true;
    resetDefaultSink();
}

PulseTestServer::~PulseTestServer()
{
    // A test that stopped the server and failed before starting it again, or restarted it with other
    // sinks, leaves it running as usual for the next.
    if (available_ && (restartedWithExtras_ || !pactl({ QStringLiteral("info") })))
        restart();
    if (available_)
        resetDefaultSink();
    if (lockFd_ >= 0)
        ::close(lockFd_); // releases the lock
}

std::optional<QString> PulseTestServer::pactl(const QStringList& arguments) const
{
    return run(QStringLiteral("pactl"), arguments);
}

std::vector<int> PulseTestServer::sinkVolumes(const QString& sink) const
{
    std::vector<int> volumes;
    const auto text = pactl({ QStringLiteral("get-sink-volume"), sink });
    if (!text)
        return volumes;
    // "Volume: front-left: 65536 / 100% / 0.00 dB,   front-right: 65536 / 100% / 0.00 dB"
    static const QRegularExpression channel(QStringLiteral(":\\s*(\\d+)\\s*/\\s*\\d+%"));
    // Only the first line is read, and there is one match per channel; the example line gives
    // {65536, 65536}.
    for (auto match = channel.globalMatch(text->section(QLatin1Char('\n'), 0, 0)); match.hasNext();)
        volumes.push_back(match.next().captured(1).toInt());
    return volumes;
}

bool PulseTestServer::defaultSinkMuted() const
{
    const auto text = pactl({ QStringLiteral("get-sink-mute"), QStringLiteral("@DEFAULT_SINK@") });
    // trimmed() drops pactl's trailing newline; a failed command counts as not muted.
    return text && text->trimmed() == QStringLiteral("Mute: yes");
}

std::optional<int> PulseTestServer::defaultSinkIndex() const
{
    const auto name = pactl({ QStringLiteral("get-default-sink") });
    const auto sinks = pactl({ QStringLiteral("list"), QStringLiteral("sinks"), QStringLiteral("short") });
    if (!name || !sinks)
        return std::nullopt;
    for (const QString& line : sinks->split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        // The short list is tab-separated with the index first and the name second; a default
        // named "null" on line "0\tnull\t…" gives 0.
        if (fields.size() > 1 && fields[1] == name->trimmed())
            return fields[0].toInt();
    }
    return std::nullopt;
}

void PulseTestServer::resetDefaultSink() const
{
    pactl({ QStringLiteral("set-sink-volume"), QStringLiteral("@DEFAULT_SINK@"), QStringLiteral("65536") });
    pactl({ QStringLiteral("set-sink-mute"), QStringLiteral("@DEFAULT_SINK@"), QStringLiteral("0") });
}

bool PulseTestServer::stop() const
{
    // The result of "exit" is ignored; success means info stops answering within 10 s.
    pactl({ QStringLiteral("exit") });
    return waitUntil([this] { return !pactl({ QStringLiteral("info") }); }, 10000);
}

bool PulseTestServer::restart(const QStringList& extraArguments) const
{
    // Under bash -c, $0 is "restart_pulse" and $1 is the script path; shift drops the path so that
    // "$@" holds only extraArguments.
    const QStringList arguments = QStringList { QStringLiteral("-c"),
        QStringLiteral("source \"$1\" && shift && restart_pulse \"$@\""), QStringLiteral("restart_pulse"),
        servicesScript() } + extraArguments;
    // This is set whether or not the restart works, so the destructor restarts plainly after any
    // restart with extras.
    restartedWithExtras_ = !extraArguments.isEmpty();
    return run(QStringLiteral("bash"), arguments, 30000).has_value();
}

std::optional<int> PulseTestServer::pid() const
{
    // A missing, unreadable or non-numeric pid file gives nullopt.
    QFile file(qEnvironmentVariable("PULSE_RUNTIME_PATH") + QStringLiteral("/pid"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool ok = false;
    const int value = QString::fromLatin1(file.readAll()).trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

bool waitUntil(const std::function<bool()>& done, int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    // done is checked before the deadline, so a condition that already holds returns true even
    // with 0 ms. Each turn handles events for up to 20 ms and then sleeps 1 ms.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

} // namespace tavirel::test
