/*
 * Draws the onboarding dial that shows a level, from the starting percentage through animated
 * updates to each frame. The constructor seeds the animated values at the starting level without
 * animating. The setters ignore unchanged values and report each real change through changed().
 * setPercentage animates the ring fill and the pointer's x and y as three separate values over one
 * transition. paint works inside a non-uniform tilt scale about the box centre and draws in order:
 * body, track, level arc, pointer, centre label, then the rim on top.
 */
#include "Views/Onboarding/OnboardingTiltedDialHUD.h"

#include "Platform/Appearance/SymbolCatalog.h"
#include "Views/Onboarding/OnboardingPalette.h"
#include "Views/Kit/ZeriTextStyle.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace tavirel {

namespace {

constexpr QSizeF ringSize(275, 285);
constexpr double ringWidth = 13;
constexpr double pointerDiameter = 11;
constexpr double symbolPointSize = 27;
constexpr double numberPointSize = 36;
constexpr double labelSpacing = 5;
// A note in place of the number ("No sound output") is set smaller than the number, and smaller still
// when even then it would not fit in this much of the width inside the ring.
constexpr double notePixelSize = 20;
// Works out to 0.8 × (275 − 13) = 209.6 pixels.
constexpr double noteRoom = 0.8 * (ringSize.width() - ringWidth);

// The font of the text under the symbol: the number's, or the note's when there is one.
QFont dialCentreFont(const QString& note)
{
    if (note.isEmpty())
        return zeriSystemFont(numberPointSize, QFont::DemiBold);
    QFont font = zeriSystemFont(notePixelSize, QFont::DemiBold);
    const double width = QFontMetricsF(font).horizontalAdvance(note);
    // The font shrinks in proportion to the overflow. For example, a note measuring 262 px at 20
    // px becomes floor(20 × 209.6 / 262) = 16 px. The max keeps the pixel size at least 1.
    if (width > noteRoom)
        font.setPixelSize(std::max(1, static_cast<int>(std::floor(notePixelSize * noteRoom / width))));
    return font;
}

// A symbol drawn in the system font at `pointSize` fills about this square.
double symbolSide(double pointSize)
{
    return pointSize * 1.1;
}

} // namespace

OnboardingTiltedDialHUD::OnboardingTiltedDialHUD(const QString& systemImage, int percentage)
    : systemImage_(systemImage)
    , percentage_(percentage)
    , trim_(level(percentage), [this] { changed(); })
    , pointerX_(pointerOffset(level(percentage)).x())
    , pointerY_(pointerOffset(level(percentage)).y())
    , bodyShadow_(OnboardingPalette::black(0.72), 18, QPointF(0, 13))
    , bodyGlow_(QColor(), 18, QPointF(-8, 0))
    , pointerGlow_(OnboardingPalette::white(0.28), 5)
    , labelShadow_(OnboardingPalette::black(0.34), 2, QPointF(0, 1))
{
    // The glow is given a transparent colour in the initialiser list and only gets its colour
    // here, because it needs blue at 10 % alpha.
    QColor glow = OnboardingPalette::blue();
    glow.setAlphaF(0.10f);
    bodyGlow_.setColour(glow);
}

double OnboardingTiltedDialHUD::level(int percentage)
{
    // Out-of-range input is clamped for drawing, so −20 gives 0 and 150 gives 1.
    return std::clamp(percentage / 100.0, 0.0, 1.0);
}

QPointF OnboardingTiltedDialHUD::pointerOffset(double level)
{
    // At level 0, θ = 90° gives (0, 142), the bottom of the ring. At level 0.25, θ = 180° gives
    // (−137, 0), the left. Because y points down, this runs clockwise on screen. The radii are
    // about half the ring's 275 × 285, which keeps the dot on the ring's centre line.
    const double theta = (90.0 + level * 360.0) * M_PI / 180.0;
    return { std::cos(theta) * 137.0, std::sin(theta) * 142.0 };
}

QString OnboardingTiltedDialHUD::percentageText(int percentage)
{
    return QString::number(percentage) + QLatin1Char('%');
}

QString OnboardingTiltedDialHUD::accessibilityLabel(int percentage)
{
    return QString::number(percentage) + QStringLiteral(" percent");
}

void OnboardingTiltedDialHUD::setSystemImage(const QString& systemImage)
{
    if (systemImage == systemImage_)
        return;
    systemImage_ = systemImage;
    changed();
}

void OnboardingTiltedDialHUD::setPercentage(int percentage)
{
    if (percentage == percentage_)
        return;
    percentage_ = percentage;
    const double target = level(percentage);
    const QPointF pointer = pointerOffset(target);
    // x and y interpolate separately, so the dot cuts a chord across the dial. Going from 0 to 50
    // %, it runs from (0, 142) through the centre to (0, −142).
    trim_.animateTo(target, levelTransition);
    pointerX_.animateTo(pointer.x(), levelTransition);
    pointerY_.animateTo(pointer.y(), levelTransition);
    changed();
}

void OnboardingTiltedDialHUD::setUnavailableText(const QString& text)
{
    if (text == unavailableText_)
        return;
    unavailableText_ = text;
    changed();
}

QString OnboardingTiltedDialHUD::unavailableText(bool isVolume, bool soundOutputAvailable)
{
    // Only a volume dial without sound output gets a note; every other case returns empty, so the
    // number shows.
    return isVolume && !soundOutputAvailable ? QStringLiteral("No sound output") : QString();
}

QRectF OnboardingTiltedDialHUD::paintBounds() const
{
    // The tilt widens the body past its box; the shadows reach further still.
    const double reach = OnboardingShadow::reach(18) + 13;
    // The half-extent is the tilted half-size plus the shadow's reach and its 13-pixel offset. For
    // example, 315 × 1.06 / 2 = 166.95 for the half-width.
    const double halfWidth = size.width() * tiltX / 2 + reach;
    const double halfHeight = size.height() * tiltY / 2 + reach;
    const QPointF centre(size.width() / 2, size.height() / 2);
    return QRectF(centre.x() - halfWidth, centre.y() - halfHeight, 2 * halfWidth, 2 * halfHeight);
}

void OnboardingTiltedDialHUD::paint(QPainter& painter)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(QPointF(0, 0), size);
    const QPointF centre = box.center();
    painter.translate(centre);
    // Everything after this point, including the label text, is squashed vertically. The 340-tall
    // box ends up about 177 px high.
    painter.scale(tiltX, tiltY);

    QPainterPath body;
    body.addEllipse(QRectF(-size.width() / 2, -size.height() / 2, size.width(), size.height()));
    bodyShadow_.paint(painter, body);
    bodyGlow_.paint(painter, body);
    QRadialGradient fill(QPointF(0, 0), 190);
    // The first two stops hold the same colour, which gives a flat core of radius 10 before the
    // fill darkens towards radius 190.
    fill.setColorAt(10.0 / 190.0, OnboardingPalette::srgb(0.055, 0.075, 0.11));
    fill.setColorAt(0, OnboardingPalette::srgb(0.055, 0.075, 0.11));
    fill.setColorAt(1, OnboardingPalette::srgb(0.012, 0.018, 0.03));
    painter.fillPath(body, fill);

    // Track ring.
    const QRectF ring(-ringSize.width() / 2, -ringSize.height() / 2, ringSize.width(), ringSize.height());
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(OnboardingPalette::white(0.14), ringWidth));
    painter.drawEllipse(ring);

    // Level ring: the outline from its rightmost point clockwise to `level`, then turned 90°
    // clockwise so that it fills from the bottom.
    const double shown = std::clamp(trim_.value(), 0.0, 1.0);
    if (shown > 0) {
        QPainterPath arc;
        arc.arcMoveTo(ring, 0);
        // A negative sweep runs clockwise on screen. At level 0.25, the arc ends at 6 o'clock;
        // after the 90° rotation it ends at 9 o'clock, which matches the pointer's (−137, 0).
        arc.arcTo(ring, 0, -360.0 * shown);
        painter.save();
        painter.rotate(90);
        painter.setPen(QPen(OnboardingPalette::white(0.97), ringWidth, Qt::SolidLine, Qt::RoundCap));
        painter.drawPath(arc);
        painter.restore();
    }

    // Pointer with its glow.
    const QPointF pointer = shownPointerOffset();
    QPainterPath dot;
    dot.addEllipse(pointer, pointerDiameter / 2, pointerDiameter / 2);
    pointerGlow_.paint(painter, dot);
    painter.fillPath(dot, Qt::white);

    // Centre label: the symbol above the number, with a soft shadow under both.
    const QFont font = dialCentreFont(unavailableText_);
    const QFontMetricsF metrics(font);
    const QString text = unavailableText_.isEmpty() ? percentageText(percentage_) : unavailableText_;
    const double side = symbolSide(symbolPointSize);
    const double textHeight = metrics.height();
    const double stackHeight = side + labelSpacing + textHeight;
    const QRectF symbolRect(-side / 2, -stackHeight / 2, side, side);
    // The symbol, the spacing and the text are stacked and centred vertically. The symbol side is
    // 27 × 1.1 = 29.7.
    const double baseline = -stackHeight / 2 + side + labelSpacing + metrics.ascent();
    QPainterPath label;
    // The shadow is cast from a rounded square inset by 2 px, standing in for the symbol, together
    // with the text outline.
    label.addRoundedRect(symbolRect.adjusted(2, 2, -2, -2), side / 4, side / 4);
    label.addText(QPointF(-metrics.horizontalAdvance(text) / 2, baseline), font, text);
    labelShadow_.paint(painter, label);
    SymbolCatalog::paint(painter, symbolRect, systemImage_, OnboardingPalette::white(0.84));
    painter.setPen(OnboardingPalette::primary());
    painter.setFont(font);
    painter.drawText(QPointF(-metrics.horizontalAdvance(text) / 2, baseline), text);

    // The body's rim over everything.
    painter.setPen(QPen(OnboardingPalette::white(0.20), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(body);
    painter.restore();
}

} // namespace tavirel
