#include "Platform/X11/X11Connection.h"

#include <QGuiApplication>

#include <atomic>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <xcb/xcb.h>

// Last: Xlibint.h defines min and max as macros.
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

// Where the X server of a display takes connections, worked out once from the display's name, so that
// asking whether it answers needs only calls that are safe in a signal handler.
struct DisplayAddress {
    static constexpr int capacity = 4;
    sockaddr_storage addresses[capacity] { };
    socklen_t lengths[capacity] { };
    int count = 0;
};

DisplayAddress addressOf(const QByteArray& displayName)
{
    DisplayAddress address;
    char* host = nullptr;
    int number = 0;
    int screen = 0;
    if (displayName.isEmpty() || !xcb_parse_display(displayName.constData(), &host, &number, &screen))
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
        return address;
    }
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
    return address;
}

// Whether an X server answers at an address: every question of the program whether its display is
// still there comes here. An X server is one that answers the protocol's connection setup: a server
// that has just been killed can leave its listening socket open in a child it had started (the keymap
// compiler), which still takes connections but never answers. Only calls that are safe in a signal
// handler. A display whose address is unknown cannot be told gone.
bool serverAnswers(const DisplayAddress& address)
{
    if (address.count == 0)
        return true;
    for (int i = 0; i < address.count; ++i) {
        const int fd = ::socket(address.addresses[i].ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return true; // cannot tell
        bool answers = false;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address.addresses[i]), address.lengths[i]) == 0) {
            // Little-endian, protocol 11.0, no authorisation: any server answers at once, whether it
            // accepts, refuses or asks for authentication.
            static const unsigned char setup[12] = { 'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
            if (::send(fd, setup, sizeof setup, MSG_NOSIGNAL) == ssize_t(sizeof setup)) {
                pollfd readable { fd, POLLIN, 0 };
                unsigned char reply = 0;
                answers = ::poll(&readable, 1, 5000) == 1 && ::read(fd, &reply, 1) == 1;
            }
        }
        ::close(fd);
        if (answers)
            return true;
    }
    return false;
}

// A server that refuses a connection says why, and xcb writes that to standard error itself: taken
// here, to be said in the program's own sentence. Before the toolkit starts, while only this thread runs.
xcb_connection_t* connectTakingRefusal(const QByteArray& displayName, int* screen, QByteArray& refusal)
{
    int ends[2];
    const int standardError = ::dup(STDERR_FILENO);
    if (standardError < 0 || ::pipe2(ends, O_CLOEXEC) != 0) {
        if (standardError >= 0)
            ::close(standardError);
        return xcb_connect(displayName.constData(), screen);
    }
    ::dup2(ends[1], STDERR_FILENO);
    ::close(ends[1]);
    xcb_connection_t* connection = xcb_connect(displayName.constData(), screen);
    ::dup2(standardError, STDERR_FILENO);
    ::close(standardError);
    // No writer is left: the read ends after what xcb wrote (a reason of a few words, well within the
    // pipe's buffer).
    char buffer[512];
    for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;)
        refusal.append(buffer, qsizetype(n));
    ::close(ends[0]);
    return connection;
}

struct ConnectionSetup {
    int error;
    int screens; // the server's screens where it took the connection
};

// A connection to `displayName` set up and closed again: whether the server took it, and how many screens
// it has. A server that takes connections one after another in quick succession now and then drops one
// before its setup, without a word: only a refusal that happens again, or that the server explains, is
// one.
ConnectionSetup connectionSetup(const QByteArray& displayName, int* screen, QByteArray& refusal)
{
    ConnectionSetup setup { 0, 0 };
    for (int attempt = 0; attempt < 4; ++attempt) {
        refusal.clear();
        xcb_connection_t* connection = connectTakingRefusal(displayName, screen, refusal);
        setup.error = xcb_connection_has_error(connection);
        setup.screens = setup.error == 0 ? xcb_setup_roots_length(xcb_get_setup(connection)) : 0;
        xcb_disconnect(connection);
        if (setup.error != XCB_CONN_ERROR || !refusal.isEmpty())
            break;
    }
    return setup;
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
    QByteArray formatted; // as said on standard error, for a crash
};

struct StartMessages {
    std::mutex lock;
    bool holding = false;
    std::vector<HeldMessage> held;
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
    m.held.push_back({ type, context.category, context.file, context.function, context.line, message,
        qFormatLogMessage(type, context, message).toLocal8Bit() + '\n' });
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

void endStartCrashWithoutDisplay(int signalNumber)
{
    if (!serverAnswers(programDisplay()))
        endWithNoServerLine();
    StartMessages& m = startMessages();
    if (m.lock.try_lock()) {
        for (const HeldMessage& h : m.held)
            [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, h.formatted.constData(), size_t(h.formatted.size()));
        m.held.clear();
        m.lock.unlock();
    }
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

void X11Connection::endProcessIfDisplayLost()
{
    if (watchingProgramDisplay && !serverAnswers(programDisplay()))
        endOnLostDisplay(nullptr);
}

void X11Connection::endProcessOnDisplayLoss()
{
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
    const DisplayAddress address = addressOf(name);
    if (address.count == 0 || !serverAnswers(address))
        return noServerText(name);
    // A server answers: whether it takes the program's connection (authorisation) and has the screen
    // that the name asks for is what the toolkit would abort on.
    int screen = 0;
    QByteArray refusal;
    auto [error, screens] = connectionSetup(name, &screen, refusal);
    if (error == 0 && screen < screens)
        return { };
    if (error != 0 && error != XCB_CONN_CLOSED_INVALID_SCREEN) {
        if (!serverAnswers(address))
            return noServerText(name);
        refusal = refusal.simplified();
        return QStringLiteral("Tavirel needs a graphical session: the X server on the display %1 that DISPLAY names "
                              "refuses its connection (%2).")
            .arg(QString::fromLocal8Bit(name),
                refusal.isEmpty() ? QStringLiteral("is Tavirel allowed to use this display?") : QString::fromLocal8Bit(refusal));
    }
    // ":0.9" names screen 9 of the display ":0".
    const qsizetype dot = name.lastIndexOf('.');
    const QString display = QString::fromLocal8Bit(dot > name.lastIndexOf(':') ? name.left(dot) : name);
    if (error != 0) {
        // xcb refuses a missing screen itself; the display's own screens are counted on screen 0.
        QByteArray ignored;
        screens = connectionSetup(display.toLocal8Bit(), nullptr, ignored).screens;
    }
    const QString others = screens == 1 ? QStringLiteral(" (its one screen is %1.0)").arg(display)
        : screens > 1                   ? QStringLiteral(" (its screens are %1.0 to %1.%2)").arg(display).arg(screens - 1)
                                        : QString();
    return QStringLiteral("Tavirel needs a graphical session: the display %1 has no screen %2, which DISPLAY names%3.")
        .arg(display)
        .arg(screen)
        .arg(others);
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
