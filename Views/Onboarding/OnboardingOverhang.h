#pragma once

#include <QRectF>

class QPainter;
class QWidget;

namespace tavirel {

// A widget of a tour page that draws beyond its own rectangle (a button's glow, a stage's shadows).
// The page paints every such part under all of its children, in the widget's own coordinates,
// before the children paint themselves.
class OnboardingOverhang {
public:
    virtual ~OnboardingOverhang() = default;

    // What it may draw, in its own coordinates.
    virtual QRectF overhangRect() const = 0;
    virtual void paintOverhang(QPainter& painter) = 0;

    // Asks the page that holds `widget` to repaint `rect` (in the widget's coordinates), or the whole
    // overhang when `rect` is empty. Without a page, the widget itself repaints.
    static void requestRepaint(QWidget* widget, const QRectF& rect = { });
};

} // namespace tavirel
