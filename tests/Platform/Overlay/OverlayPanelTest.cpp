/*
 * Tests OverlayPanel, a window that hosts an OverlayPanelContent widget and paints it itself.
 * Square fills its own rectangle in red, and renderPanel paints the panel into an image. The tests
 * check the window's flags and attributes, the scaling about the centre and the fade that
 * setPresentation applies, and the fallback without a compositor. In that fallback the window
 * takes a mask shape and draws at full size, as decided by the predicate given to the constructor.
 */
#include "Platform/Overlay/OverlayPanel.h"

#include "support/OverlayRenderSupport.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace tavirel;
using namespace tavirel::testing;

namespace {

// A content that fills its whole frame in opaque red.
class Square final : public QWidget, public OverlayPanelContent {
public:
    // Fills only its own rectangle, so red pixels show where the panel placed the content.
    void paintInPanel(QPainter& painter) override { painter.fillRect(QRectF(0, 0, width(), height()), Qt::red); }
};

QImage renderPanel(OverlayPanel& panel)
{
    return renderOverlay(100, 1, [&](QPainter& painter) { panel.render(&painter); });
}

} // namespace

TEST(OverlayPanelTest, FloatsWithoutFocusAndLetsClicksThrough)
{
    OverlayPanel panel(QSize(100, 100));
    const Qt::WindowFlags flags = panel.windowFlags();
    for (Qt::WindowType flag : { Qt::FramelessWindowHint, Qt::WindowStaysOnTopHint, Qt::WindowDoesNotAcceptFocus,
                                 Qt::WindowTransparentForInput, Qt::X11BypassWindowManagerHint })
        EXPECT_TRUE(flags.testFlag(flag)) << flag;
    EXPECT_TRUE(panel.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(panel.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(panel.size(), QSize(100, 100));
}

TEST(OverlayPanelTest, PaintsHostedContentScaledAboutItsCentreAndFaded)
{
    OverlayPanel panel(QSize(100, 100));
    auto* square = new Square;
    // The content frame is 60×60 at (20, 20), centred in the 100×100 panel.
    panel.setContent(square, QRect(20, 20, 60, 60));
    EXPECT_TRUE(OverlayPanel::isPaintedByPanel(square));

    QImage image = renderPanel(panel);
    // (22, 22) lies inside the frame, and (10, 10) outside it stays transparent.
    EXPECT_EQ(pixelAt(image, 22, 22), QColor(Qt::red));
    EXPECT_EQ(pixelAt(image, 10, 10).alpha(), 0);

    panel.setPresentation(0.5, 0.5);
    image = renderPanel(panel);
    // Halved about the centre (50, 50), the square spans 35 to 65, so (22, 22) is outside it and
    // (36, 36) is inside.
    EXPECT_EQ(pixelAt(image, 22, 22).alpha(), 0) << "the corner of the frame is outside the half-size square";
    const QColor middle = pixelAt(image, 50, 50);
    // 0.5 × 255 ≈ 128, with a little room for rounding.
    EXPECT_NEAR(middle.alpha(), 128, 2);
    EXPECT_EQ(pixelAt(image, 36, 36).alpha(), pixelAt(image, 50, 50).alpha()) << "scaled about the centre";
}

TEST(OverlayPanelTest, WithoutACompositorKeepsItsShapeAndDrawsAtFullSize)
{
    bool composited = false;
    // The predicate is read whenever it is needed, so flipping composited later changes the
    // panel's behaviour.
    OverlayPanel panel(QSize(100, 100), [&] { return composited; });
    panel.setContent(new Square, QRect(20, 20, 60, 60));
    const QRegion disc(QRect(20, 20, 60, 60), QRegion::Ellipse);
    panel.setOpaqueShape(disc);
    EXPECT_EQ(panel.mask(), disc) << "transparent pixels would show black: the window takes the disc's shape";
    panel.setPresentation(0.5, 0.2);
    EXPECT_EQ(pixelAt(renderPanel(panel), 22, 22), QColor(Qt::red)) << "no scale or fade without alpha blending";

    composited = true;
    panel.present(QPoint(5, 5));
    // Once composited, present drops the mask and moves the window to the given point.
    EXPECT_TRUE(panel.mask().isEmpty());
    EXPECT_EQ(panel.pos(), QPoint(5, 5));
    EXPECT_TRUE(panel.isPresented());
    panel.dismiss();
    EXPECT_FALSE(panel.isPresented());
}
