#include "Platform/X11/X11Connection.h"

#include <QGuiApplication>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <xcb/xcb.h>

// Last: Xlibint.h defines min and max as macros.
#include <X11/Xauth.h>
#include <X11/Xlib.h>
#include <X11/Xlibint.h>

namespace tavirel {

namespace {

// The errors of every open connection of ours. Xlib calls the hook on whichever thread reads the
// connection, so the table has its own lock.
struct ErrorTable {
    std::mutex lock;
    std::map<Display*, std::vector<xError>> errors;
};

ErrorTable& errorTable()
{
    static ErrorTable t;
    return t;
}

int recordError(Display* display, xError* error, XExtCodes*, int* returnCode)
{
    auto& t = errorTable();
    std::lock_guard guard(t.lock);
    auto it = t.errors.find(display);
    if (it == t.errors.end())
        return False;
    it->second.push_back(*error);
    *returnCode = 0;
    return True;
}

// The one way out once the display is gone: one line of ours and status 1 at once, from any thread.
// The toolkit's connection and ours break together, so two threads may come here at once: the first
// says it and ends the process; any other waits for that end.
[[noreturn]] void endWithLine(const char* line, size_t length)
{
    static std::atomic_flag ending = ATOMIC_FLAG_INIT;
    if (ending.test_and_set()) {
        for (;;)
            ::pause();
    }
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line, length);
    ::_exit(1);
}

// A broken display connection means the X server has ended, and the session with it. Xlib (and the
// toolkit's handler, which ends in Xlib's) then calls exit() on whichever thread noticed: from a thread
// of ours that runs the program's teardown under the main thread's feet, and two threads noticing at
// once corrupt the heap. The process ends at once instead. Nothing is left half written by that:
// settings and statistics are written whole to a temporary file and renamed over the old one.
int endOnLostDisplay(Display*)
{
    static const char line[] = "Tavirel: the display connection was lost (the X server ended); Tavirel ends too.\n";
    endWithLine(line, sizeof line - 1);
}

// The toolkit notices a lost connection on its own too, and calls exit() on the main thread: the
// teardown that follows would take down windows on a display that is gone, while our threads still
// run. Registered after the toolkit's own clean-ups, this runs before them.
void endBeforeTeardownOnLostDisplay()
{
    if (X11Connection::applicationDisplayLost())
        endOnLostDisplay(nullptr);
}

QString noServerText(const QByteArray& displayName)
{
    return QStringLiteral("Tavirel needs a graphical session: no X server answers on the display %1 that DISPLAY names.")
        .arg(QString::fromLocal8Bit(displayName));
}

// Every question whether a display answers ends within this time, whatever the server does: a server
// that takes connections and never answers is not there. The start's check, which also waits for the
// server's setup of a whole connection (and tries again where a connection drops before its setup), has
// a little longer.
constexpr int answerDeadlineMs = 3000;
constexpr int startCheckDeadlineMs = 4000;

// Where the X server of a display takes connections and the setup request to send there, worked out
// once from the display's name, so that asking whether it answers needs only calls that are safe in a
// signal handler.
struct DisplayAddress {
    static constexpr int capacity = 4;
    // The request's fixed part, the authorisation's name and its data, each padded to four bytes.
    static constexpr size_t requestCapacity = 12 + 20 + 256;
    sockaddr_storage addresses[capacity] { };
    socklen_t lengths[capacity] { };
    unsigned char requests[capacity][requestCapacity] { };
    size_t requestLengths[capacity] { };
    int count = 0;
};

// The connection setup request that xcb sends to `peer`, with the user's cookie for the display: the
// entry of XAUTHORITY (else ~/.Xauthority) that libXau finds for the address as xcb names it (this
// computer's host name for a local socket or the loopback address, the peer's address otherwise).
// Only MIT-MAGIC-COOKIE-1 is sent, the one kind of authorisation that is a fixed value (it is also the
// one SSH forwards); without a cookie the request carries none.
size_t setupRequest(const sockaddr_storage& peer, int displayNumber, unsigned char* request)
{
    unsigned short family = FamilyLocal;
    const char* address = nullptr;
    size_t addressLength = 0;
    if (peer.ss_family == AF_INET6) {
        const in6_addr& a = reinterpret_cast<const sockaddr_in6&>(peer).sin6_addr;
        if (IN6_IS_ADDR_V4MAPPED(&a)) {
            address = reinterpret_cast<const char*>(a.s6_addr) + 12;
            addressLength = 4;
            if (std::memcmp(address, "\x7f\0\0\x01", 4) != 0)
                family = FamilyInternet;
        } else {
            address = reinterpret_cast<const char*>(a.s6_addr);
            addressLength = 16;
            if (!IN6_IS_ADDR_LOOPBACK(&a))
                family = FamilyInternet6;
        }
    } else if (peer.ss_family == AF_INET) {
        const in_addr& a = reinterpret_cast<const sockaddr_in&>(peer).sin_addr;
        address = reinterpret_cast<const char*>(&a);
        addressLength = 4;
        if (a.s_addr != htonl(INADDR_LOOPBACK))
            family = FamilyInternet;
    }
    char hostName[256] { };
    if (family == FamilyLocal) {
        if (::gethostname(hostName, sizeof hostName - 1) != 0)
            hostName[0] = '\0';
        address = hostName;
        addressLength = std::strlen(hostName);
    }
    char number[16];
    const int numberLength = std::snprintf(number, sizeof number, "%d", displayNumber);
    char kind[] = "MIT-MAGIC-COOKIE-1";
    char* kinds[] = { kind };
    int kindLengths[] = { int(sizeof kind - 1) };
    Xauth* cookie = XauGetBestAuthByAddr(family, static_cast<unsigned short>(addressLength), address,
        static_cast<unsigned short>(numberLength), number, 1, kinds, kindLengths);
    const auto padded = [](size_t length) { return (length + 3) & ~size_t(3); };
    size_t nameLength = 0;
    size_t dataLength = 0;
    if (cookie && 12 + padded(cookie->name_length) + padded(cookie->data_length) <= DisplayAddress::requestCapacity) {
        nameLength = cookie->name_length;
        dataLength = cookie->data_length;
    }
    // Little-endian, protocol 11.0.
    std::memset(request, 0, DisplayAddress::requestCapacity);
    request[0] = 'l';
    request[2] = 11;
    request[6] = static_cast<unsigned char>(nameLength & 0xff);
    request[7] = static_cast<unsigned char>(nameLength >> 8);
    request[8] = static_cast<unsigned char>(dataLength & 0xff);
    request[9] = static_cast<unsigned char>(dataLength >> 8);
    if (nameLength > 0) {
        std::memcpy(request + 12, cookie->name, nameLength);
        std::memcpy(request + 12 + padded(nameLength), cookie->data, dataLength);
    }
    if (cookie)
        XauDisposeAuth(cookie);
    return 12 + padded(nameLength) + padded(dataLength);
}

DisplayAddress addressOf(const QByteArray& displayName)
{
    DisplayAddress address;
    char* host = nullptr;
    int number = 0;
    if (displayName.isEmpty() || !xcb_parse_display(displayName.constData(), &host, &number, nullptr))
        return address;
    const QByteArray hostName(host);
    std::free(host);
    if (hostName.isEmpty() || hostName == "unix") {
        // The server's socket /tmp/.X11-unix/XN, in the abstract namespace first, as xcb looks for it.
        for (const bool abstract : { true, false }) {
            auto* unixAddress = reinterpret_cast<sockaddr_un*>(&address.addresses[address.count]);
            unixAddress->sun_family = AF_UNIX;
            const int offset = abstract ? 1 : 0;
            const int length = std::snprintf(unixAddress->sun_path + offset, sizeof unixAddress->sun_path - size_t(offset),
                "/tmp/.X11-unix/X%d", number);
            address.lengths[address.count++] = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(offset + length));
        }
    } else {
        addrinfo hints { };
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (::getaddrinfo(hostName.constData(), QByteArray::number(6000 + number).constData(), &hints, &found) != 0)
            return address;
        for (const addrinfo* a = found; a && address.count < DisplayAddress::capacity; a = a->ai_next) {
            if (a->ai_addrlen > sizeof(sockaddr_storage))
                continue;
            std::memcpy(&address.addresses[address.count], a->ai_addr, a->ai_addrlen);
            address.lengths[address.count++] = a->ai_addrlen;
        }
        ::freeaddrinfo(found);
    }
    for (int i = 0; i < address.count; ++i)
        address.requestLengths[i] = setupRequest(address.addresses[i], number, address.requests[i]);
    return address;
}

// Whether xcb reads `name` as a display, and the screen it then names.
bool parsesAsDisplay(const QByteArray& name, int* screen)
{
    char* host = nullptr;
    int number = 0;
    const bool parsed = xcb_parse_display(name.constData(), &host, &number, screen);
    std::free(host);
    return parsed;
}

// `milliseconds` from now on CLOCK_MONOTONIC (signal-safe, like the two below).
timespec deadlineAfter(int milliseconds)
{
    timespec deadline { };
    ::clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += milliseconds / 1000;
    deadline.tv_nsec += (milliseconds % 1000) * 1000000L;
    return deadline;
}

// Milliseconds left until `deadline`, never negative.
int millisecondsUntil(const timespec& deadline)
{
    timespec now { };
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const long long left = (deadline.tv_sec - now.tv_sec) * 1000LL + (deadline.tv_nsec - now.tv_nsec) / 1000000;
    return left > 0 ? int(left) : 0;
}

// Waits for `events` on `fd` until the deadline; false when it passed (errno ETIMEDOUT) or poll failed.
bool waitFor(int fd, short events, const timespec& deadline)
{
    for (;;) {
        pollfd ready { fd, events, 0 };
        const int n = ::poll(&ready, 1, millisecondsUntil(deadline));
        if (n == 0)
            errno = ETIMEDOUT;
        if (n >= 0 || errno != EINTR)
            return n == 1;
    }
}

// What arrives on `fd` by the deadline: the bytes read, 0 at the end of the stream, or -1 where the
// deadline passed (errno ETIMEDOUT) or the read failed. A read that a signal interrupts, or that finds
// nothing after all, is tried again: neither says anything of the peer.
ssize_t readBy(int fd, void* buffer, size_t size, const timespec& deadline)
{
    for (;;) {
        if (!waitFor(fd, POLLIN, deadline))
            return -1;
        const ssize_t n = ::read(fd, buffer, size);
        if (n >= 0 || (errno != EINTR && errno != EAGAIN))
            return n;
    }
}

// How long a connection that found no room waits before it is tried again.
constexpr int busyRetryMs = 10;

// Connects the non-blocking `fd` to address `i` by the deadline. A live server busy with other clients
// can have its queue of connections not yet taken full: a local socket then answers EAGAIN at once, and
// does until the server takes one, so the connection is tried again a little later; a connection under
// way (EINPROGRESS, over TCP) is waited for. Only a refusal, or the deadline, means no server.
bool connectBy(int fd, const DisplayAddress& address, int i, const timespec& deadline)
{
    for (;;) {
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address.addresses[i]), address.lengths[i]) == 0)
            return true;
        switch (errno) {
        case EISCONN:
            return true;
        case EINTR:
        case EAGAIN: {
            const bool busy = errno == EAGAIN;
            const int left = millisecondsUntil(deadline);
            if (left == 0)
                return false;
            if (busy)
                ::poll(nullptr, 0, left < busyRetryMs ? left : busyRetryMs);
            break;
        }
        case EINPROGRESS:
        case EALREADY: {
            int error = 0;
            socklen_t length = sizeof error;
            return waitFor(fd, POLLOUT, deadline) && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0
                && error == 0;
        }
        default:
            return false;
        }
    }
}

// Sends the whole request by the deadline.
bool sendBy(int fd, const unsigned char* data, size_t length, const timespec& deadline)
{
    size_t sent = 0;
    while (sent < length) {
        const ssize_t n = ::send(fd, data + sent, length - sent, MSG_NOSIGNAL);
        if (n > 0)
            sent += size_t(n);
        else if (n == 0 || (errno != EINTR && (errno != EAGAIN || !waitFor(fd, POLLOUT, deadline))))
            return false;
    }
    return true;
}

enum class Answer {
    answered, // the server answered the setup request: it accepts, refuses or asks for authentication
    closedUnanswered, // the connection was taken and closed without a word (a relay that found no cookie)
    none, // no socket, a refused connection, or silence until the deadline
};

// One setup request at one address. The socket is non-blocking, so that a server that takes the
// connection and never answers costs no more than the deadline; a server that is merely busy is waited
// for until then.
Answer askAt(const DisplayAddress& address, int i, const timespec& deadline)
{
    const int fd = ::socket(address.addresses[i].ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return Answer::answered; // cannot tell
    Answer answer = Answer::none;
    if (connectBy(fd, address, i, deadline) && sendBy(fd, address.requests[i], address.requestLengths[i], deadline)) {
        unsigned char reply = 0;
        const ssize_t n = readBy(fd, &reply, 1, deadline);
        answer = n == 1 ? Answer::answered : n < 0 && errno == ETIMEDOUT ? Answer::none : Answer::closedUnanswered;
    }
    ::close(fd);
    return answer;
}

// Whether an X server answers at an address: every question of the program whether its display is
// still there comes here. An X server is one that answers the protocol's connection setup, asked with
// the user's cookie as the toolkit asks: a relay such as SSH's forwarding closes a connection that
// carries none, and a server that has just been killed can leave its listening socket open in a child
// it had started (the keymap compiler), which still takes connections but never answers. Only calls
// that are safe in a signal handler, and at most answerDeadlineMs in all.
Answer askServer(const DisplayAddress& address)
{
    const timespec deadline = deadlineAfter(answerDeadlineMs);
    Answer answer = Answer::none;
    for (int i = 0; i < address.count && answer != Answer::answered; ++i) {
        if (const Answer here = askAt(address, i, deadline); here != Answer::none)
            answer = here;
    }
    return answer;
}

// A display whose address is unknown cannot be told gone.
bool serverAnswers(const DisplayAddress& address)
{
    return address.count == 0 || askServer(address) == Answer::answered;
}

struct ConnectionSetup {
    bool finished = false; // false: no answer before the deadline
    int error = 0;
    int screens = 0; // the server's screens where it took the connection
    QByteArray refusal; // why the server refused, in its words
};

// The child process of the start's check while it holds its connection, and the pipe whose closing lets
// it go.
struct StartCheckHold {
    pid_t child = -1;
    int release = -1;
};

StartCheckHold& startCheckHold()
{
    static StartCheckHold hold;
    return hold;
}

// A connection to `displayName` set up by xcb, as the toolkit will set up its own: whether the server
// took it, and how many screens it has. xcb waits without end for a server that takes the connection and
// never answers, so the connection is made in a child process that is ended at the deadline, or with the
// program where the program ends first: a thread could not be stopped, and would leave the program's
// standard error taken over meanwhile. A server that refuses says why, and xcb writes that to standard
// error: the child's goes to a pipe, to be said in the program's own sentence.
// An X server that resets as its last client leaves (Xvfb, or a display manager's server, started
// without -noreset) drops, without a word, every connection still in its setup as it resets, and takes
// the next ones as before: a connection dropped so is made again, while the server still answers the
// question whether it is there (only a refusal that happens again, or that the server explains, is one),
// for half the deadline at most. And the connection made is held, in the child, until the toolkit has
// set up its own (releaseStartCheck): a client of the server's then stays connected all the while, so
// that the server cannot reset under the toolkit's setup, which tries only once and aborts the process.
// Nothing where the child cannot be made: the toolkit then finds out for itself. Called before the
// toolkit starts, while only this thread runs.
std::optional<ConnectionSetup> connectionSetup(const QByteArray& displayName)
{
    int result[2];
    int errors[2];
    int hold[2];
    if (::pipe2(result, O_CLOEXEC) != 0)
        return std::nullopt;
    if (::pipe2(errors, O_CLOEXEC | O_NONBLOCK) != 0) {
        ::close(result[0]);
        ::close(result[1]);
        return std::nullopt;
    }
    if (::pipe2(hold, O_CLOEXEC) != 0) {
        for (const int fd : { result[0], result[1], errors[0], errors[1] })
            ::close(fd);
        return std::nullopt;
    }
    const DisplayAddress address = addressOf(displayName);
    const pid_t program = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
        // The child ends with the program, whatever ends the program (a signal that no handler sees
        // included), rather than wait on a silent server for good: the kernel kills it as the program
        // goes, and a program that went before this was asked shows here as another parent.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != program)
            ::_exit(1);
        ::close(hold[1]);
        ::dup2(errors[1], STDERR_FILENO);
        int outcome[2] = { 0, 0 };
        char refusal[4096];
        ssize_t refusalLength = 0;
        const timespec giveUp = deadlineAfter(startCheckDeadlineMs / 2);
        xcb_connection_t* connection = nullptr;
        for (int attempt = 1;; ++attempt) {
            connection = xcb_connect(displayName.constData(), nullptr);
            outcome[0] = xcb_connection_has_error(connection);
            outcome[1] = outcome[0] == 0 ? xcb_setup_roots_length(xcb_get_setup(connection)) : 0;
            refusalLength = ::read(errors[0], refusal, sizeof refusal);
            if (outcome[0] != XCB_CONN_ERROR || refusalLength > 0 || millisecondsUntil(giveUp) == 0
                || (attempt >= 4 && askServer(address) != Answer::answered))
                break;
            xcb_disconnect(connection);
        }
        [[maybe_unused]] ssize_t written = ::write(result[1], outcome, sizeof outcome);
        if (refusalLength > 0)
            written = ::write(result[1], refusal, size_t(refusalLength));
        ::close(result[1]);
        if (outcome[0] == 0) {
            char released = 0;
            while (::read(hold[0], &released, 1) < 0 && errno == EINTR) { }
        }
        ::_exit(0);
    }
    ::close(result[1]);
    ::close(errors[0]);
    ::close(errors[1]);
    ::close(hold[0]);
    std::optional<ConnectionSetup> setup;
    if (child > 0) {
        setup.emplace();
        const timespec deadline = deadlineAfter(startCheckDeadlineMs);
        QByteArray said;
        char buffer[4096];
        ssize_t n = -1;
        while ((n = readBy(result[0], buffer, sizeof buffer, deadline)) > 0)
            said.append(buffer, qsizetype(n));
        if (n == 0 && said.size() >= qsizetype(2 * sizeof(int))) {
            int outcome[2];
            std::memcpy(outcome, said.constData(), sizeof outcome);
            setup = ConnectionSetup { true, outcome[0], outcome[1], said.mid(sizeof outcome) };
        } else {
            ::kill(child, SIGKILL);
        }
    }
    ::close(result[0]);
    // Held only by a check that connected: any other has ended, or ends now.
    if (child > 0 && setup && setup->finished && setup->error == 0) {
        startCheckHold() = { child, hold[1] };
    } else {
        ::close(hold[1]);
        while (child > 0 && ::waitpid(child, nullptr, 0) < 0 && errno == EINTR) { }
    }
    return setup;
}

void releaseStartCheck()
{
    const StartCheckHold hold = std::exchange(startCheckHold(), StartCheckHold { });
    if (hold.child < 0)
        return;
    ::close(hold.release);
    while (::waitpid(hold.child, nullptr, 0) < 0 && errno == EINTR) { }
}

// The display the program shows itself on ($DISPLAY), once the toolkit is about to start on it; no
// address before.
DisplayAddress& programDisplay()
{
    static DisplayAddress address;
    return address;
}

// Set once the application object exists: from then on something of ours that finds the display silent
// asks whether it has gone. Never set in tests.
std::atomic<bool> watchingProgramDisplay { false };

// What is said where the toolkit's start gives up on a display that no longer answers; made before the
// toolkit starts.
QByteArray& toolkitNoServerLine()
{
    static QByteArray line;
    return line;
}

[[noreturn]] void endWithNoServerLine()
{
    const QByteArray& line = toolkitNoServerLine();
    endWithLine(line.constData(), size_t(line.size()));
}

QtMessageHandler& handlerBeforeOurs()
{
    static QtMessageHandler previous = nullptr;
    return previous;
}

// The toolkit's messages while the program starts. A display that ends mid-start makes the toolkit say
// first what it failed at (it could not connect, no platform plugin could be loaded), which sends a
// person looking for a broken installation: until the first turn of the event loop its messages (and
// ours) wait here, and are said only when the program does not end for the display.
struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QByteArray file;
    QByteArray function;
    int line;
    QString message;
};

struct StartMessages {
    std::mutex lock;
    bool holding = false;
    std::vector<HeldMessage> held;
    // The same messages as standard error shows them, for a crash: the crash handler may neither lock
    // nor allocate, so they are copied into a fixed buffer, and its length is published once the bytes
    // are in place. What does not fit is said only where the start goes on.
    char crashText[32768];
    std::atomic<size_t> crashTextLength { 0 };
};

StartMessages& startMessages()
{
    static StartMessages messages;
    return messages;
}

bool holdMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    StartMessages& m = startMessages();
    std::lock_guard guard(m.lock);
    if (!m.holding)
        return false;
    m.held.push_back({ type, context.category, context.file, context.function, context.line, message });
    const QByteArray formatted = qFormatLogMessage(type, context, message).toLocal8Bit() + '\n';
    const size_t length = m.crashTextLength.load(std::memory_order_relaxed);
    if (size_t(formatted.size()) <= sizeof m.crashText - length) {
        std::memcpy(m.crashText + length, formatted.constData(), size_t(formatted.size()));
        m.crashTextLength.store(length + size_t(formatted.size()), std::memory_order_release);
    }
    return true;
}

// Says what was held, once the program goes on (or fails for a reason other than the display), and
// holds nothing from then on.
void releaseHeldMessages()
{
    std::vector<HeldMessage> held;
    {
        StartMessages& m = startMessages();
        std::lock_guard guard(m.lock);
        m.holding = false;
        held.swap(m.held);
        m.crashTextLength.store(0, std::memory_order_release);
    }
    for (const HeldMessage& h : held) {
        const QMessageLogContext context(h.file.isNull() ? nullptr : h.file.constData(), h.line,
            h.function.isNull() ? nullptr : h.function.constData(), h.category.isNull() ? nullptr : h.category.constData());
        handlerBeforeOurs()(h.type, context, h.message);
    }
}

// The toolkit's words where it gives up on the display. Where its start meets a server that has ended
// (before it connects, or halfway through its setup), the xcb plugin fails and the toolkit aborts with a
// fatal message about its plugins; a connection that breaks later it reports, and then calls exit().
void endWhereToolkitGivesUp(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("The X11 connection broke")))
        endOnLostDisplay(nullptr);
    if (type == QtFatalMsg) {
        if (!serverAnswers(programDisplay()))
            endWithNoServerLine();
        releaseHeldMessages();
    } else if (holdMessage(type, context, message)) {
        return;
    }
    handlerBeforeOurs()(type, context, message);
}

// Halfway through its setup the toolkit can also crash on the replies that a broken connection leaves
// empty. While the program starts (until the first turn of the event loop), a crash is said as the end
// of the display when no X server answers there any more; otherwise the crash stays what it is, after
// the messages held so far.
std::atomic<bool> startCrashGuarded { false };

struct sigaction& actionBeforeStartGuard(int signalNumber)
{
    static struct sigaction segv { }, bus { };
    return signalNumber == SIGBUS ? bus : segv;
}

// Signal-safe throughout: no lock, no allocation, nothing freed, and every wait bounded.
void endStartCrashWithoutDisplay(int signalNumber)
{
    if (!serverAnswers(programDisplay()))
        endWithNoServerLine();
    const StartMessages& m = startMessages();
    [[maybe_unused]] const ssize_t written
        = ::write(STDERR_FILENO, m.crashText, m.crashTextLength.load(std::memory_order_acquire));
    // The crash it was: returning runs the faulting instruction again under the action from before.
    ::sigaction(signalNumber, &actionBeforeStartGuard(signalNumber), nullptr);
}

void guardToolkitStart()
{
    struct sigaction action { };
    action.sa_handler = endStartCrashWithoutDisplay;
    sigemptyset(&action.sa_mask);
    for (const int signalNumber : { SIGSEGV, SIGBUS })
        ::sigaction(signalNumber, &action, &actionBeforeStartGuard(signalNumber));
    startCrashGuarded = true;
}

void endToolkitStartGuard()
{
    if (startCrashGuarded.exchange(false)) {
        for (const int signalNumber : { SIGSEGV, SIGBUS })
            ::sigaction(signalNumber, &actionBeforeStartGuard(signalNumber), nullptr);
    }
    releaseHeldMessages();
}

} // namespace

void X11Connection::endProcessWhereToolkitLosesDisplay()
{
    const QByteArray name = qgetenv("DISPLAY");
    programDisplay() = addressOf(name);
    toolkitNoServerLine() = noServerText(name).toLocal8Bit() + '\n';
    startMessages().holding = true;
    handlerBeforeOurs() = qInstallMessageHandler(endWhereToolkitGivesUp);
    // A start that ends for another reason before the event loop turns (a second start, a settings
    // folder held elsewhere) still says what was held, as the application object goes.
    qAddPostRoutine(releaseHeldMessages);
    // Xlib's handler of a broken connection is the process's own: the toolkit's XOpenDisplay can meet
    // the end of the server before the toolkit installs its handler, and Xlib's default calls exit().
    XSetIOErrorHandler(endOnLostDisplay);
    guardToolkitStart();
}

bool X11Connection::displayAnswers(const QByteArray& displayName)
{
    return serverAnswers(addressOf(displayName.isEmpty() ? qgetenv("DISPLAY") : displayName));
}

void X11Connection::endProcessIfDisplayLost()
{
    if (watchingProgramDisplay && !serverAnswers(programDisplay()))
        endOnLostDisplay(nullptr);
}

void X11Connection::endProcessOnDisplayLoss()
{
    // The toolkit's connection is set up by now: the server no longer resets under it.
    releaseStartCheck();
    // The rest of the start still asks the toolkit's connection (screens, tray, windows) before the
    // first turn of the event loop lets its reader notice a broken connection.
    QMetaObject::invokeMethod(qGuiApp, [] { endToolkitStartGuard(); }, Qt::QueuedConnection);
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    XSetIOErrorHandler(endOnLostDisplay);
    std::atexit(endBeforeTeardownOnLostDisplay);
    watchingProgramDisplay = true;
}

bool X11Connection::applicationDisplayLost()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !qGuiApp)
        return false;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 && x11->connection() && xcb_connection_has_error(x11->connection()) != 0;
}

std::unique_ptr<X11Connection> X11Connection::open(const QByteArray& displayName)
{
    XInitThreads();
    Display* display = XOpenDisplay(displayName.isEmpty() ? nullptr : displayName.constData());
    if (!display) {
        // The program's own display no longer taking connections may mean that its server has ended.
        if (displayName.isEmpty() || displayName == qgetenv("DISPLAY"))
            endProcessIfDisplayLost();
        return nullptr;
    }
    {
        auto& t = errorTable();
        std::lock_guard guard(t.lock);
        t.errors[display];
    }
    if (XExtCodes* codes = XAddExtension(display))
        XESetError(display, codes->extension, recordError);
    return std::unique_ptr<X11Connection>(new X11Connection(display));
}

QString X11Connection::unreachableDisplayText()
{
    const QByteArray name = qgetenv("DISPLAY");
    if (name.isEmpty())
        return QStringLiteral("Tavirel needs a graphical session: DISPLAY is not set, so there is no X display to show "
                              "it on (under Wayland, XWayland provides one).");
    // ":0.1" names screen 1 of the display ":0" (the number after the last colon); the display is asked
    // for first, the screen checked against its screens after.
    const qsizetype colon = name.lastIndexOf(':');
    const qsizetype dot = colon < 0 ? -1 : name.indexOf('.', colon);
    const QByteArray display = dot < 0 ? name : name.left(dot);
    const QByteArray screenText = dot < 0 ? QByteArray() : name.mid(dot + 1);
    if (!parsesAsDisplay(display, nullptr) || (dot >= 0 && screenText.isEmpty()))
        return QStringLiteral("Tavirel needs a graphical session: DISPLAY is set to %1, which is not the name of an X "
                              "display (such as :0, or :0.0 with its screen).")
            .arg(QString::fromLocal8Bit(name));
    const std::optional<ConnectionSetup> setup = connectionSetup(display);
    if (!setup)
        return { };
    if (!setup->finished)
        return noServerText(name);
    if (setup->error != 0) {
        QByteArray refusal = setup->refusal.simplified();
        if (refusal.isEmpty()) {
            // Closed without a word: gone, or a relay (SSH's forwarding) that found no cookie it knows.
            if (askServer(addressOf(display)) == Answer::none)
                return noServerText(name);
        }
        return QStringLiteral("Tavirel needs a graphical session: the X server on the display %1 that DISPLAY names "
                              "refuses its connection (%2).")
            .arg(QString::fromLocal8Bit(name),
                refusal.isEmpty() ? QStringLiteral("is Tavirel allowed to use this display?") : QString::fromLocal8Bit(refusal));
    }
    // The screen as the toolkit reads it: xcb's number, which wraps a number too large for an int and
    // takes a sign. Anything but one of the server's screens would crash the toolkit.
    int screen = -1;
    if (parsesAsDisplay(name, &screen) && screen >= 0 && screen < setup->screens)
        return { };
    const QString displayText = QString::fromLocal8Bit(display);
    const int screens = setup->screens;
    const QString others = screens == 1 ? QStringLiteral(" (its one screen is %1.0)").arg(displayText)
        : screens > 1                   ? QStringLiteral(" (its screens are %1.0 to %1.%2)").arg(displayText).arg(screens - 1)
                                        : QString();
    return QStringLiteral("Tavirel needs a graphical session: the display %1 has no screen %2, which DISPLAY names%3.")
        .arg(displayText, QString::fromLocal8Bit(screenText), others);
}

QByteArray X11Connection::describe(const QByteArray& displayName)
{
    return displayName.isEmpty() ? qgetenv("DISPLAY") : displayName;
}

X11Connection::X11Connection(Display* display) : display_(display) { }

X11Connection::~X11Connection()
{
    {
        auto& t = errorTable();
        std::lock_guard guard(t.lock);
        t.errors.erase(display_);
    }
    XCloseDisplay(display_);
}

unsigned long X11Connection::nextRequest() const
{
    return NextRequest(display_);
}

bool X11Connection::failedSince(unsigned long firstSerial, int majorCode)
{
    auto& t = errorTable();
    std::lock_guard guard(t.lock);
    auto& list = t.errors[display_];
    bool failed = false;
    const uint16_t first = static_cast<uint16_t>(firstSerial);
    for (const xError& e : list)
        failed = failed
            || ((majorCode < 0 || e.majorCode == majorCode)
                && static_cast<uint16_t>(e.sequenceNumber - first) < 0x8000);
    list.clear();
    return failed;
}

bool X11Connection::takeError()
{
    auto& t = errorTable();
    std::lock_guard guard(t.lock);
    auto& list = t.errors[display_];
    const bool any = !list.empty();
    list.clear();
    return any;
}

} // namespace tavirel
