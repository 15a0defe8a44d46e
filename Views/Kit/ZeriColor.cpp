#include "Views/Kit/ZeriColor.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace tavirel {

namespace {

QColor pick(const QPalette& palette, QColor light, QColor dark)
{
    return ZeriColor::isDark(palette) ? dark : light;
}

double zeriChannelLuminance(double value)
{
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double zeriLuminance(const QColor& colour)
{
    return 0.2126 * zeriChannelLuminance(colour.redF()) + 0.7152 * zeriChannelLuminance(colour.greenF())
        + 0.0722 * zeriChannelLuminance(colour.blueF());
}

// White text asks 6:1 of its coloured ground: 4.5 plus room for anti-aliasing and for the lighter
// top of a style's button gradient.
constexpr double whiteTextGroundRatio = 6.0;

} // namespace

ZeriColor ZeriColor::opacity(qreal factor) const
{
    ZeriColor out = *this;
    out.opacity_ = opacity_ * factor;
    return out;
}

ZeriColor ZeriColor::asText() const
{
    ZeriColor out = *this;
    out.text_ = true;
    return out;
}

ZeriColor ZeriColor::asWhiteTextGround() const
{
    ZeriColor out = *this;
    out.whiteTextGround_ = true;
    return out;
}

double ZeriColor::secondaryStrength(const QPalette& palette)
{
    return isDark(palette) ? 0.78 : 0.72;
}

double ZeriColor::tertiaryStrength(const QPalette& palette)
{
    return isDark(palette) ? 0.74 : 0.64;
}

QColor ZeriColor::deepenedUnderWhite(const QColor& colour, double ratio)
{
    // Scaling the channels together keeps the hue and the saturation; the luminance falls with it.
    QColor out = colour;
    for (int step = 0; step < 100 && 1.05 / (zeriLuminance(out) + 0.05) < ratio; ++step)
        out = QColor::fromRgbF(out.redF() * 0.97f, out.greenF() * 0.97f, out.blueF() * 0.97f, out.alphaF());
    return out;
}

bool ZeriColor::isDark(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightnessF() < 0.5;
}

QColor ZeriColor::resolve(const QPalette& palette) const
{
    QColor base;
    if (text_ && isDark(palette)) {
        // Light variants for text on dark glass, which a bright desktop lifts a little.
        switch (kind_) {
        case Kind::red:
            base = QColor(255, 180, 170);
            break;
        case Kind::orange:
            base = QColor(255, 200, 120);
            break;
        case Kind::green:
            base = QColor(90, 225, 115);
            break;
        case Kind::blue:
            base = QColor(110, 175, 255);
            break;
        case Kind::indigo:
            base = QColor(165, 163, 255);
            break;
        default:
            break;
        }
    } else if (text_) {
        // Deep variants of the hues for text on light surfaces: each at least 6:1 on white, so the
        // text keeps 4.5:1 on a light glass whatever shows through it.
        switch (kind_) {
        case Kind::red:
            base = QColor(192, 0, 18);
            break;
        case Kind::orange:
            base = QColor(160, 72, 0);
            break;
        case Kind::yellow:
            base = QColor(112, 84, 0);
            break;
        case Kind::green:
            base = QColor(26, 107, 46);
            break;
        case Kind::cyan:
            base = QColor(0, 98, 140);
            break;
        case Kind::blue:
            base = QColor(0, 88, 208);
            break;
        case Kind::pink:
            base = QColor(190, 0, 60);
            break;
        default:
            break;
        }
    }
    if (base.isValid()) {
        base.setAlphaF(std::clamp(base.alphaF() * opacity_, 0.0, 1.0));
        return base;
    }
    switch (kind_) {
    case Kind::literal:
        base = literal_;
        break;
    case Kind::primary:
        base = palette.color(QPalette::WindowText);
        break;
    case Kind::secondary:
        // Secondary labels are the label colour at about two thirds: strong enough for 4.5:1 on the
        // glass surfaces, which let some of the desktop through.
        base = palette.color(QPalette::WindowText);
        base.setAlphaF(base.alphaF() * secondaryStrength(palette));
        break;
    case Kind::tertiary:
        base = palette.color(QPalette::WindowText);
        base.setAlphaF(base.alphaF() * tertiaryStrength(palette));
        break;
    case Kind::accent:
        base = palette.color(QPalette::Highlight);
        break;
    case Kind::controlBackground:
        base = palette.color(QPalette::Base);
        base.setAlphaF(1.0);
        break;
    case Kind::separator:
        base = pick(palette, QColor(0, 0, 0, 26), QColor(255, 255, 255, 26));
        break;
    case Kind::white:
        base = QColor(255, 255, 255);
        break;
    case Kind::black:
        base = QColor(0, 0, 0);
        break;
    case Kind::clear:
        base = QColor(0, 0, 0, 0);
        break;
    case Kind::red:
        base = pick(palette, QColor(255, 59, 48), QColor(255, 69, 58));
        break;
    case Kind::orange:
        base = pick(palette, QColor(255, 149, 0), QColor(255, 159, 10));
        break;
    case Kind::yellow:
        base = pick(palette, QColor(255, 204, 0), QColor(255, 214, 10));
        break;
    case Kind::green:
        base = pick(palette, QColor(40, 205, 65), QColor(50, 215, 75));
        break;
    case Kind::cyan:
        base = pick(palette, QColor(50, 173, 230), QColor(100, 210, 255));
        break;
    case Kind::blue:
        base = pick(palette, QColor(0, 122, 255), QColor(10, 132, 255));
        break;
    case Kind::indigo:
        base = pick(palette, QColor(88, 86, 214), QColor(94, 92, 230));
        break;
    case Kind::purple:
        base = pick(palette, QColor(175, 82, 222), QColor(191, 90, 242));
        break;
    case Kind::pink:
        base = pick(palette, QColor(255, 45, 85), QColor(255, 55, 95));
        break;
    }
    if (whiteTextGround_)
        base = deepenedUnderWhite(base, whiteTextGroundRatio);
    base.setAlphaF(std::clamp(base.alphaF() * opacity_, 0.0, 1.0));
    return base;
}

QColor ZeriColor::resolve(const QWidget* widget) const
{
    return resolve(widget ? widget->palette() : QApplication::palette());
}

bool ZeriColor::operator==(const ZeriColor& other) const
{
    if (kind_ != other.kind_ || opacity_ != other.opacity_ || text_ != other.text_
        || whiteTextGround_ != other.whiteTextGround_)
        return false;
    return kind_ != Kind::literal || literal_.rgba() == other.literal_.rgba();
}

} // namespace tavirel
