// The share image on the X server's real clipboard, read back by a second X client the way another
// application pastes it.

#include "Views/Stats/UsageStatsShareImage.h"

#include "Platform/Clipboard/SystemClipboard.h"
#include "support/PollUntil.h"

#include <QImage>

#include <gtest/gtest.h>

#include <climits>
#include <optional>

// Last: Xlib's macros (None, Bool) would clash with the headers above.
#include <X11/Xlib.h>

using namespace tavirel;

namespace {

// Another client on the same display asking for the CLIPBOARD selection in `target`.
class PastingClient {
public:
    // Opens a second, independent connection to the default display. If that fails, no window is
    // created, and the tests stop at connected() before pasting.
    PastingClient() : display_(XOpenDisplay(nullptr))
    {
        if (display_)
            window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    }
    ~PastingClient()
    {
        // Closing the connection also frees the window this client created.
        if (display_)
            XCloseDisplay(display_);
    }
    bool connected() const { return display_ != nullptr; }

    std::optional<QByteArray> paste(const char* target)
    {
        // Passing False to XInternAtom creates each atom if the server does not know it yet, so
        // the lookups here never return None.
        const Atom clipboard = XInternAtom(display_, "CLIPBOARD", False);
        const Atom wanted = XInternAtom(display_, target, False);
        const Atom property = XInternAtom(display_, "TAVIREL_TEST_PASTE", False);
        // Asks the owner of CLIPBOARD to convert its content to `wanted` and write it into
        // `property` on our window; the owner's reply is a SelectionNotify event.
        XConvertSelection(display_, clipboard, wanted, property, window_, CurrentTime);
        XFlush(display_);
        XEvent event {};
        // The owner answers from its own event loop, which runs while we wait.
        const bool answered = test::pollUntil(
            [&] { return XCheckTypedWindowEvent(display_, window_, SelectionNotify, &event) == True; });
        // A property of None in the reply means the owner could not offer the requested target.
        if (!answered || event.xselection.property == None)
            return std::nullopt;
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* bytes = nullptr;
        // A length of LONG_MAX / 4 in 32-bit units asks for the whole property, and True deletes
        // it after the read, so the next paste starts clean.
        if (XGetWindowProperty(display_, window_, property, 0, LONG_MAX / 4, True, AnyPropertyType, &type, &format,
                               &count, &remaining, &bytes)
                != Success
            || !bytes)
            return std::nullopt;
        // `count` counts items of `format` bits, so with 8-bit data it is the byte count. The
        // bytes are copied before Xlib frees its buffer.
        QByteArray out(reinterpret_cast<const char*>(bytes), int(count * (format / 8)));
        XFree(bytes);
        if (type == XInternAtom(display_, "INCR", False))
            ADD_FAILURE() << "the owner sent the data in pieces; this reader takes it whole only";
        return out;
    }

private:
    Display* display_;
    Window window_ = 0;
};

TEST(UsageStatsShareImageX11Test, AnotherApplicationPastesTheExactPng)
{
    PastingClient other;
    ASSERT_TRUE(other.connected());
    SystemClipboard clipboard;

    UsageStats stats;
    stats.days["2025-03-07"] = UsageDay { 12, 3, 80, 20, 5, 1, 0 };
    // The clipboard's owner is this process, which answers the other client's request through the
    // event loop that pollUntil keeps running.
    ASSERT_TRUE(UsageStatsShareImage::copyToClipboard(stats, clipboard));

    const auto pasted = other.paste("image/png");
    ASSERT_TRUE(pasted.has_value());
    // The bytes must equal a fresh pngData of the same record, so encoding the image has to give
    // identical bytes each time.
    EXPECT_EQ(*pasted, UsageStatsShareImage::pngData(stats));
    QImage image;
    ASSERT_TRUE(image.loadFromData(*pasted, "PNG"));
    EXPECT_EQ(image.size(), QSize(1200, 630));
}

TEST(UsageStatsShareImageX11Test, WithoutAnImageTheUsersClipboardStays)
{
    PastingClient other;
    ASSERT_TRUE(other.connected());
    SystemClipboard clipboard;
    ASSERT_TRUE(clipboard.setData("text/plain", "what the user copied"));

    // Given no image, copyPng must neither clear nor replace the clipboard: the text stays
    // pastable and no image/png target is offered.
    EXPECT_FALSE(UsageStatsShareImage::copyPng(std::nullopt, clipboard));
    EXPECT_EQ(other.paste("text/plain"), QByteArray("what the user copied"));
    EXPECT_FALSE(other.paste("image/png").has_value());
}

} // namespace
