#include "Platform/X11/X11Stacking.h"

#include <QRegion>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

using tavirel::X11Stacking;

namespace {

// Windows of another program on a connection of its own, laid out as a window manager or a program
// lays them out: frames, the wrappers some window managers put round a client, clients, click catchers.
class StackedWindows {
public:
    StackedWindows()
        : connection_(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(connection_) == 0)
            root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    }
    ~StackedWindows() { xcb_disconnect(connection_); }
    StackedWindows(const StackedWindows&) = delete;
    StackedWindows& operator=(const StackedWindows&) = delete;

    bool opened() const { return root_ != XCB_NONE; }
    xcb_window_t root() const { return root_; }

    // A window inside `parent` at `place` (its parent's coordinates), mapped; on the root, one that no
    // window manager takes. It shows once its parent does.
    xcb_window_t add(xcb_window_t parent, const QRect& place, uint16_t windowClass = XCB_WINDOW_CLASS_INPUT_OUTPUT)
    {
        const xcb_window_t window = xcb_generate_id(connection_);
        const bool inputOnly = windowClass == XCB_WINDOW_CLASS_INPUT_ONLY;
        const uint32_t mask = inputOnly ? XCB_CW_OVERRIDE_REDIRECT : XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT;
        const uint32_t grey[] = { 0x808080, 1 };
        const uint32_t none[] = { 1 };
        xcb_create_window(connection_, inputOnly ? 0 : XCB_COPY_FROM_PARENT, window, parent, int16_t(place.x()),
                          int16_t(place.y()), uint16_t(place.width()), uint16_t(place.height()), 0, windowClass,
                          XCB_COPY_FROM_PARENT, mask, inputOnly ? none : grey);
        xcb_map_window(connection_, window);
        return window;
    }

    // ICCCM's mark of a managed client window: WM_STATE, NormalState.
    void markClient(xcb_window_t window)
    {
        const xcb_atom_t wmState = atom("WM_STATE");
        const uint32_t state[] = { 1, XCB_NONE };
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, wmState, wmState, 32, 2, state);
    }

    // The shadow a client draws round its content, _GTK_FRAME_EXTENTS (left, right, top, bottom).
    void declareShadow(xcb_window_t window, uint32_t width)
    {
        const uint32_t extents[] = { width, width, width, width };
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, atom("_GTK_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 32, 4,
                            extents);
    }

    void destroy(xcb_window_t window)
    {
        xcb_destroy_window(connection_, window);
        sync();
    }

    // Everything sent so far is done on the server, before the toolkit's connection asks.
    void sync() { std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }

private:
    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply
            = xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_NONE);
        std::free(reply);
        return found;
    }

    xcb_connection_t* connection_;
    xcb_window_t root_ = XCB_NONE;
};

// A region as its rectangles, for a failure's message.
std::string stackedRegionText(const QRegion& region)
{
    std::string text;
    for (const QRect& rect : region)
        text += QStringLiteral(" (%1, %2) %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height()).toStdString();
    return region.isEmpty() ? std::string(" nothing") : text;
}

} // namespace

// What lies over our window counts by what it draws. A window manager's click catcher (an input-only
// window, often over the whole screen) draws nothing, and a framed client counts by what the client
// draws however deep the window manager nests it: some put a wrapper window between the frame and the
// client. The client here draws a shadow of 20 pixels round its content, which does not count.
TEST(X11Stacking, CountsWhatTheWindowsAboveDraw)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs the X server that scripts/test starts";
    StackedWindows others;
    ASSERT_TRUE(others.opened());
    // Away from the tray's panel at the top of the screen.
    const QRect ours(100, 100, 640, 480);
    QWindow window;
    window.setFlags(Qt::Window | Qt::FramelessWindowHint);
    window.setGeometry(ours);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRegion before = X11Stacking::coveredAbove(&window).intersected(ours);
    ASSERT_TRUE(before.isEmpty()) << "over the test's window before it starts:" << stackedRegionText(before);

    // A frame of 400 by 300 at (120, 120) with a title bar of 24 pixels; its client fills the rest.
    const QRect frame(120, 120, 400, 300);
    const QRect clientInFrame(0, 24, 400, 276);
    const QRegion framed = QRegion(frame.x(), frame.y(), frame.width(), 24) + QRect(140, 164, 360, 236);
    // Builds the client under `depth` windows of the frame (the frame alone for 1); returns the frame.
    const auto frameWithClient = [&](int depth) {
        const xcb_window_t top = others.add(others.root(), frame);
        xcb_window_t parent = top;
        QRect place = clientInFrame;
        for (int level = 1; level < depth; ++level) {
            parent = others.add(parent, place);
            place = QRect(QPoint(0, 0), clientInFrame.size());
        }
        const xcb_window_t client = others.add(parent, place);
        others.markClient(client);
        others.declareShadow(client, 20);
        return top;
    };
    const struct {
        const char* what;
        std::function<xcb_window_t()> make;
        QRegion covered;
    } rows[] = {
        { "a window that draws", [&] { return others.add(others.root(), QRect(150, 150, 200, 100)); }, QRect(150, 150, 200, 100) },
        { "a click catcher over the whole screen",
            [&] { return others.add(others.root(), QRect(0, 0, 1440, 900), XCB_WINDOW_CLASS_INPUT_ONLY); }, QRegion() },
        { "a frame holding its client", [&] { return frameWithClient(1); }, framed },
        { "a frame, a wrapper, the client", [&] { return frameWithClient(2); }, framed },
        { "a frame, two wrappers, the client", [&] { return frameWithClient(3); }, framed },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const xcb_window_t top = row.make();
        others.sync();
        const QRegion covered = X11Stacking::coveredAbove(&window).intersected(ours);
        EXPECT_TRUE(covered == row.covered) << "covered:" << stackedRegionText(covered) << "\nexpected:" << stackedRegionText(row.covered);
        others.destroy(top);
    }
}
