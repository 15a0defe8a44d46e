#pragma once

#include <QColor>

class QPalette;
class QWidget;

namespace tavirel {

// A colour as the kit names it: a system colour that follows the desktop palette (light or dark),
// or a literal one, with an opacity on top. Two values are equal when they name the same colour
// the same way, so "the secondary colour" passed explicitly equals the default secondary colour.
class ZeriColor {
public:
    enum class Kind {
        literal,
        primary,           // the label colour
        secondary,         // secondary labels and quiet fills
        tertiary,          // the quietest labels (version, estimates, footnotes, chart labels)
        accent,            // the desktop's accent (selection) colour
        controlBackground, // the opaque background of controls and lists
        separator,         // hairlines between content
        white,
        black,
        clear,
        red,
        orange,
        yellow,
        green,
        cyan,
        blue,
        indigo,
        purple,
        pink,
    };

    ZeriColor() = default; // clear
    ZeriColor(const QColor& literal) : kind_(Kind::literal), literal_(literal) { } // NOLINT: implicit by design

    static ZeriColor primary() { return ZeriColor(Kind::primary); }
    static ZeriColor secondary() { return ZeriColor(Kind::secondary); }
    static ZeriColor tertiary() { return ZeriColor(Kind::tertiary); }
    static ZeriColor accent() { return ZeriColor(Kind::accent); }
    static ZeriColor controlBackground() { return ZeriColor(Kind::controlBackground); }
    static ZeriColor separator() { return ZeriColor(Kind::separator); }
    static ZeriColor white() { return ZeriColor(Kind::white); }
    static ZeriColor black() { return ZeriColor(Kind::black); }
    static ZeriColor clear() { return ZeriColor(Kind::clear); }
    static ZeriColor red() { return ZeriColor(Kind::red); }
    static ZeriColor orange() { return ZeriColor(Kind::orange); }
    static ZeriColor yellow() { return ZeriColor(Kind::yellow); }
    static ZeriColor green() { return ZeriColor(Kind::green); }
    static ZeriColor cyan() { return ZeriColor(Kind::cyan); }
    static ZeriColor blue() { return ZeriColor(Kind::blue); }
    static ZeriColor indigo() { return ZeriColor(Kind::indigo); }
    static ZeriColor purple() { return ZeriColor(Kind::purple); }
    static ZeriColor pink() { return ZeriColor(Kind::pink); }

    // The same colour with its opacity multiplied by `factor`.
    ZeriColor opacity(qreal factor) const;
    // The same colour for text: on a light palette the bright hues (orange, green, red…) give way to
    // deep variants that read at least 4.5:1 on the light surfaces, on a dark palette the red, orange,
    // green, blue and indigo to lighter ones; the other colours do not change.
    ZeriColor asText() const;
    bool isText() const { return form_ == Form::text; }
    // The same colour as a mark (a symbol, a switch track, a chart bar): its hue kept, deepened on a
    // light palette and lightened on a dark one until it stands at least 3:1 from every ground of the
    // palette's looks (ZeriGround::markGrounds).
    ZeriColor asMark() const;
    // The same colour as the fill of a control that carries a label (a chosen segment, a prominent
    // button): a mark that also carries white labels at 6:1 where the palette's grounds allow both
    // (light palettes, very dark grounds), else one lightened to a mark that carries dark labels.
    // The label on it is labelOn(fill). The accent always resolves in this form.
    ZeriColor asFill() const;

    Kind kind() const { return kind_; }
    qreal opacityFactor() const { return opacity_; }

    // The concrete colour for a palette; dark palettes (dark window colour) get the dark variants.
    QColor resolve(const QPalette& palette) const;
    QColor resolve(const QWidget* widget) const;

    static bool isDark(const QPalette& palette);
    // The label colour's strength (its opacity) for secondary and tertiary text on the palette's
    // surfaces: each reaches 4.5:1 on the grounds of every look (ZeriGround), small captions included.
    static double secondaryStrength(const QPalette& palette);
    static double tertiaryStrength(const QPalette& palette);

    // The one rule of contrast. A text reads 4.5:1 on its ground (asText); a mark stands 3:1 from its
    // ground; a filled control's label reads 4.5:1 on the fill.
    static double luminance(const QColor& colour);
    static double contrast(const QColor& a, const QColor& b);
    // `colour` as a mark on `ground`: its hue kept, deepened on a ground lighter than mid-grey and
    // lightened on a darker one until it stands at least 3:1 from it.
    static QColor mark(const QColor& colour, const QColor& ground);
    // The same against every ground from `darkest` to `lightest` (relative luminances), deepened where
    // the grounds are light, lightened where they are dark.
    static QColor mark(const QColor& colour, double darkest, double lightest, bool darkGrounds);
    // The fill form (asFill) against those grounds.
    static QColor fill(const QColor& colour, double darkest, double lightest, bool darkGrounds);
    // The label on a filled control: white where it reads 4.5:1 on `fill`, black otherwise.
    static QColor labelOn(const QColor& fill);
    // A mark drawn on or against a fill (the ring's band next to a chosen segment): `preferred` where
    // it stands 3:1 from `fill`, else the label colour on the fill.
    static QColor markOn(const QColor& fill, const QColor& preferred);

    // The ratios the rule holds, with room for anti-aliasing and for what differs between the
    // grounds ZeriGround models and the screen.
    static constexpr double markRatio = 3.0;
    static constexpr double markTarget = 3.15;
    static constexpr double textRatio = 4.5;
    static constexpr double whiteLabelTarget = 6.0;
    // A fill that takes dark labels is light enough for black at 7:1: a 1-pixel dark line on it (the
    // ring's, next to a chosen segment) still stands 3:1 once anti-aliasing blends it into the fill.
    static constexpr double darkLabelTarget = 7.0;

    bool operator==(const ZeriColor& other) const;

private:
    explicit ZeriColor(Kind kind) : kind_(kind) { }

    Kind kind_ = Kind::clear;
    QColor literal_;
    qreal opacity_ = 1.0;
    enum class Form { plain, text, mark, fill };
    Form form_ = Form::plain;
};

} // namespace tavirel
