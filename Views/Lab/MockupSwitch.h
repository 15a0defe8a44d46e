#pragma once

#include <QRectF>
#include <QWidget>

namespace tavirel {

// The mock-up's switch, drawn in the popover's dark look: a rounded track, blue when on, with a white
// knob at its right end when on and its left end when off. A mouse-down anywhere in it toggles it at
// once (no tracking, dragging or release handling) and sends its action.
class MockupSwitch final : public QWidget {
    Q_OBJECT

public:
    explicit MockupSwitch(QWidget* parent = nullptr);

    bool state() const { return state_; }
    // Every assignment redraws the switch; none sends the action.
    void setState(bool on);
    // Toggles the switch, then sends the action.
    void performClick();

    // The drawing's geometry for the bounds and state.
    struct Geometry {
        QRectF track;
        double cornerRadius;
        QRectF knob;
    };
    static Geometry geometry(const QRectF& bounds, bool on);

signals:
    void action();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool state_ = false;
};

} // namespace tavirel
