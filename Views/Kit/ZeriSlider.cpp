#include "Views/Kit/ZeriSlider.h"

#include "Core/BoundedMove.h"
#include "Platform/Appearance/AtspiEvents.h"

#include "Views/Kit/GlassSurfaceLook.h"
#include "Views/Kit/ZeriColor.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace tavirel {

namespace ZeriSliderModel {

double thumbDiameter(bool hovering)
{
    return hovering ? hoverThumbDiameter : restingThumbDiameter;
}

ZeriSliderGeometry geometry(double width, double d, double value, double lower, double upper)
{
    ZeriSliderGeometry g;
    g.thumbDiameter = d;
    g.usableWidth = std::max(1.0, width - d);
    // A caller's value outside the range is drawn at the end it lies beyond.
    g.position = std::clamp((value - lower) / (upper - lower), 0.0, 1.0);
    g.fillWidth = d / 2 + g.usableWidth * g.position;
    g.thumbOffset = g.usableWidth * g.position;
    return g;
}

double valueForPointer(double x, double width, bool hovering, double lower, double upper, double step)
{
    const double d = thumbDiameter(hovering);
    const double u = std::max(1.0, width - d);
    const double raw = (x - d / 2) / u;
    const double clamped = std::min(std::max(raw, 0.0), 1.0);
    const double proposed = lower + clamped * (upper - lower);
    const double q = std::round(proposed / step); // halves away from zero
    const double snapped = q * step;
    return std::min(std::max(snapped, lower), upper);
}

bool onThumb(double x, double width, bool hovering, double value, double lower, double upper, double* fromCentre)
{
    const ZeriSliderGeometry g = geometry(width, thumbDiameter(hovering), value, lower, upper);
    const double distance = x - (g.thumbOffset + g.thumbDiameter / 2);
    if (fromCentre)
        *fromCentre = distance;
    return std::abs(distance) <= g.thumbDiameter / 2;
}

QString accessibilityLabel()
{
    return QStringLiteral("Level");
}

QString accessibilityValue(double value)
{
    return QString::number(std::llround(value)) + QStringLiteral(" percent");
}

double increment(double value, double step, double upper)
{
    return BoundedMove::up(value, value + step, upper);
}

double decrement(double value, double step, double lower)
{
    return BoundedMove::down(value, value - step, lower);
}

std::optional<double> valueForKey(int key, double value, double lower, double upper, double step)
{
    switch (key) {
    case Qt::Key_Right:
    case Qt::Key_Up:
        return increment(value, step, upper);
    case Qt::Key_Left:
    case Qt::Key_Down:
        return decrement(value, step, lower);
    case Qt::Key_PageUp:
        return increment(value, pageSteps * step, upper);
    case Qt::Key_PageDown:
        return decrement(value, pageSteps * step, lower);
    case Qt::Key_Home:
        return BoundedMove::down(value, lower, lower);
    case Qt::Key_End:
        return BoundedMove::up(value, upper, upper);
    default:
        return std::nullopt;
    }
}

std::optional<BoundedMove::Direction> keyDirection(int key)
{
    switch (key) {
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_PageUp:
    case Qt::Key_End:
        return BoundedMove::Direction::up;
    case Qt::Key_Left:
    case Qt::Key_Down:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
        return BoundedMove::Direction::down;
    default:
        return std::nullopt;
    }
}

} // namespace ZeriSliderModel

namespace {

// Assistive technology sees one adjustable element, "Level", read as "<n> percent"; only the
// increase and decrease actions change it. The toolkit's bridge carries no value text on the bus (only
// the number), so the words go where a client reads them then: the description, kept with the value.
class ZeriSliderAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit ZeriSliderAccessible(ZeriSlider* slider) : QAccessibleWidget(slider, QAccessible::Slider) { }

    ZeriSlider* slider() const { return static_cast<ZeriSlider*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            return ZeriSliderModel::accessibilityLabel();
        case QAccessible::Value:
        case QAccessible::Description:
            return ZeriSliderModel::accessibilityValue(slider()->value());
        default:
            return QAccessibleWidget::text(t);
        }
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QVariant currentValue() const override { return slider()->value(); }
    void setCurrentValue(const QVariant&) override { } // only the increase and decrease actions adjust it
    QVariant maximumValue() const override { return slider()->upper(); }
    QVariant minimumValue() const override { return slider()->lower(); }
    QVariant minimumStepSize() const override { return slider()->step(); }

    QStringList actionNames() const override
    {
        return { QAccessibleActionInterface::increaseAction(), QAccessibleActionInterface::decreaseAction() };
    }

    void doAction(const QString& name) override
    {
        if (name == QAccessibleActionInterface::increaseAction())
            slider()->accessibilityIncrement();
        else if (name == QAccessibleActionInterface::decreaseAction())
            slider()->accessibilityDecrement();
    }
};

QAccessibleInterface* sliderAccessibleFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("tavirel::ZeriSlider") && object && object->isWidgetType())
        return new ZeriSliderAccessible(static_cast<ZeriSlider*>(object));
    return nullptr;
}

} // namespace

ZeriSlider::ZeriSlider(double lower, double upper, double step, QWidget* parent)
    : QWidget(parent)
    , lower_(lower)
    , upper_(upper)
    , step_(step)
    , value_(lower)
    , thumb_(ZeriSliderModel::restingThumbDiameter, zeriUpdateOnFrame(this))
{
    static const bool installed = [] {
        QAccessible::installFactory(sliderAccessibleFactory);
        return true;
    }();
    (void)installed;
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ZeriSlider::setValue(double value)
{
    if (value == value_)
        return;
    const double before = value_;
    value_ = value;
    update();
    announceChange(before);
}

void ZeriSlider::write(double value, BoundedMove::Direction direction)
{
    const double before = value_;
    value_ = value;
    if (value != before) {
        update();
        announceChange(before);
    }
    emit valueEdited(value, direction);
}

void ZeriSlider::announceChange(double before)
{
    QAccessibleValueChangeEvent event(this, value_);
    QAccessible::updateAccessibility(&event);
    // What a screen reader speaks a new value on, which the toolkit does not send itself.
    AtspiEvents::valueChanged(this, value_);
    if (ZeriSliderModel::accessibilityValue(before) != ZeriSliderModel::accessibilityValue(value_)) {
        QAccessibleEvent words(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&words);
    }
}

ZeriSliderGeometry ZeriSlider::shownGeometry() const
{
    return ZeriSliderModel::geometry(width(), thumb_.value(), value_, lower_, upper_);
}

void ZeriSlider::accessibilityIncrement()
{
    write(ZeriSliderModel::increment(value_, step_, upper_), BoundedMove::Direction::up);
}

void ZeriSlider::accessibilityDecrement()
{
    write(ZeriSliderModel::decrement(value_, step_, lower_), BoundedMove::Direction::down);
}

QSize ZeriSlider::sizeHint() const
{
    return QSize(200, 22);
}

bool ZeriSlider::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverLeave: {
        const bool hovering = event->type() == QEvent::HoverEnter;
        if (hovering != hovering_) {
            hovering_ = hovering;
            thumb_.animateTo(ZeriSliderModel::thumbDiameter(hovering_), ZeriSliderModel::hoverTransition);
        }
        break;
    }
    default:
        break;
    }
    return QWidget::event(event);
}

void ZeriSlider::dragTo(double x)
{
    // The drag uses the diameter of the current state (19 while hovering), not the animated one. A
    // grabbed thumb keeps the pointer where it took it, and moves nothing until the pointer has moved
    // it to another value: a hand that rests on it, or pushes it past the track's end where it already
    // stands, changes nothing.
    const double value = ZeriSliderModel::valueForPointer(x - grabFromCentre_.value_or(0), width(), hovering_, lower_, upper_, step_);
    if (grabbedValue_) {
        if (value == *grabbedValue_)
            return;
        grabbedValue_.reset();
    }
    write(value, BoundedMove::Direction::either);
}

void ZeriSlider::keyPressEvent(QKeyEvent* event)
{
    // Keypad arrows count as arrows; a chord with Ctrl, Alt or Super belongs to someone else.
    const Qt::KeyboardModifiers chord = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    const std::optional<double> value
        = chord ? std::nullopt : ZeriSliderModel::valueForKey(event->key(), value_, lower_, upper_, step_);
    if (!value) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    write(*value, ZeriSliderModel::keyDirection(event->key()).value_or(BoundedMove::Direction::either));
}

void ZeriSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    dragging_ = true;
    // A press on the thumb takes hold of it, as a person who touches it to drag it means; one on the
    // track sets the value under the pointer.
    const double x = event->position().x();
    double fromCentre = 0;
    grabFromCentre_.reset();
    grabbedValue_.reset();
    if (ZeriSliderModel::onThumb(x, width(), hovering_, value_, lower_, upper_, &fromCentre)) {
        grabFromCentre_ = fromCentre;
        grabbedValue_ = ZeriSliderModel::valueForPointer(x - fromCentre, width(), hovering_, lower_, upper_, step_);
        return;
    }
    dragTo(x);
}

void ZeriSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging_ && (event->buttons() & Qt::LeftButton))
        dragTo(event->position().x());
    else
        QWidget::mouseMoveEvent(event);
}

void ZeriSlider::mouseReleaseEvent(QMouseEvent* event)
{
    // The drag has no end handler: releasing writes nothing.
    if (event->button() == Qt::LeftButton) {
        dragging_ = false;
        grabFromCentre_.reset();
        grabbedValue_.reset();
    }
    QWidget::mouseReleaseEvent(event);
}

void ZeriSlider::setOpacity(double opacity)
{
    opacity_ = std::clamp(opacity, 0.0, 1.0);
    update();
}

void ZeriSlider::paintEvent(QPaintEvent*)
{
    // A disabled slider keeps its whole look, faded, so it reads as resting rather than broken.
    const double shown = opacity_ * (isEnabled() ? 1.0 : ZeriSliderModel::disabledOpacity);
    if (shown >= 1.0) {
        QPainter p(this);
        paintContents(p);
        return;
    }
    // The shapes overlap: draw them as one layer, then fade the layer as a whole.
    const qreal ratio = devicePixelRatioF();
    QImage layer((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        QPainter lp(&layer);
        paintContents(lp);
    }
    QPainter p(this);
    p.setOpacity(shown);
    p.drawImage(QPointF(0, 0), layer);
}

void ZeriSlider::paintContents(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    const ZeriSliderGeometry g = shownGeometry();
    const double centreY = height() / 2.0;
    const double h = ZeriSliderModel::trackHeight;

    // The colours of an enabled slider whatever the state: the fade above is what shows it disabled,
    // where a desktop's pale disabled text colour would wipe the groove out.
    QPalette colours = palette();
    colours.setCurrentColorGroup(QPalette::Active);
    p.fillPath(zeriCapsule(QRectF(0, centreY - h / 2, width(), h)),
               ZeriColor::secondary().opacity(ZeriSliderModel::trackOpacity).resolve(colours));
    if (g.fillWidth > 0)
        p.fillPath(zeriCapsule(QRectF(0, centreY - h / 2, g.fillWidth, h)), ZeriColor::accent().resolve(colours));

    const double d = g.thumbDiameter;
    const QPointF centre(g.thumbOffset + d / 2, centreY);
    // Shadow: black at 0.28, blurred by 2 points, one point down.
    const QPointF shadowCentre = centre + QPointF(0, ZeriSliderModel::shadowOffsetY);
    const double outer = d / 2 + ZeriSliderModel::shadowRadius;
    QRadialGradient shadow(shadowCentre, outer);
    const double edge = (d / 2 - ZeriSliderModel::shadowRadius) / outer;
    shadow.setColorAt(0, QColor(0, 0, 0, int(std::round(255 * ZeriSliderModel::shadowOpacity))));
    shadow.setColorAt(std::max(0.0, edge), QColor(0, 0, 0, int(std::round(255 * ZeriSliderModel::shadowOpacity))));
    shadow.setColorAt(1, QColor(0, 0, 0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    p.drawEllipse(shadowCentre, outer, outer);
    p.setBrush(ZeriColor::white().opacity(ZeriSliderModel::thumbOpacity).resolve(colours));
    p.drawEllipse(centre, d / 2, d / 2);
}

} // namespace tavirel
