#include "Platform/X11/X11Connection.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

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

} // namespace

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
