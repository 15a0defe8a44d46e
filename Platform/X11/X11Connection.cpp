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

bool displayAnswers(const QByteArray& displayName)
{
    // Asked over xcb, which reports a server that ends meanwhile as an error of the connection; Xlib
    // would end the process from XCloseDisplay.
    xcb_connection_t* connection = xcb_connect(displayName.constData(), nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
}

// What is said where the toolkit's start gives up on a display that no longer answers; made before the
// toolkit starts.
QByteArray& toolkitNoServerLine()
{
    static QByteArray line;
    return line;
}

QtMessageHandler& handlerBeforeOurs()
{
    static QtMessageHandler previous = nullptr;
    return previous;
}

// The toolkit's connection once the application object exists, for the round trip that tells whether
// the display still answers; null before, and in tests.
std::atomic<xcb_connection_t*> watchedToolkitConnection { nullptr };

// The toolkit's words where it gives up on the display. Where its start meets a server that has ended
// (before it connects, or halfway through its setup), the xcb plugin fails and the toolkit aborts with a
// fatal message about its plugins; a connection that breaks later it reports, and then calls exit().
void endWhereToolkitGivesUp(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("The X11 connection broke")))
        endOnLostDisplay(nullptr);
    if (type == QtFatalMsg && !displayAnswers(qgetenv("DISPLAY"))) {
        const QByteArray& line = toolkitNoServerLine();
        endWithLine(line.constData(), size_t(line.size()));
    }
    handlerBeforeOurs()(type, context, message);
}

// Halfway through its setup the toolkit can also crash on the replies that a broken connection leaves
// empty. While the program starts (until the first turn of the event loop), a crash is said as the end
// of the display when no X server answers on the display's socket any more; otherwise the crash stays
// what it is. Asked with calls that are safe in a signal handler, and only for a display on this
// computer (":N", "unix:N").
struct DisplaySocket {
    sockaddr_un pathAddress { };
    sockaddr_un abstractAddress { };
    bool known = false;
};

DisplaySocket& startDisplaySocket()
{
    static DisplaySocket socket;
    return socket;
}

// A server that has just been killed can leave its listening socket open in a child it had started
// (the keymap compiler), which still takes connections but never answers: an X server is one that
// answers the protocol's connection setup.
bool serverAnswersAt(const sockaddr_un& address, socklen_t length)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return true; // cannot tell
    bool answers = false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
        // Little-endian, protocol 11.0, no authorisation: any server answers at once, whether it
        // accepts, refuses or asks for authentication.
        static const unsigned char setup[12] = { 'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
        if (::send(fd, setup, sizeof setup, MSG_NOSIGNAL) == ssize_t(sizeof setup)) {
            pollfd readable { fd, POLLIN, 0 };
            unsigned char reply = 0;
            answers = ::poll(&readable, 1, 2000) == 1 && ::read(fd, &reply, 1) == 1;
        }
    }
    ::close(fd);
    return answers;
}

struct sigaction& actionBeforeStartGuard(int signalNumber)
{
    static struct sigaction segv { }, bus { };
    return signalNumber == SIGBUS ? bus : segv;
}

void endStartCrashWithoutDisplay(int signalNumber)
{
    const DisplaySocket& socket = startDisplaySocket();
    const socklen_t pathLength = socklen_t(offsetof(sockaddr_un, sun_path) + std::strlen(socket.pathAddress.sun_path));
    const socklen_t abstractLength
        = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + std::strlen(socket.abstractAddress.sun_path + 1));
    if (socket.known && !serverAnswersAt(socket.abstractAddress, abstractLength)
        && !serverAnswersAt(socket.pathAddress, pathLength)) {
        const QByteArray& line = toolkitNoServerLine();
        endWithLine(line.constData(), size_t(line.size()));
    }
    // The crash it was: returning runs the faulting instruction again under the action from before.
    ::sigaction(signalNumber, &actionBeforeStartGuard(signalNumber), nullptr);
}

void guardToolkitStart(const QByteArray& displayName)
{
    // ":N", ":N.S" or "unix:N": the server's socket /tmp/.X11-unix/XN, also in the abstract namespace.
    const QByteArray rest = displayName.startsWith("unix:") ? displayName.mid(5)
        : displayName.startsWith(':')                       ? displayName.mid(1)
                                                            : QByteArray();
    bool isNumber = false;
    const int number = rest.left(rest.indexOf('.') < 0 ? rest.size() : rest.indexOf('.')).toInt(&isNumber);
    DisplaySocket& socket = startDisplaySocket();
    socket.known = isNumber && number >= 0;
    if (!socket.known)
        return;
    socket.pathAddress.sun_family = AF_UNIX;
    std::snprintf(socket.pathAddress.sun_path, sizeof socket.pathAddress.sun_path, "/tmp/.X11-unix/X%d", number);
    socket.abstractAddress = socket.pathAddress;
    std::snprintf(socket.abstractAddress.sun_path + 1, sizeof socket.abstractAddress.sun_path - 1,
        "/tmp/.X11-unix/X%d", number);
    socket.abstractAddress.sun_path[0] = '\0';
    struct sigaction action { };
    action.sa_handler = endStartCrashWithoutDisplay;
    sigemptyset(&action.sa_mask);
    for (const int signalNumber : { SIGSEGV, SIGBUS })
        ::sigaction(signalNumber, &action, &actionBeforeStartGuard(signalNumber));
}

void endToolkitStartGuard()
{
    if (!startDisplaySocket().known)
        return;
    for (const int signalNumber : { SIGSEGV, SIGBUS })
        ::sigaction(signalNumber, &actionBeforeStartGuard(signalNumber), nullptr);
    startDisplaySocket().known = false;
}

} // namespace

void X11Connection::endProcessWhereToolkitLosesDisplay()
{
    const QByteArray name = qgetenv("DISPLAY");
    toolkitNoServerLine() = noServerText(name).toLocal8Bit() + '\n';
    handlerBeforeOurs() = qInstallMessageHandler(endWhereToolkitGivesUp);
    // Xlib's handler of a broken connection is the process's own: the toolkit's XOpenDisplay can meet
    // the end of the server before the toolkit installs its handler, and Xlib's default calls exit().
    XSetIOErrorHandler(endOnLostDisplay);
    guardToolkitStart(name);
}

void X11Connection::endProcessIfDisplayLost()
{
    xcb_connection_t* connection = watchedToolkitConnection.load();
    if (!connection)
        return;
    // A round trip: a server that has ended breaks the connection here if nothing had noticed yet.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    if (xcb_connection_has_error(connection) != 0)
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
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        watchedToolkitConnection = x11->connection();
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
    if (displayAnswers(name))
        return { };
    return noServerText(name);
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
