#include "Platform/Shell/TerminationSignals.h"

#include "Platform/Files/SystemReason.h"
#include "Platform/Log/Log.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tavirel {

namespace {

int pipeFds[2] = { -1, -1 };

static_assert(TerminationSignals::handledSignals[0] == SIGTERM && TerminationSignals::handledSignals[1] == SIGINT
              && TerminationSignals::handledSignals[2] == SIGHUP);

extern "C" void writeSignalNumber(int signalNumber)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // Async-signal-safe; a full pipe already holds a pending request, so a lost byte loses nothing.
    [[maybe_unused]] const ssize_t written = ::write(pipeFds[1], &byte, 1);
    errno = saved;
}

void setDisposition(void (*handler)(int), int flags = 0)
{
    struct sigaction action { };
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    for (const int signalNumber : TerminationSignals::handledSignals)
        ::sigaction(signalNumber, &action, nullptr);
}

} // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> handler, QObject* parent)
    : QObject(parent)
    , handler_(std::move(handler))
{
    if (pipeFds[0] >= 0) {
        Log::error("Shell", QStringLiteral("Termination signals are already handled by another instance"));
        return;
    }
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        Log::error("Shell", QStringLiteral("No pipe for termination signals: %1").arg(systemReason(errno)));
        pipeFds[0] = pipeFds[1] = -1;
        return;
    }
    notifier_ = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::drain);
    setDisposition(writeSignalNumber, SA_RESTART);
}

TerminationSignals::~TerminationSignals()
{
    if (!notifier_)
        return;
    // Once the end has begun the signals stay ignored until the process has gone: put back to their
    // defaults here, one arriving during the rest of the teardown would kill the process.
    if (!ignoring_)
        setDisposition(SIG_DFL);
    delete notifier_;
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    pipeFds[0] = pipeFds[1] = -1;
}

void TerminationSignals::ignoreFromNowOn()
{
    ignoring_ = true;
    setDisposition(SIG_IGN);
}

void TerminationSignals::drain()
{
    unsigned char bytes[16];
    ssize_t count;
    while ((count = ::read(pipeFds[0], bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < count; ++i)
            if (handler_)
                handler_(bytes[i]);
    }
}

} // namespace tavirel
