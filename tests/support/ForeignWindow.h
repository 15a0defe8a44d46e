#pragma once

// A window of another program: a plain grey X window on a connection of its own, mapped on top of
// everything at once. What it draws and declares (a shape, a property) is set before it maps; a
// managed one goes to the window manager, undecorated and kept above the other windows.

#include <QRect>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace tavirel::test {

class ForeignWindow {
public:
    // Done to the window before it maps.
    using Dress = std::function<void(xcb_connection_t*, xcb_window_t)>;

    // `frame` in the server's pixels.
    explicit ForeignWindow(const QRect& frame, const Dress& dress = { }, bool managed = false)
    {
        connection_ = xcb_connect(nullptr, nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        window_ = xcb_generate_id(connection_);
        const uint32_t values[] = { 0x808080, managed ? 0u : 1u };
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, int16_t(frame.x()), int16_t(frame.y()),
                          uint16_t(frame.width()), uint16_t(frame.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        if (managed) {
            // WM_NORMAL_HINTS: the place and size the program asks for (USPosition | USSize).
            std::vector<uint32_t> hints(18, 0);
            hints[0] = 1 | 2;
            hints[1] = uint32_t(frame.x());
            hints[2] = uint32_t(frame.y());
            hints[3] = uint32_t(frame.width());
            hints[4] = uint32_t(frame.height());
            setProperty(connection_, window_, "WM_NORMAL_HINTS", XCB_ATOM_WM_SIZE_HINTS, hints);
            // No decorations (_MOTIF_WM_HINTS: flags, functions, decorations, input mode, status).
            setProperty(connection_, window_, "_MOTIF_WM_HINTS", atom(connection_, "_MOTIF_WM_HINTS"), { 2, 0, 0, 0, 0 });
            setProperty(connection_, window_, "_NET_WM_STATE", XCB_ATOM_ATOM, { atom(connection_, "_NET_WM_STATE_ABOVE") });
        }
        if (dress)
            dress(connection_, window_);
        xcb_map_window(connection_, window_);
        xcb_flush(connection_);
    }
    ~ForeignWindow() { xcb_disconnect(connection_); }
    ForeignWindow(const ForeignWindow&) = delete;
    ForeignWindow& operator=(const ForeignWindow&) = delete;

    bool isMapped() const
    {
        xcb_get_window_attributes_reply_t* reply
            = xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window_), nullptr);
        const bool mapped = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(reply);
        return mapped;
    }

    // Whether the window shows where it was asked to (its top left at `topLeft` on the screen), stacked
    // over `other` (a window of another client): a window manager takes a window in a while after it
    // maps, putting it in its frame, in its place and in its layer, and meanwhile the window may stand
    // elsewhere or under `other`.
    bool standsAt(const QPoint& topLeft, xcb_window_t other) const
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        xcb_translate_coordinates_reply_t* at
            = xcb_translate_coordinates_reply(connection_, xcb_translate_coordinates(connection_, window_, root, 0, 0), nullptr);
        const bool placed = at && at->dst_x == topLeft.x() && at->dst_y == topLeft.y();
        std::free(at);
        if (!placed)
            return false;
        const xcb_window_t mine = topLevelOf(window_, root);
        const xcb_window_t theirs = topLevelOf(other, root);
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root), nullptr);
        if (!tree || mine == XCB_NONE || theirs == XCB_NONE) {
            std::free(tree);
            return false;
        }
        const xcb_window_t* children = xcb_query_tree_children(tree);
        const int count = xcb_query_tree_children_length(tree);
        int mineAt = -1;
        int theirsAt = -1;
        for (int i = 0; i < count; ++i) { // bottom to top
            if (children[i] == mine)
                mineAt = i;
            if (children[i] == theirs)
                theirsAt = i;
        }
        std::free(tree);
        return mineAt > theirsAt && theirsAt >= 0;
    }

    static xcb_atom_t atom(xcb_connection_t* connection, const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_NONE);
        std::free(reply);
        return found;
    }

    static void setProperty(xcb_connection_t* connection, xcb_window_t window, const char* name, xcb_atom_t type,
                            const std::vector<uint32_t>& values)
    {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom(connection, name), type, 32,
                            uint32_t(values.size()), values.data());
    }

    // The window's bounding shape (what it draws) or its input shape (where clicks land): `rects` in
    // the window's own pixels, none for an empty shape.
    static Dress shapedTo(xcb_shape_kind_t kind, std::vector<QRect> rects)
    {
        return [kind, rects](xcb_connection_t* connection, xcb_window_t window) {
            std::vector<xcb_rectangle_t> shape;
            for (const QRect& rect : rects)
                shape.push_back({ int16_t(rect.x()), int16_t(rect.y()), uint16_t(rect.width()), uint16_t(rect.height()) });
            xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, kind, XCB_CLIP_ORDERING_UNSORTED, window, 0, 0,
                                 uint32_t(shape.size()), shape.data());
        };
    }

    // A client-side shadow of `margin` pixels all round the content, declared as a toolkit of
    // client-side decorations does (_GTK_FRAME_EXTENTS: left, right, top, bottom).
    static Dress declaringShadow(int margin)
    {
        return [margin](xcb_connection_t* connection, xcb_window_t window) {
            const uint32_t m = uint32_t(margin);
            setProperty(connection, window, "_GTK_FRAME_EXTENTS", XCB_ATOM_CARDINAL, { m, m, m, m });
        };
    }

private:
    // The child of the root that holds `window` (the window manager's frame, or the window itself).
    xcb_window_t topLevelOf(xcb_window_t window, xcb_window_t root) const
    {
        for (int depth = 0; depth < 16; ++depth) {
            xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr);
            if (!tree)
                return XCB_NONE;
            const xcb_window_t parent = tree->parent;
            std::free(tree);
            if (parent == root)
                return window;
            window = parent;
        }
        return XCB_NONE;
    }

    xcb_connection_t* connection_;
    xcb_window_t window_;
};

} // namespace tavirel::test
