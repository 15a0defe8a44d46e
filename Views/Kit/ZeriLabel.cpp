/*
 * Measures and paints a label made of an optional square symbol followed by one line of text, and
 * wraps this in a widget. zeriLabelSize and paintZeriLabel use the same ZeriLabelMetrics, so the
 * measured size matches the drawn layout. ZeriLabel holds the symbol, text, font and optional
 * colour. Each setter that can change the size asks for a new layout and a repaint, and painting
 * goes through paintZeriLabel inside the contents rect. An accessibility factory, installed when
 * the first label is built, gives each label a role based on its text and name.
 */
#include "Views/Kit/ZeriLabel.h"

#include "Platform/Appearance/SymbolCatalog.h"
#include "Views/Kit/ZeriAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace tavirel {

double ZeriLabelMetrics::symbolSide(const QFont& font)
{
    // Rounded to whole pixels: a font height of 16 gives round(17.6) = 18.
    return std::round(QFontMetricsF(font).height() * 1.1);
}

double ZeriLabelMetrics::spacing(const QFont& font)
{
    return std::round(QFontMetricsF(font).height() * 0.4);
}

QSizeF zeriLabelSize(const QString& symbol, const QString& text, const QFont& font)
{
    const QFontMetricsF fm(font);
    // Empty text adds neither width nor height, so a label with only a symbol is exactly side by
    // side.
    double width = text.isEmpty() ? 0 : std::ceil(fm.horizontalAdvance(text));
    double height = text.isEmpty() ? 0 : std::ceil(fm.height());
    if (!symbol.isEmpty()) {
        const double side = ZeriLabelMetrics::symbolSide(font);
        // The spacing goes only between a symbol and a text. With font height 16 and text 40 wide:
        // 18 + round(6.4) = 6 + 40 = 64 wide, max(16, 18) = 18 high.
        width += side + (text.isEmpty() ? 0 : ZeriLabelMetrics::spacing(font));
        height = std::max(height, side);
    }
    return { width, height };
}

void paintZeriLabel(QPainter& p, const QRectF& rect, const QString& symbol, const QString& text, const QFont& font,
                    const QColor& colour)
{
    double x = rect.left();
    if (!symbol.isEmpty()) {
        const double side = ZeriLabelMetrics::symbolSide(font);
        // The symbol is centred on the rect's middle, whatever the text's height.
        SymbolCatalog::paint(p, QRectF(x, rect.center().y() - side / 2, side, side), symbol, colour);
        x += side + ZeriLabelMetrics::spacing(font);
    }
    if (text.isEmpty())
        return;
    p.save();
    p.setFont(font);
    p.setPen(colour);
    // Clamped at zero so a rect narrower than the symbol gives an empty text rect rather than a
    // negative one.
    const QRectF textRect(x, rect.top(), std::max(0.0, rect.right() - x), rect.height());
    // The half pixel of slack keeps fractional rounding from eliding a text that measures just at
    // the rect's width.
    const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, textRect.width() + 0.5);
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    p.restore();
}

namespace {

// A label with a text is read as a label, and a symbol alone that its owner names (the check mark that
// says "Granted") as an image, both by the accessible name; an unnamed symbol only decorates what stands
// beside it, and assistive technology passes over it.
class ZeriLabelAccessible final : public QAccessibleWidget {
public:
    explicit ZeriLabelAccessible(ZeriLabel* label) : QAccessibleWidget(label) { }

    QAccessible::Role role() const override
    {
        if (!label()->text().isEmpty())
            return QAccessible::StaticText;
        return label()->accessibleName().isEmpty() ? QAccessible::NoRole : QAccessible::Graphic;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // Marking the unnamed symbol invisible is what lets assistive technology pass over it.
        if (role() == QAccessible::NoRole)
            s.invisible = true;
        return s;
    }

private:
    ZeriLabel* label() const { return static_cast<ZeriLabel*>(widget()); }
};

QAccessibleInterface* zeriLabelAccessibleFactory(const QString& className, QObject* object)
{
    // Matches on the class name Qt passes, which carries the namespace.
    if (className == QLatin1String("tavirel::ZeriLabel") && object && object->isWidgetType())
        return new ZeriLabelAccessible(static_cast<ZeriLabel*>(object));
    return nullptr;
}

} // namespace

ZeriLabel::ZeriLabel(const QString& symbol, const QString& text, const QFont& font, QWidget* parent)
    : QWidget(parent), symbol_(symbol), text_(text), font_(font)
{
    // The static local runs the lambda once per process, on the first label built, so the factory
    // is installed only once.
    static const bool installed = [] {
        QAccessible::installFactory(zeriLabelAccessibleFactory);
        return true;
    }();
    (void)installed;
    // The fixed vertical policy holds the height at sizeHint's height.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(text);
}

void ZeriLabel::setSymbol(const QString& symbol)
{
    symbol_ = symbol;
    updateGeometry();
    update();
}

void ZeriLabel::setText(const QString& text)
{
    text_ = text;
    ZeriAccessible::setName(this, text);
    updateGeometry();
    update();
}

void ZeriLabel::setLabelFont(const QFont& font)
{
    font_ = font;
    updateGeometry();
    update();
}

// A colour does not change the size, so only a repaint is needed.
void ZeriLabel::setColor(const std::optional<ZeriColor>& colour)
{
    colour_ = colour;
    update();
}

QColor ZeriLabel::resolvedColor() const
{
    // Without a colour of its own, the label follows the palette's WindowText, so palette changes
    // restyle it.
    return colour_ ? colour_->resolve(this) : palette().color(QPalette::WindowText);
}

QSize ZeriLabel::sizeHint() const
{
    const QSizeF s = zeriLabelSize(symbol_, text_, font_);
    const QMargins m = contentsMargins();
    return QSize(int(std::ceil(s.width())) + m.left() + m.right(), int(std::ceil(s.height())) + m.top() + m.bottom());
}

QSize ZeriLabel::minimumSizeHint() const
{
    const QSize hint = sizeHint();
    const double symbolPart = symbol_.isEmpty() ? 0 : ZeriLabelMetrics::symbolSide(font_);
    // The minimum width covers only the symbol and the margins. A layout may shrink the text away,
    // and paintZeriLabel then elides it.
    return QSize(int(std::ceil(symbolPart)) + contentsMargins().left() + contentsMargins().right(), hint.height());
}

void ZeriLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintZeriLabel(p, QRectF(contentsRect()), symbol_, text_, font_, resolvedColor());
}

} // namespace tavirel
