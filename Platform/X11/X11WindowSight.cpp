/*
 * Tells, on the toolkit's own xcb connection, whether the window manager has minimised one of our
 * windows and whether it lies on the desktop shown now. readSight gathers everything in two round
 * trips: first the atoms and the window's root, then four properties. It leaves a SightReading
 * that both public methods judge with readingOnCurrentDesktop. Off xcb, `of` answers from Qt's own
 * window state instead. bringToCurrentDesktop moves the window with a _NET_WM_DESKTOP client
 * message sent to the root.
 */
#include "Platform/X11/X11WindowSight.h"

#include "Platform/X11/ToolkitXcb.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace tavirel {

namespace {

template <typename Answer>
using SightReply = ToolkitXcb::Reply<Answer>;

// ICCCM's WM_STATE value of an iconified window.
constexpr uint32_t iconicState = 3;
// _NET_WM_DESKTOP of a window shown on every desktop.
constexpr uint32_t allDesktops = 0xFFFFFFFF;

// The names asked, in this order.
enum class SightAtom { wmState, netWmState, netWmStateHidden, netWmDesktop, netCurrentDesktop };
constexpr int sightAtomCount = 5;
constexpr const char* sightAtomNames[sightAtomCount]
    = { "WM_STATE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_DESKTOP", "_NET_CURRENT_DESKTOP" };

// The 32-bit values of a property; empty where it is not set (or not made of 32-bit values).
std::vector<uint32_t> sightValues(const xcb_get_property_reply_t& reply)
{
    // A property that is not set comes back with type NONE; values of another width are not read
    // as 32-bit ones.
    if (reply.format != 32 || reply.type == XCB_ATOM_NONE)
        return { };
    const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(&reply));
    // The value length is in bytes, so dividing by four gives the count of 32-bit values.
    const int count = xcb_get_property_value_length(&reply) / 4;
    return std::vector<uint32_t>(data, data + count);
}

// What the window manager has said of one window, read in two round trips: the names and the window's
// root, then the properties.
struct SightReading {
    xcb_connection_t* connection = nullptr;
    xcb_window_t window = XCB_NONE;
    xcb_window_t root = XCB_NONE;
    xcb_atom_t desktopAtom = XCB_ATOM_NONE;
    bool minimised = false;
    std::vector<uint32_t> windowDesktop; // empty where not said
    std::vector<uint32_t> currentDesktop;
};

std::optional<SightReading> readSight(const QWindow& window)
{
    xcb_connection_t* connection = ToolkitXcb::connection();
    if (!connection || !window.handle())
        return std::nullopt;
    SightReading reading;
    reading.connection = connection;
    reading.window = xcb_window_t(window.winId());

    // The geometry request goes out before the atoms are looked up, so that its answer arrives in
    // the same first round trip.
    const xcb_get_geometry_cookie_t geometryAsked = xcb_get_geometry(connection, reading.window);
    const auto atoms = ToolkitXcb::atoms(connection, { std::begin(sightAtomNames), std::end(sightAtomNames) });
    const SightReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(connection, geometryAsked, nullptr));
    if (!atoms || !geometry)
        return std::nullopt;
    reading.root = geometry->root;
    // Kept for bringToCurrentDesktop, which names this atom in its message.
    reading.desktopAtom = (*atoms)[int(SightAtom::netWmDesktop)];

    const auto ask = [&](xcb_window_t owner, SightAtom name, uint32_t length) {
        return xcb_get_property(connection, 0, owner, (*atoms)[int(name)], XCB_GET_PROPERTY_TYPE_ANY, 0, length);
    };
    // Lengths are in 32-bit units: WM_STATE's state and icon window, up to 64 _NET_WM_STATE atoms,
    // and one desktop number each; the current desktop is read from the window's root.
    const xcb_get_property_cookie_t stateAsked = ask(reading.window, SightAtom::wmState, 2);
    const xcb_get_property_cookie_t netStateAsked = ask(reading.window, SightAtom::netWmState, 64);
    const xcb_get_property_cookie_t desktopAsked = ask(reading.window, SightAtom::netWmDesktop, 1);
    const xcb_get_property_cookie_t currentAsked = ask(reading.root, SightAtom::netCurrentDesktop, 1);
    const SightReply<xcb_get_property_reply_t> state(xcb_get_property_reply(connection, stateAsked, nullptr));
    const SightReply<xcb_get_property_reply_t> netState(xcb_get_property_reply(connection, netStateAsked, nullptr));
    const SightReply<xcb_get_property_reply_t> desktop(xcb_get_property_reply(connection, desktopAsked, nullptr));
    const SightReply<xcb_get_property_reply_t> current(xcb_get_property_reply(connection, currentAsked, nullptr));
    // Only a failed request yields no reply; a property that is merely unset still answers, with
    // type NONE, and reads as empty below.
    if (!state || !netState || !desktop || !current)
        return std::nullopt;

    const std::vector<uint32_t> iccState = sightValues(*state);
    // Minimised when either the ICCCM state is iconic or any _NET_WM_STATE atom is the hidden one.
    reading.minimised = !iccState.empty() && iccState.front() == iconicState;
    for (const uint32_t atom : sightValues(*netState))
        reading.minimised = reading.minimised || atom == (*atoms)[int(SightAtom::netWmStateHidden)];
    reading.windowDesktop = sightValues(*desktop);
    reading.currentDesktop = sightValues(*current);
    return reading;
}

bool readingOnCurrentDesktop(const SightReading& reading)
{
    // A desktop left unsaid on either side counts as shown. For example, window 2 with current 2
    // is true, window 0xFFFFFFFF is true on any desktop, and window 1 with current 2 is false.
    return reading.windowDesktop.empty() || reading.currentDesktop.empty() || reading.windowDesktop.front() == allDesktops
        || reading.windowDesktop.front() == reading.currentDesktop.front();
}

bool sightOnXcb()
{
    // qGuiApp is null before the application object exists, which counts as not on xcb.
    return qGuiApp && QGuiApplication::platformName() == QLatin1String("xcb");
}

} // namespace

std::optional<X11WindowSight::Sight> X11WindowSight::of(const QWindow* window)
{
    if (!window)
        return std::nullopt;
    // onCurrentDesktop keeps its default of true here.
    if (!sightOnXcb()) {
        Sight sight;
        sight.minimised = window->windowStates().testFlag(Qt::WindowMinimized);
        return sight;
    }
    const std::optional<SightReading> reading = readSight(*window);
    if (!reading)
        return std::nullopt;
    Sight sight;
    sight.minimised = reading->minimised;
    sight.onCurrentDesktop = readingOnCurrentDesktop(*reading);
    return sight;
}

void X11WindowSight::bringToCurrentDesktop(const QWindow* window)
{
    if (!window || !sightOnXcb())
        return;
    const std::optional<SightReading> reading = readSight(*window);
    // readingOnCurrentDesktop returns true whenever either desktop list is empty, so both are
    // non-empty below and front() is safe.
    if (!reading || readingOnCurrentDesktop(*reading))
        return;
    // A window is moved by asking the window manager, with a message to the root window.
    xcb_client_message_event_t message { };
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = reading->window;
    message.type = reading->desktopAtom;
    // In the EWMH message, data32[0] is the desktop to move to and data32[1] says who asks.
    message.data.data32[0] = reading->currentDesktop.front();
    message.data.data32[1] = 1; // asked by an application
    // Sent with these masks on the root, so that the window manager, which selects substructure
    // redirect there, receives it.
    xcb_send_event(reading->connection, 0, reading->root,
        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, reinterpret_cast<const char*>(&message));
    // Flushed at once, because nothing else on the toolkit's connection may flush it soon.
    xcb_flush(reading->connection);
}

} // namespace tavirel
