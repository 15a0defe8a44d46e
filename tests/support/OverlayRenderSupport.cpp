/*
 * Renders overlay drawings for tests: renderOverlay paints through a callback onto a transparent
 * square scaled by pixel ratio, pixelAt reads it back in points, and saveRender writes it as a
 * PNG.
 */
#include "support/OverlayRenderSupport.h"

#include <QDir>
#include <QPainter>

namespace tavirel::testing {

QPalette lightTestPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(255, 255, 255));
    palette.setColor(QPalette::WindowText, QColor(0, 0, 0));
    return palette;
}

QPalette darkTestPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(30, 30, 30));
    palette.setColor(QPalette::WindowText, QColor(255, 255, 255));
    return palette;
}

QImage renderOverlay(double side, double pixelRatio, const std::function<void(QPainter&)>& paint)
{
    // The pixel side is truncated: 25 points at ratio 1.25 gives 31 pixels.
    const int pixels = static_cast<int>(side * pixelRatio);
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter);
    painter.end();
    return image;
}

QColor pixelAt(const QImage& image, double x, double y)
{
    const double ratio = image.devicePixelRatio();
    // Points scale by the ratio and truncate: (10.5, 3) at ratio 2 reads pixel (21, 6).
    return image.pixelColor(static_cast<int>(x * ratio), static_cast<int>(y * ratio));
}

bool saveRender(const QImage& image, const QString& name)
{
    const QString dir = QStringLiteral(TAVIREL_RENDERS_DIR);
    // The folder is made first, since saving into a missing folder fails.
    QDir().mkpath(dir);
    return image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace tavirel::testing
