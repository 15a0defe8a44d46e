#pragma once

#include "Views/Kit/ZeriAnimation.h"

#include <QString>

#include <optional>
#include <QWidget>

class QPainter;

namespace tavirel {

// Where the slider's three shapes lie for one redraw (all in points from the leading edge).
struct ZeriSliderGeometry {
    double thumbDiameter; // d: 17, or 19 while hovering
    double usableWidth;   // u = max(1, W − d): how far the thumb's leading edge travels
    double position;      // f = (value − lower) / (upper − lower), clamped to 0…1
    double fillWidth;     // d/2 + u·f: the fill ends under the thumb's centre
    double thumbOffset;   // u·f: the thumb's leading edge

    bool operator==(const ZeriSliderGeometry&) const = default;
};

// The slider's decisions, callable without a widget.
namespace ZeriSliderModel {

inline constexpr double restingThumbDiameter = 17;
inline constexpr double hoverThumbDiameter = 19;
inline constexpr double trackHeight = 6;
inline constexpr double trackOpacity = 0.24;
inline constexpr double thumbOpacity = 0.96;
inline constexpr double disabledOpacity = 0.5; // the whole slider while disabled
inline constexpr double shadowOpacity = 0.28;
inline constexpr double shadowRadius = 2;
inline constexpr double shadowOffsetY = 1;
inline const ZeriTransition hoverTransition = ZeriTransition::easeOut(0.12);

double thumbDiameter(bool hovering);
ZeriSliderGeometry geometry(double width, double thumbDiameter, double value, double lower, double upper);

// The value a press or drag at `x` writes: the pointer's place on the track, clamped to the track,
// snapped to the multiples of `step` (halves away from zero) and clamped to the range.
double valueForPointer(double x, double width, bool hovering, double lower, double upper, double step);

// Accessibility: one element named "Level" whose value reads "<whole number> percent".
QString accessibilityLabel();
QString accessibilityValue(double value);
// One step up or down, kept within the range, not snapped to the step grid. A caller's value outside
// the range is never moved against the step's direction: from above the range a step up leaves it
// and a step down goes one step down from it.
double increment(double value, double step, double upper);
double decrement(double value, double step, double lower);
// The keys: Right and Up one step up, Left and Down one step down (as the accessibility actions),
// Page Up and Page Down ten steps, Home and End the bounds (as steps: from beyond a bound, the key
// towards it leaves the value); none for any other key.
inline constexpr int pageSteps = 10;
std::optional<double> valueForKey(int key, double value, double lower, double upper, double step);

} // namespace ZeriSliderModel

// The kit's horizontal slider: a thin track, an accent fill ending under the thumb, and a white
// thumb that grows while the pointer is over the slider. The value belongs to the caller: set it
// with setValue(), also outside the range (the level card's volume above 100 %), where it is drawn at
// the track's end and no key moves it further out. Every write the slider makes (each press and drag
// event, each key, each accessibility increment or decrement) is stored and announced with
// valueEdited(), also when it is unchanged. It takes the focus from Tab and from a click; the kit's
// focus ring shows it. It has no size of its own; the caller sets its height (the level card gives it 22).
class ZeriSlider : public QWidget {
    Q_OBJECT

public:
    explicit ZeriSlider(double lower = 0, double upper = 100, double step = 1, QWidget* parent = nullptr);

    double value() const { return value_; }
    void setValue(double value);
    double lower() const { return lower_; }
    double upper() const { return upper_; }
    double step() const { return step_; }

    // The whole slider drawn at this opacity (1: opaque), as one layer.
    void setOpacity(double opacity);
    double opacity() const { return opacity_; }

    bool isHovering() const { return hovering_; }
    // While a press of the pointer drags the thumb: its writes are places on the track; any other write
    // (a key, an accessibility action) is a step.
    bool isDragging() const { return dragging_; }
    // The geometry as drawn now (the thumb diameter mid-animation included).
    ZeriSliderGeometry shownGeometry() const;

    // The accessibility adjustments.
    void accessibilityIncrement();
    void accessibilityDecrement();

    QSize sizeHint() const override;

signals:
    void valueEdited(double value);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void write(double value);
    void paintContents(QPainter& painter);
    void dragTo(double x);

    double lower_;
    double upper_;
    double step_;
    double value_;
    double opacity_ = 1.0;
    bool hovering_ = false;
    bool dragging_ = false;
    ZeriAnimatedValue thumb_;
};

} // namespace tavirel
