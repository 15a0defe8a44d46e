#pragma once

#include "Views/Kit/ZeriAnimation.h"
#include "Views/Kit/ZeriColor.h"

#include <QAbstractButton>
#include <QFont>

namespace tavirel {

// How a quiet, chrome-less button looks in one state.
struct ZeriHoverButtonLook {
    double fillOpacity; // white rounded highlight behind the label
    double scale;       // about the centre
    ZeriColor foreground;

    bool operator==(const ZeriHoverButtonLook&) const = default;
};

// Pressed: white 0.13 and 0.98 scale; else hovering: white 0.075; else nothing. Pressed wins over
// hover. A disabled button draws its label in the secondary colour (and still shows the hover fill).
ZeriHoverButtonLook zeriHoverButtonLook(bool pressed, bool hovering, bool enabled);

// The highlight's shape: a continuous rounded rectangle of radius 8 over the whole label frame.
inline constexpr double zeriHoverButtonCornerRadius = 8;
// A change of the pressed state animates with ease-out over 0.12 s, of the hover state over 0.14 s.
inline const ZeriTransition zeriHoverButtonPressTransition = ZeriTransition::easeOut(0.12);
inline const ZeriTransition zeriHoverButtonHoverTransition = ZeriTransition::easeOut(0.14);

// A quiet button (the popover's footer buttons): only the label at rest, a faint highlight under the
// pointer, a stronger one and a slight shrink while pressed. The style adds no margin: the widget's
// whole rectangle is the highlight; give it contents margins for padding around the label.
// The label is a symbol and a text; subclasses draw other labels by overriding paintLabel() and
// labelSize().
class ZeriHoverButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit ZeriHoverButton(const QString& text = { }, const QString& symbol = { }, QWidget* parent = nullptr);

    void setSymbol(const QString& symbol);
    QString symbol() const { return symbol_; }
    void setLabelFont(const QFont& font);
    QFont labelFont() const { return labelFont_; }

    bool isHovering() const { return hovering_; }
    // The look of the current state, and what is drawn now (mid-animation values included).
    ZeriHoverButtonLook targetLook() const;
    double shownFillOpacity() const { return fill_.value(); }
    double shownScale() const { return scale_.value(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    virtual void paintLabel(QPainter& painter, const QRectF& rect, const QColor& foreground);
    virtual QSizeF labelSize() const;

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setHovering(bool hovering);
    void syncPressed();

    QString symbol_;
    QFont labelFont_;
    bool hovering_ = false;
    bool shownPressed_ = false;
    ZeriAnimatedValue fill_;
    ZeriAnimatedValue scale_;
};

} // namespace tavirel
