#pragma once

#include <QRectF>
#include <QWidget>

namespace tavirel {

// The mock-up's slider, drawn in the popover's dark look: a thin grey track, blue up to the value and
// a white knob centred on the end of the blue. Pressing or dragging sets the value under the pointer
// and sends the action on every change, as a platform slider does while it tracks.
class MockupSlider final : public QWidget {
    Q_OBJECT

public:
    explicit MockupSlider(QWidget* parent = nullptr);

    double value() const { return value_; }
    // Clamped to the range; sends no action.
    void setValue(double value);
    double minimum() const { return minimum_; }
    double maximum() const { return maximum_; }
    void setRange(double minimum, double maximum);
    // Sends the action as the slider would after a change.
    void sendAction() { emit action(); }

    // The drawing's geometry: how much of the track is filled (0…1, the range counted as at least 1
    // wide) and the three shapes.
    struct Geometry {
        double fraction;
        QRectF track;
        QRectF fill;
        QRectF knob;
    };
    static Geometry geometry(const QRectF& bounds, double value, double minimum, double maximum);

signals:
    void action();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void track(double x);

    double value_ = 0;
    double minimum_ = 0;
    double maximum_ = 1;
};

} // namespace tavirel
