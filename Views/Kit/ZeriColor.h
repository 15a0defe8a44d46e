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
    // The same colour for text and symbols: on a light palette the bright hues (orange, green, red…)
    // give way to deep variants that read at least 4.5:1 on the light surfaces, on a dark palette the
    // red, orange, green, blue and indigo to lighter ones; the other colours do not change.
    ZeriColor asText() const;
    bool isText() const { return text_; }
    // The same colour as the ground of white text (a chosen segment, a prominent button): the hue
    // kept, deepened where needed until white reads at least 6:1 on it, so that small white
    // captions keep 4.5:1 once anti-aliased.
    ZeriColor asWhiteTextGround() const;
    bool isWhiteTextGround() const { return whiteTextGround_; }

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
    // `colour`, its hue kept, deepened until white reads at least `ratio`:1 on it.
    static QColor deepenedUnderWhite(const QColor& colour, double ratio);

    bool operator==(const ZeriColor& other) const;

private:
    explicit ZeriColor(Kind kind) : kind_(kind) { }

    Kind kind_ = Kind::clear;
    QColor literal_;
    qreal opacity_ = 1.0;
    bool text_ = false;
    bool whiteTextGround_ = false;
};

} // namespace tavirel
