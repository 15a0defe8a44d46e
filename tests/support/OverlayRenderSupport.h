#pragma once

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QString>

#include <functional>

class QPainter;

namespace tavirel::testing {

// A light palette with plain black text on a white window, so sampled colours are easy to tell apart.
QPalette lightTestPalette();
// A dark palette: white text on a near-black window.
QPalette darkTestPalette();

// A transparent side × side image at `pixelRatio`, painted by `paint` in device-independent points.
QImage renderOverlay(double side, double pixelRatio, const std::function<void(QPainter&)>& paint);
// The pixel under the point (x, y) in device-independent points.
QColor pixelAt(const QImage& image, double x, double y);
// Writes the image as <TAVIREL_RENDERS_DIR>/<name>.png; returns whether it was written.
bool saveRender(const QImage& image, const QString& name);

} // namespace tavirel::testing
