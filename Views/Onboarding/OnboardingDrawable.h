#pragma once

#include <QRectF>
#include <QString>
#include <QSizeF>

#include <functional>

class QPainter;

namespace tavirel {

// A decoration of the tour drawn in layers onto a stage: a picture, a dial, a keycap. It has a box
// that the stage lays out and centres, and may draw beyond it (tilted bodies, shadows, glows).
// Drawables take no input. When what they show changes, they call `onChange` so that their host
// repaints them.
class OnboardingDrawable {
public:
    virtual ~OnboardingDrawable() = default;

    // The layout box, in points.
    virtual QSizeF boxSize() const = 0;
    // Everything it may draw, relative to the box's top-left corner (the box plus any overhang).
    virtual QRectF paintBounds() const = 0;
    // Draws with the box's top-left corner at the painter's origin.
    virtual void paint(QPainter& painter) = 0;
    // What assistive technology reads for it; empty for pure decoration.
    virtual QString accessibilityText() const { return { }; }

    void setOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

protected:
    // The box grown by `reach` on every side (for a drawing whose shadow spreads that far).
    QRectF boxGrownBy(double reach) const
    {
        return QRectF(QPointF(0, 0), boxSize()).adjusted(-reach, -reach, reach, reach);
    }

    void changed() const
    {
        if (onChange_)
            onChange_();
    }

private:
    std::function<void()> onChange_;
};

} // namespace tavirel
