/*
 * Reaches the X connection the toolkit already holds and turns names into atoms on it, with Reply
 * freeing what xcb hands back.
 */
#include "Platform/X11/ToolkitXcb.h"

#include <QGuiApplication>

#include <cstring>

namespace tavirel::ToolkitXcb {

xcb_connection_t* connection()
{
    // Null without an application, on another platform, or once the connection reports an error.
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    return connection && xcb_connection_has_error(connection) == 0 ? connection : nullptr;
}

std::optional<std::vector<xcb_atom_t>> atoms(xcb_connection_t* connection, const std::vector<const char*>& names)
{
    std::vector<xcb_intern_atom_cookie_t> asked;
    asked.reserve(names.size());
    // All requests go out before any reply is read, so the names cost one round trip together.
    for (const char* name : names)
        asked.push_back(xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name));
    std::vector<xcb_atom_t> found;
    bool complete = true;
    for (const xcb_intern_atom_cookie_t& cookie : asked) {
        // Every reply is read, also after one is missing, so that none is left waiting on the connection.
        const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr));
        // With only_if_exists 0 the server makes any missing atom, so a NONE reply or no reply
        // fails the whole batch.
        complete = complete && reply && reply->atom != XCB_ATOM_NONE;
        found.push_back(reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE));
    }
    if (!complete)
        return std::nullopt;
    return found;
}

} // namespace tavirel::ToolkitXcb
