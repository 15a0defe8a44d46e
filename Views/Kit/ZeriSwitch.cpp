#include "Views/Kit/ZeriSwitch.h"

#include "Views/Kit/GlassSurfaceLook.h"
#include "Views/Kit/ZeriColor.h"

#include <QPainter>
#include <QRadialGradient>

namespace tavirel {

ZeriSwitch::ZeriSwitch(ZeriControlSize size, QWidget* parent)
    : QAbstractButton(parent), size_(size), knob_(0.0, zeriUpdateOnFrame(this))
{
    setCheckable(true);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this](bool checked) { emit edited(checked); });
}

QSize ZeriSwitch::trackSize(ZeriControlSize size)
{
    return size == ZeriControlSize::small ? QSize(32, 18) : QSize(38, 22);
}

QSize ZeriSwitch::sizeHint() const
{
    return trackSize(size_);
}

void ZeriSwitch::setOn(bool on)
{
    setChecked(on);
}

void ZeriSwitch::checkStateSet()
{
    // Both a click and the caller's setOn() land here. A switch not yet on screen starts in place.
    if (isVisible())
        knob_.animateTo(isChecked() ? 1.0 : 0.0, knobTransition);
    else
        knob_.jumpTo(isChecked() ? 1.0 : 0.0);
}

bool ZeriSwitch::hitButton(const QPoint& pos) const
{
    return rect().contains(pos);
}

void ZeriSwitch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QSizeF track = trackSize(size_);
    const QRectF r(QPointF((width() - track.width()) / 2, (height() - track.height()) / 2), track);
    const double t = knob_.value();

    // Both tracks are marks that say the state: each stands at least 3:1 from the card around it. The
    // off track is the label colour at half strength; the on track the window's one accent, which
    // ZeriColor keeps 3:1 from every ground.
    QColor off = ZeriColor::primary().opacity(0.5).resolve(this);
    QColor on = ZeriColor::accent().resolve(this);
    QColor fill;
    fill.setRgbF(off.redF() + (on.redF() - off.redF()) * t, off.greenF() + (on.greenF() - off.greenF()) * t,
                 off.blueF() + (on.blueF() - off.blueF()) * t, off.alphaF() + (on.alphaF() - off.alphaF()) * t);
    p.fillPath(zeriCapsule(r), fill);

    const double inset = 2;
    const double knob = r.height() - 2 * inset;
    const double x = r.left() + inset + (r.width() - knob - 2 * inset) * t;
    const QPointF centre(x + knob / 2, r.center().y());
    QRadialGradient shadow(centre + QPointF(0, 0.5), knob / 2 + 1.5);
    shadow.setColorAt(0.75, QColor(0, 0, 0, 60));
    shadow.setColorAt(1.0, QColor(0, 0, 0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    p.drawEllipse(centre + QPointF(0, 0.5), knob / 2 + 1.5, knob / 2 + 1.5);
    p.setBrush(QColor(255, 255, 255));
    p.drawEllipse(centre, knob / 2, knob / 2);
    if (!isEnabled()) {
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.fillRect(rect(), QColor(0, 0, 0, 110));
    }
}

} // namespace tavirel
