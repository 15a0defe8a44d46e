#include "Platform/X11/X11Connection.h"

#include <QGuiApplication>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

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

// A broken display connection means the X server has ended, and the session with it. Xlib (and the
// toolkit's handler, which ends in Xlib's) then calls exit() on whichever thread noticed: from a thread
// of ours that runs the program's teardown under the main thread's feet, and two threads noticing at
// once corrupt the heap. The process ends at once instead. Nothing is left half written by that:
// settings and statistics are written whole to a temporary file and renamed over the old one.
int endOnLostDisplay(Display*)
{
    // The toolkit's connection and ours break together, so two threads may come here at once: the
    // first says it and ends the process; any other waits for that end.
    static std::atomic_flag ending = ATOMIC_FLAG_INIT;
    if (ending.test_and_set()) {
        for (;;)
            ::pause();
    }
    static const char line[] = "Tavirel: the display connection was lost (the X server ended); Tavirel ends too.\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line, sizeof line - 1);
    ::_exit(1);
}

// The toolkit notices a lost connection on its own too, and calls exit() on the main thread: the
// teardown that follows would take down windows on a display that is gone, while our threads still
// run. Registered after the toolkit's own clean-ups, this runs before them.
void endBeforeTeardownOnLostDisplay()
{
    if (X11Connection::applicationDisplayLost())
        endOnLostDisplay(nullptr);
}

} // namespace

void X11Connection::endProcessOnDisplayLoss()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    XSetIOErrorHandler(endOnLostDisplay);
    std::atexit(endBeforeTeardownOnLostDisplay);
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
    if (!display)
        return nullptr;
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
    if (open())
        return { };
    return QStringLiteral("Tavirel needs a graphical session: no X server answers on the display %1 that DISPLAY names.")
        .arg(QString::fromLocal8Bit(name));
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
