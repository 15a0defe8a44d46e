/*
 * Paints a symbol inside a glass circle that is either a round button or a decoration. The
 * constructor sets the cursor, focus, hover and mouse transparency from the interactive flag.
 * Clicks count only inside the circle. Painting layers the glass fill, the symbol and the outline.
 */
#include "Views/Popover/GlassCircleSymbol.h"

#include "Platform/Appearance/SymbolCatalog.h"
#include "Views/Kit/GlassSurfaceLook.h"
#include "Views/Kit/ZeriGlassEnvironment.h"

#include <QAccessibleWidget>
#include <QPainter>

namespace tavirel {

namespace {

// A plain symbol only repeats what the title beside it says: assistive technology passes over it
// (no role, no name, not showing), while the button form stays a button.
class DecorativeSymbolAccessible final : public QAccessibleWidget {
public:
    explicit DecorativeSymbolAccessible(QWidget* symbol) : QAccessibleWidget(symbol, QAccessible::NoRole) { }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // Marked invisible and not focusable, so assistive technology skips the symbol even while
        // the widget shows.
        s.invisible = true;
        s.focusable = false;
        return s;
    }
    QString text(QAccessible::Text) const override { return { }; }
    QStringList actionNames() const override { return { }; }
};

QAccessibleInterface* decorativeSymbolAccessibleFactory(const QString& className, QObject* object)
{
    // Any other class, or an interactive symbol, gets nullptr, which leaves it to Qt's other
    // factories and its default interfaces.
    if (className != QLatin1String("tavirel::GlassCircleSymbol") || !object || !object->isWidgetType())
        return nullptr;
    auto* symbol = static_cast<GlassCircleSymbol*>(object);
    return symbol->isInteractive() ? nullptr : new DecorativeSymbolAccessible(symbol);
}

} // namespace

GlassCircleSymbol::GlassCircleSymbol(const QString& symbol, int diameter, double symbolSize, const ZeriColor& colour,
                                     const std::optional<ZeriColor>& tint, bool interactive, QWidget* parent)
    : QAbstractButton(parent)
    , symbol_(symbol)
    , diameter_(diameter)
    , symbolSize_(symbolSize)
    , colour_(colour)
    , tint_(tint)
    , interactive_(interactive)
{
    // A function-local static runs the lambda once, so the factory is installed when the first
    // symbol is made and never again.
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(decorativeSymbolAccessibleFactory);
        return true;
    }();
    (void)accessibleInstalled;
    setFixedSize(diameter, diameter);
    setCursor(interactive ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(interactive ? Qt::TabFocus : Qt::NoFocus);
    setAttribute(Qt::WA_Hover, interactive);
    if (!interactive)
        setAttribute(Qt::WA_TransparentForMouseEvents);
}

bool GlassCircleSymbol::hitButton(const QPoint& pos) const
{
    const QPointF centre = QRectF(rect()).center();
    const QPointF d = QPointF(pos) - centre;
    // Squared distances are compared, so no square root is taken. With diameter 28 the centre is
    // (14, 14): a press at (2, 2) is about 17 away, beyond the radius 14, so the corners do not
    // count.
    return d.x() * d.x() + d.y() * d.y() <= (diameter_ / 2.0) * (diameter_ / 2.0);
}

void GlassCircleSymbol::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so that an antialiased outline on the edge falls inside the widget.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const GlassSurfaceLook look = zeriGlassCircleLook(ZeriGlass::isEnabled(this), ZeriGlass::usesNativeGlass(this), tint_);
    // Pressed gives 0.5, hovered 0.25, otherwise 0. Hover counts only with WA_Hover, which the
    // constructor sets just for the button form.
    const double emphasis = isDown() ? 0.5 : (underMouse() && testAttribute(Qt::WA_Hover) ? 0.25 : 0.0);
    paintGlassFill(painter, frame, look, palette(), emphasis);
    QRectF symbolRect(0, 0, symbolSize_, symbolSize_);
    symbolRect.moveCenter(frame.center());
    SymbolCatalog::paint(painter, symbolRect, symbol_, colour_.resolve(this));
    paintGlassOutline(painter, frame, look, palette());
}

} // namespace tavirel
