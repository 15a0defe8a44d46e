#include "Platform/X11/X11Stacking.h"

#include "Platform/X11/ToolkitXcb.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace tavirel {

namespace {

template <typename Answer>
using StackingReply = ToolkitXcb::Reply<Answer>;

// The property where a window of ours declares what it draws: rectangles of four CARDINALs each (x,
// y, width, height, in device pixels from the window's origin).
constexpr const char drawnShapeAtomName[] = "_TAVIREL_DRAWN_SHAPE";
// More rectangles than this and the declaration is not read: the window counts by its bounding shape.
constexpr uint32_t drawnShapeMaxValues = 4 * 1024;
// How deep below a root's child the client window is looked for: a frame, or a frame holding a wrapper.
constexpr int clientSearchDepth = 3;

struct StackingAtoms {
    xcb_atom_t wmState = XCB_NONE;
    xcb_atom_t frameExtents = XCB_NONE;
    xcb_atom_t drawnShape = XCB_NONE;
};

// The atoms, asked once per connection (the toolkit keeps one for the program's life).
std::optional<StackingAtoms> stackingAtoms(xcb_connection_t* connection)
{
    static xcb_connection_t* askedOn = nullptr;
    static StackingAtoms atoms;
    if (askedOn == connection)
        return atoms;
    const auto found = ToolkitXcb::atoms(connection, { "WM_STATE", "_GTK_FRAME_EXTENTS", drawnShapeAtomName });
    if (!found)
        return std::nullopt;
    atoms = { (*found)[0], (*found)[1], (*found)[2] };
    askedOn = connection;
    return atoms;
}

bool hasShapeExtension(xcb_connection_t* connection)
{
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(connection, &xcb_shape_id);
    return shape && shape->present;
}

// What one window shows, in its parent's coordinates.
struct ShownWindow {
    bool viewable = false;
    // Its rectangle, border included.
    QRect outer;
    // Its origin, inside the border.
    QPoint origin;
    // What it draws: its bounding shape, less a declared client-side shadow, within what it declares.
    QRegion drawn;
    // It carries WM_STATE: a client window, as a window manager marks the windows it manages.
    bool client = false;
    std::vector<xcb_window_t> children;
};

// A rectangle list of four CARDINALs each, in the window's own coordinates; nothing when the list is
// cut short or malformed.
std::optional<QRegion> declaredRegion(const xcb_get_property_reply_t* reply)
{
    if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 32 || reply->bytes_after != 0)
        return std::nullopt;
    const int count = xcb_get_property_value_length(reply) / 4;
    if (count == 0 || count % 4 != 0)
        return std::nullopt;
    const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply));
    QRegion region;
    for (int i = 0; i < count; i += 4) {
        if (values[i] > 0x7fff || values[i + 1] > 0x7fff || values[i + 2] > 0xffff || values[i + 3] > 0xffff)
            return std::nullopt;
        region += QRect(int(values[i]), int(values[i + 1]), int(values[i + 2]), int(values[i + 3]));
    }
    return region;
}

// The window's content without the shadow that _GTK_FRAME_EXTENTS (left, right, top, bottom) declares
// round it; nothing when the property is absent or leaves no content.
std::optional<QRect> contentWithoutShadow(const xcb_get_property_reply_t* reply, const QSize& size)
{
    if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 32 || xcb_get_property_value_length(reply) != 16)
        return std::nullopt;
    const auto* extents = static_cast<const uint32_t*>(xcb_get_property_value(reply));
    const qint64 left = extents[0], right = extents[1], top = extents[2], bottom = extents[3];
    if (left + right >= size.width() || top + bottom >= size.height())
        return std::nullopt;
    return QRect(int(left), int(top), size.width() - int(left + right), size.height() - int(top + bottom));
}

// Asks everything about `windows` at once, then reads the answers: one round trip for the lot.
std::vector<std::optional<ShownWindow>> askWindows(xcb_connection_t* connection, const StackingAtoms& atoms,
                                                   const std::vector<xcb_window_t>& windows)
{
    struct Asked {
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
        std::optional<xcb_shape_get_rectangles_cookie_t> shape;
        xcb_get_property_cookie_t extents;
        xcb_get_property_cookie_t declared;
        xcb_get_property_cookie_t wmState;
        xcb_query_tree_cookie_t tree;
    };
    const bool shapes = hasShapeExtension(connection);
    std::vector<Asked> asked;
    asked.reserve(windows.size());
    for (const xcb_window_t window : windows) {
        Asked one;
        one.attributes = xcb_get_window_attributes(connection, window);
        one.geometry = xcb_get_geometry(connection, window);
        // The bounding shape is what the window draws; its input shape only says where clicks land.
        if (shapes)
            one.shape = xcb_shape_get_rectangles(connection, window, XCB_SHAPE_SK_BOUNDING);
        one.extents = xcb_get_property(connection, 0, window, atoms.frameExtents, XCB_ATOM_CARDINAL, 0, 4);
        one.declared = xcb_get_property(connection, 0, window, atoms.drawnShape, XCB_ATOM_CARDINAL, 0, drawnShapeMaxValues);
        one.wmState = xcb_get_property(connection, 0, window, atoms.wmState, XCB_GET_PROPERTY_TYPE_ANY, 0, 0);
        one.tree = xcb_query_tree(connection, window);
        asked.push_back(one);
    }
    std::vector<std::optional<ShownWindow>> shown;
    shown.reserve(windows.size());
    for (const Asked& one : asked) {
        // Every answer is read, so that none is left waiting on the connection.
        const StackingReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(connection, one.attributes, nullptr));
        const StackingReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(connection, one.geometry, nullptr));
        const StackingReply<xcb_shape_get_rectangles_reply_t> shape(
            one.shape ? xcb_shape_get_rectangles_reply(connection, *one.shape, nullptr) : nullptr);
        const StackingReply<xcb_get_property_reply_t> extents(xcb_get_property_reply(connection, one.extents, nullptr));
        const StackingReply<xcb_get_property_reply_t> declared(xcb_get_property_reply(connection, one.declared, nullptr));
        const StackingReply<xcb_get_property_reply_t> wmState(xcb_get_property_reply(connection, one.wmState, nullptr));
        const StackingReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection, one.tree, nullptr));
        // A window gone since it was listed shows nothing.
        if (!attributes || !geometry) {
            shown.emplace_back();
            continue;
        }
        ShownWindow window;
        // An input-only window (a window manager's click catcher) draws nothing.
        window.viewable
            = attributes->map_state == XCB_MAP_STATE_VIEWABLE && attributes->_class != XCB_WINDOW_CLASS_INPUT_ONLY;
        const int border = geometry->border_width;
        const QSize size(geometry->width, geometry->height);
        window.outer = QRect(geometry->x, geometry->y, size.width() + 2 * border, size.height() + 2 * border);
        window.origin = QPoint(geometry->x + border, geometry->y + border);
        // In the window's own coordinates; without its shape, the whole window with its border.
        QRegion drawn = window.outer.translated(-window.origin);
        if (shape) {
            drawn = QRegion();
            const xcb_rectangle_t* rectangles = xcb_shape_get_rectangles_rectangles(shape.get());
            for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(shape.get()); ++i)
                drawn += QRect(rectangles[i].x, rectangles[i].y, rectangles[i].width, rectangles[i].height);
        }
        if (const std::optional<QRegion> ours = declaredRegion(declared.get()))
            drawn &= *ours;
        if (const std::optional<QRect> content = contentWithoutShadow(extents.get(), size))
            drawn &= *content;
        window.drawn = drawn.translated(window.origin);
        window.client = wmState && wmState->type != XCB_NONE;
        if (tree) {
            const xcb_window_t* children = xcb_query_tree_children(tree.get());
            window.children.assign(children, children + xcb_query_tree_children_length(tree.get()));
        }
        shown.push_back(std::move(window));
    }
    return shown;
}

// What the root's children in `tops` draw, in the server's pixels. A child that is no client itself
// (a window manager's frame) shows its client window by what that draws, and the rest of the frame
// (its title bar, its border) by the frame's own shape. The client is the first window carrying
// WM_STATE below the frame, looked for one level at a time, each level asked in one batch.
QRegion drawnByTops(xcb_connection_t* connection, const StackingAtoms& atoms, const std::vector<xcb_window_t>& tops)
{
    const std::vector<std::optional<ShownWindow>> shownTops = askWindows(connection, atoms, tops);
    std::vector<QRegion> drawn(tops.size());
    // Frames whose client is still looked for: the windows of the next level, and where their
    // parent's origin lies on the root.
    struct Search {
        size_t top;
        QPoint offset;
        std::vector<xcb_window_t> windows;
    };
    std::vector<Search> searches;
    for (size_t i = 0; i < tops.size(); ++i) {
        const std::optional<ShownWindow>& top = shownTops[i];
        if (!top || !top->viewable)
            continue;
        drawn[i] = top->drawn;
        if (!top->client && !top->children.empty())
            searches.push_back({ i, top->origin, top->children });
    }
    for (int depth = 0; depth < clientSearchDepth && !searches.empty(); ++depth) {
        std::vector<xcb_window_t> level;
        for (const Search& search : searches)
            level.insert(level.end(), search.windows.begin(), search.windows.end());
        const std::vector<std::optional<ShownWindow>> shown = askWindows(connection, atoms, level);
        std::vector<Search> deeper;
        size_t next = 0;
        for (const Search& search : searches) {
            const size_t first = next;
            next += search.windows.size();
            bool found = false;
            for (size_t j = first; j < next && !found; ++j) {
                const std::optional<ShownWindow>& client = shown[j];
                if (!client || !client->client)
                    continue;
                found = true;
                if (!client->viewable)
                    continue;
                QRegion& frame = drawn[search.top];
                const QRegion inside = client->drawn.translated(search.offset) & frame;
                frame -= client->outer.translated(search.offset);
                frame += inside;
            }
            if (found)
                continue;
            for (size_t j = first; j < next; ++j) {
                const std::optional<ShownWindow>& window = shown[j];
                if (window && window->viewable && !window->children.empty())
                    deeper.push_back({ search.top, search.offset + window->origin, window->children });
            }
        }
        searches = std::move(deeper);
    }
    QRegion all;
    for (const QRegion& part : drawn)
        all += part;
    return all;
}

// The server's pixels in the toolkit's global coordinates, each part by the screen it lies on: the
// toolkit keeps each screen's top left corner where the server has it and divides only what lies
// beyond it by that screen's scale. What lies on no screen is left out.
QRegion inToolkitCoordinates(const QRegion& device)
{
    QRegion logical;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const qreal scale = screen->devicePixelRatio();
        const QRect geometry = screen->geometry();
        const QPoint corner = geometry.topLeft();
        const QRect native(corner, QSize(qRound(geometry.width() * scale), qRound(geometry.height() * scale)));
        for (const QRect& part : device & native) {
            const QPoint from = part.topLeft() - corner;
            const QPoint to = part.bottomRight() + QPoint(1, 1) - corner;
            const QPoint topLeft(int(std::floor(from.x() / scale)), int(std::floor(from.y() / scale)));
            const QPoint beyond(int(std::ceil(to.x() / scale)), int(std::ceil(to.y() / scale)));
            logical += QRect(corner + topLeft, corner + beyond - QPoint(1, 1));
        }
    }
    return logical;
}

} // namespace

QRegion X11Stacking::coveredAbove(const QWindow* window)
{
    xcb_connection_t* connection = ToolkitXcb::connection();
    if (!connection || !window || !window->handle())
        return { };
    const std::optional<StackingAtoms> atoms = stackingAtoms(connection);
    if (!atoms)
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
    const std::vector<xcb_window_t> tops(children + above + 1, children + count);
    return inToolkitCoordinates(drawnByTops(connection, *atoms, tops));
}

void X11Stacking::declareDrawnShape(const QWindow* window, const QRegion& shape)
{
    xcb_connection_t* connection = ToolkitXcb::connection();
    if (!connection || !window || !window->handle())
        return;
    const std::optional<StackingAtoms> atoms = stackingAtoms(connection);
    if (!atoms)
        return;
    const xcb_window_t id = xcb_window_t(window->winId());
    if (shape.isEmpty()) {
        xcb_delete_property(connection, id, atoms->drawnShape);
        xcb_flush(connection);
        return;
    }
    // In the server's pixels, each rectangle grown to whole pixels so that nothing drawn is left out.
    const qreal scale = window->devicePixelRatio();
    std::vector<uint32_t> values;
    for (const QRect& rect : shape & QRect(QPoint(0, 0), window->size())) {
        const int left = int(std::floor(rect.x() * scale));
        const int top = int(std::floor(rect.y() * scale));
        const int right = int(std::ceil((rect.x() + rect.width()) * scale));
        const int bottom = int(std::ceil((rect.y() + rect.height()) * scale));
        values.insert(values.end(), { uint32_t(left), uint32_t(top), uint32_t(right - left), uint32_t(bottom - top) });
    }
    if (values.empty() || values.size() > drawnShapeMaxValues) {
        xcb_delete_property(connection, id, atoms->drawnShape);
    } else {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atoms->drawnShape, XCB_ATOM_CARDINAL, 32,
                            uint32_t(values.size()), values.data());
    }
    xcb_flush(connection);
}

} // namespace tavirel
