#include "Platform/X11/X11Stacking.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace tavirel {

namespace {

struct StackingReplyFree {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply>
using StackingReply = std::unique_ptr<Reply, StackingReplyFree>;

xcb_connection_t* toolkitConnection()
{
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    return connection && xcb_connection_has_error(connection) == 0 ? connection : nullptr;
}

} // namespace

QRegion X11Stacking::coveredAbove(const QWindow* window)
{
    xcb_connection_t* connection = toolkitConnection();
    if (!connection || !window || !window->handle())
        return { };
    // The root's child that holds the window: the window itself, or the frame a window manager put
    // it in.
    xcb_window_t top = xcb_window_t(window->winId());
    xcb_window_t root = XCB_NONE;
    for (int depth = 0; depth < 32; ++depth) {
        const StackingReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, top), nullptr));
        if (!tree)
            return { };
        root = tree->root;
        if (tree->parent == tree->root || tree->parent == XCB_NONE)
            break;
        top = tree->parent;
    }
    const StackingReply<xcb_query_tree_reply_t> stack(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr));
    if (!stack)
        return { };
    // The root's children from the bottom of the stack to its top.
    const xcb_window_t* children = xcb_query_tree_children(stack.get());
    const int count = xcb_query_tree_children_length(stack.get());
    int above = 0;
    while (above < count && children[above] != top)
        ++above;
    if (above == count)
        return { };
    std::vector<std::pair<xcb_get_window_attributes_cookie_t, xcb_get_geometry_cookie_t>> asked;
    for (int i = above + 1; i < count; ++i)
        asked.emplace_back(xcb_get_window_attributes(connection, children[i]), xcb_get_geometry(connection, children[i]));
    // The server counts device pixels; the toolkit's global coordinates are those divided by the scale.
    const qreal scale = window->devicePixelRatio();
    QRegion covered;
    for (const auto& [attributesAsked, geometryAsked] : asked) {
        const StackingReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(connection, attributesAsked, nullptr));
        const StackingReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(connection, geometryAsked, nullptr));
        // An unmapped window shows nothing, and an input-only one (a window manager's click catcher)
        // draws nothing.
        if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE
            || attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY)
            continue;
        const int border = geometry->border_width;
        const int left = int(std::floor(geometry->x / scale));
        const int topEdge = int(std::floor(geometry->y / scale));
        const int right = int(std::ceil((geometry->x + geometry->width + 2 * border) / scale));
        const int bottom = int(std::ceil((geometry->y + geometry->height + 2 * border) / scale));
        covered += QRect(QPoint(left, topEdge), QPoint(right - 1, bottom - 1));
    }
    return covered;
}

} // namespace tavirel
