#include "support/CompositorBarrier.h"

#include "Platform/X11/ToolkitXcb.h"
#include "support/PollUntil.h"

#include <cstdint>
#include <cstring>
#include <optional>

namespace tavirel::test {

namespace {

// The pixel value the screen shows at `x`, `y` of the root window (a 24-bit TrueColor screen, as the
// tests' Xvfb is started with).
std::optional<uint32_t> rootPixel(xcb_connection_t* connection, const xcb_screen_t& screen, int16_t x, int16_t y)
{
    const ToolkitXcb::Reply<xcb_get_image_reply_t> image(xcb_get_image_reply(
        connection, xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen.root, x, y, 1, 1, ~0u), nullptr));
    if (!image || xcb_get_image_data_length(image.get()) < 4)
        return std::nullopt;
    uint32_t pixel = 0;
    std::memcpy(&pixel, xcb_get_image_data(image.get()), sizeof pixel);
    return pixel & 0xFFFFFFu;
}

} // namespace

bool waitForCompositor(double seconds)
{
    xcb_connection_t* connection = ToolkitXcb::connection();
    if (!connection)
        return true;
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const xcb_screen_t& screen = *xcb_setup_roots_iterator(setup).data;
    if (screen.root_depth != 24 || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return true;
    const int16_t x = 0;
    const int16_t y = int16_t(screen.height_in_pixels - 1);
    // Asked on the toolkit's connection, after what it drew: the answer comes once the server has handled
    // all of that and told the compositor of the damage.
    const std::optional<uint32_t> before = rootPixel(connection, screen, x, y);
    if (!before)
        return false;
    const uint32_t mark = ~*before & 0xFFFFFFu;
    const xcb_window_t window = xcb_generate_id(connection);
    const uint32_t values[] = { mark, 1 };
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen.root, x, y, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(connection, window);
    xcb_flush(connection);
    const bool shown = pollUntil([&] { return rootPixel(connection, screen, x, y) == mark; }, seconds);
    xcb_destroy_window(connection, window);
    xcb_flush(connection);
    const bool gone = pollUntil([&] { return rootPixel(connection, screen, x, y) != mark; }, seconds);
    return shown && gone;
}

} // namespace tavirel::test
