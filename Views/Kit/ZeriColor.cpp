#include "Views/Kit/ZeriColor.h"

#include "Views/Kit/ZeriGround.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace tavirel {

namespace {

// A mark's or a fill's form of one colour under one palette.
struct AdjustedKey {
    qint64 palette;
    QRgb colour;
    bool asMark;
    bool operator<(const AdjustedKey& other) const
    {
        return std::tie(palette, colour, asMark) < std::tie(other.palette, other.colour, other.asMark);
    }
};

// Views paint on the main thread only.
std::map<AdjustedKey, QColor>& adjustedColours()
{
    static std::map<AdjustedKey, QColor> colours;
    return colours;
}

QColor pick(const QPalette& palette, QColor light, QColor dark)
{
    return ZeriColor::isDark(palette) ? dark : light;
}

double zeriChannelLuminance(double value)
{
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

// Contrast of a colour of luminance `lum` with a ground of luminance `ground`.
double zeriRatio(double lum, double ground)
{
    return (std::max(lum, ground) + 0.05) / (std::min(lum, ground) + 0.05);
}

// How far `colour` stands from the nearer of the two extreme grounds.
double zeriWeakestRatio(const QColor& colour, double darkest, double lightest)
{
    const double lum = ZeriColor::luminance(colour);
    return std::min(zeriRatio(lum, darkest), zeriRatio(lum, lightest));
}

// Scaling the channels together keeps the hue and the saturation; the luminance falls with it.
QColor zeriDeepened(const QColor& colour)
{
    return QColor::fromRgbF(colour.redF() * 0.97f, colour.greenF() * 0.97f, colour.blueF() * 0.97f, colour.alphaF());
}

// A step lighter, the hue kept: the channels scaled up together while the strongest has room (the
// saturation kept too), then a step towards white.
QColor zeriLightened(const QColor& colour)
{
    const float strongest = std::max({ colour.redF(), colour.greenF(), colour.blueF() });
    if (strongest > 0.0f && strongest < 1.0f) {
        const float scale = std::min(1.0f / 0.97f, 1.0f / strongest);
        return QColor::fromRgbF(colour.redF() * scale, colour.greenF() * scale, colour.blueF() * scale, colour.alphaF());
    }
    const auto up = [](float channel) { return channel + (1.0f - channel) * 0.03f; };
    return QColor::fromRgbF(up(colour.redF()), up(colour.greenF()), up(colour.blueF()), colour.alphaF());
}

template <typename Step, typename Done>
QColor zeriMoved(QColor colour, Step step, Done done)
{
    for (int i = 0; i < 200 && !done(colour); ++i)
        colour = step(colour);
    return colour;
}

QColor zeriOpaque(QColor colour)
{
    colour.setAlphaF(1.0f);
    return colour;
}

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
    out.form_ = Form::text;
    return out;
}

ZeriColor ZeriColor::asMark() const
{
    ZeriColor out = *this;
    out.form_ = Form::mark;
    return out;
}

ZeriColor ZeriColor::asFill() const
{
    ZeriColor out = *this;
    out.form_ = Form::fill;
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

double ZeriColor::luminance(const QColor& colour)
{
    return 0.2126 * zeriChannelLuminance(colour.redF()) + 0.7152 * zeriChannelLuminance(colour.greenF())
        + 0.0722 * zeriChannelLuminance(colour.blueF());
}

double ZeriColor::contrast(const QColor& a, const QColor& b)
{
    return zeriRatio(luminance(a), luminance(b));
}

QColor ZeriColor::mark(const QColor& colour, const QColor& ground)
{
    const double lum = luminance(ground);
    // Mid-grey, where black and white stand equally far: a lighter ground takes a deeper mark.
    return mark(colour, lum, lum, lum < 0.179);
}

QColor ZeriColor::mark(const QColor& colour, double darkest, double lightest, bool darkGrounds)
{
    const auto stands = [&](const QColor& c) { return zeriWeakestRatio(c, darkest, lightest) >= markTarget; };
    return darkGrounds ? zeriMoved(colour, zeriLightened, stands) : zeriMoved(colour, zeriDeepened, stands);
}

QColor ZeriColor::fill(const QColor& colour, double darkest, double lightest, bool darkGrounds)
{
    // First the colour deep enough for white labels; where it also stands from every ground, that is
    // the fill. On a light palette it always can, once deepened further; on a dark one only where the
    // grounds are nearly black (the tour), else the colour is lightened into a mark and takes dark labels.
    const QColor white(255, 255, 255);
    const QColor deep = zeriMoved(colour, zeriDeepened, [&](const QColor& c) {
        return contrast(zeriOpaque(c), white) >= whiteLabelTarget;
    });
    if (!darkGrounds)
        return mark(deep, darkest, lightest, false);
    if (zeriWeakestRatio(deep, darkest, lightest) >= markTarget)
        return deep;
    return zeriMoved(mark(colour, darkest, lightest, true), zeriLightened, [](const QColor& c) {
        return contrast(zeriOpaque(c), QColor(0, 0, 0)) >= darkLabelTarget;
    });
}

QColor ZeriColor::markOn(const QColor& fill, const QColor& preferred)
{
    return contrast(zeriOpaque(preferred), zeriOpaque(fill)) >= markTarget ? preferred : labelOn(fill);
}

QColor ZeriColor::labelOn(const QColor& fill)
{
    const QColor white(255, 255, 255);
    return contrast(zeriOpaque(fill), white) >= textRatio ? white : QColor(0, 0, 0);
}

bool ZeriColor::isDark(const QPalette& palette)
{
    return ZeriGround::isDark(palette);
}

QColor ZeriColor::resolve(const QPalette& palette) const
{
    QColor base;
    const bool text = form_ == Form::text;
    if (text && isDark(palette)) {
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
    } else if (text) {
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
        // The desktop's own accent, derived once for the whole palette: every accent-coloured thing
        // of a window (symbols, the slider, switches, chosen segments, prominent buttons, chart bars,
        // the ring) shows this one colour.
        base = palette.color(QPalette::Highlight);
        base.setAlphaF(1.0f);
        break;
    case Kind::controlBackground:
        base = ZeriGround::solid(palette);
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
    if (form_ == Form::mark || form_ == Form::fill || kind_ == Kind::accent) {
        // Derived once per palette and colour: finding the form takes up to some hundred steps, and
        // every paint of a switch, a slider or a chart asks again.
        const AdjustedKey key { palette.cacheKey(), base.rgba(), form_ == Form::mark && kind_ != Kind::accent };
        auto& adjusted = adjustedColours();
        if (const auto found = adjusted.find(key); found != adjusted.end()) {
            base = found->second;
        } else {
            // The tinted cards' tints (a notice's orange, the danger zone's red) make grounds too.
            double darkest = 1.0;
            double lightest = 0.0;
            for (const QColor& ground : ZeriGround::markGrounds(palette, { orange().resolve(palette), red().resolve(palette) })) {
                darkest = std::min(darkest, luminance(ground));
                lightest = std::max(lightest, luminance(ground));
            }
            const bool dark = isDark(palette);
            base = key.asMark ? mark(base, darkest, lightest, dark) : fill(base, darkest, lightest, dark);
            // Palettes come and go (a theme change): a few dozen entries hold every colour of the ones shown.
            if (adjusted.size() >= 256)
                adjusted.clear();
            adjusted.emplace(key, base);
        }
    }
    base.setAlphaF(std::clamp(base.alphaF() * opacity_, 0.0, 1.0));
    return base;
}

QColor ZeriColor::resolve(const QWidget* widget) const
{
    return resolve(widget ? widget->palette() : QApplication::palette());
}

bool ZeriColor::operator==(const ZeriColor& other) const
{
    if (kind_ != other.kind_ || opacity_ != other.opacity_ || form_ != other.form_)
        return false;
    return kind_ != Kind::literal || literal_.rgba() == other.literal_.rgba();
}

} // namespace tavirel
