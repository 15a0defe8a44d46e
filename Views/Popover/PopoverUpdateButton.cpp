/*
 * Implements the footer's update button on top of ZeriHoverButton. setLook stores a
 * PopoverUpdateItemLook and pushes its caption, symbol, enabled state and tooltip onto the button.
 * paintLabel shrinks the caption's font when the frame is narrower than the caption's natural
 * width, and paintEvent adds a progress track under the content while the look has a progress. A
 * custom accessibility factory, installed once by the first button built, makes assistive
 * technology read the look's title as the name and its accessibilityValue as the value.
 */
#include "Views/Popover/PopoverUpdateButton.h"

#include "Views/Kit/ZeriAccessible.h"
#include "Views/Kit/ZeriColor.h"
#include "Views/Kit/ZeriLabel.h"
#include "Views/Kit/ZeriTextStyle.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tavirel {

namespace {

// The bar's thickness in pixels; paintEvent lays it 1 px above the bottom edge.
constexpr double progressBarHeight = 2;

// Assistive technology reads the button's caption as its name and the progress as its value.
class PopoverUpdateButtonAccessible final : public QAccessibleWidget {
public:
    explicit PopoverUpdateButtonAccessible(PopoverUpdateButton* button) : QAccessibleWidget(button, QAccessible::Button) { }

    QString text(QAccessible::Text t) const override
    {
        // The static_cast holds because the factory below creates this interface only for
        // PopoverUpdateButton objects.
        const auto* button = static_cast<const PopoverUpdateButton*>(widget());
        switch (t) {
        case QAccessible::Name:
            return button->look().title;
        case QAccessible::Value:
            return button->look().accessibilityValue;
        default:
            return QAccessibleWidget::text(t);
        }
    }
};

QAccessibleInterface* updateButtonAccessibleFactory(const QString& className, QObject* object)
{
    // Matching is on the qualified meta-object class name, so renaming the class or its namespace
    // leaves the button with the default interface. Returning nullptr lets Qt fall back to its
    // other factories.
    if (className == QLatin1String("tavirel::PopoverUpdateButton") && object && object->isWidgetType())
        return new PopoverUpdateButtonAccessible(static_cast<PopoverUpdateButton*>(object));
    return nullptr;
}

} // namespace

PopoverUpdateButton::PopoverUpdateButton(QWidget* parent)
    : ZeriHoverButton({ }, { }, parent)
{
    // A function-local static, so installFactory runs once however many buttons are built.
    static const bool installed = [] {
        QAccessible::installFactory(updateButtonAccessibleFactory);
        return true;
    }();
    (void)installed;
    setContentsMargins(8, 0, 8, 0);
    setLabelFont(zeriFont(ZeriTextStyle::subheadline));
    // The policy is Preferred horizontally so the layout may squeeze the button down to
    // minimumSizeHint.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void PopoverUpdateButton::setLook(const PopoverUpdateItemLook& look)
{
    // look_ is stored first so the accessibility interface and paintEvent read the new values. The
    // final update() is needed because the progress bar has no setter of its own to trigger a
    // repaint.
    look_ = look;
    setText(look.title);
    setSymbol(look.systemImage);
    setEnabled(look.clickable);
    setToolTip(look.tooltip);
    ZeriAccessible::setName(this, look.title);
    update();
}

double PopoverUpdateButton::captionScale(double naturalWidth, double width)
{
    // Worked example: with a natural width of 120 and a width of 100, the scale is 0.833. With a
    // width of 80 it would be 0.667, which is raised to 0.78. A non-positive natural width returns
    // 1 and so never divides by zero.
    if (naturalWidth <= width || naturalWidth <= 0)
        return 1.0;
    return std::max(PopoverFooterModel::updateCaptionMinimumScale, width / naturalWidth);
}

QSize PopoverUpdateButton::minimumSizeHint() const
{
    // Shrunk as far as the caption may shrink; narrower still, the caption is cut.
    const QSize natural = sizeHint();
    const QMargins m = contentsMargins();
    const double label = natural.width() - m.left() - m.right();
    // Worked example: a hint width of 136 with 8 + 8 margins gives a label of 120; 120 × 0.78 =
    // 93.6, which rounds up to 94, and adding the margins back gives 110.
    return QSize(int(std::ceil(label * PopoverFooterModel::updateCaptionMinimumScale)) + m.left() + m.right(),
        natural.height());
}

void PopoverUpdateButton::paintLabel(QPainter& painter, const QRectF& rect, const QColor& foreground)
{
    const QFont natural = labelFont();
    const double scale = captionScale(zeriLabelSize(symbol(), text(), natural).width(), rect.width());
    QFont font = natural;
    // The pixel size is floored and kept at least 1. For example, 13 px at scale 0.8 gives 10 px.
    font.setPixelSize(std::max(1, int(std::floor(natural.pixelSize() * scale))));
    paintZeriLabel(painter, rect, symbol(), text(), font, foreground);
}

void PopoverUpdateButton::paintEvent(QPaintEvent* event)
{
    // The base button paints first, so the bar is drawn over it.
    ZeriHoverButton::paintEvent(event);
    if (!look_.progress)
        return;
    // A thin bar over the bottom edge, under the label's width; clicks pass to the button.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF content(contentsRect());
    // The track spans the contents rect, so it stays inside the 8 px side margins. Its top is
    // height − 2 − 1.
    const QRectF track(content.left(), height() - progressBarHeight - 1, content.width(), progressBarHeight);
    // Clamping makes an out-of-range progress draw an empty or a full bar.
    const double fraction = std::clamp(*look_.progress, 0.0, 1.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ZeriColor::secondary().opacity(0.3).resolve(this));
    painter.drawRoundedRect(track, 1, 1);
    painter.setBrush(ZeriColor::accent().resolve(this));
    painter.drawRoundedRect(QRectF(track.left(), track.top(), track.width() * fraction, track.height()), 1, 1);
}

} // namespace tavirel
