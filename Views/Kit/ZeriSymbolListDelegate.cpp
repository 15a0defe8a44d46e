/*
 * Paints each row of a combo box's open list: an opaque background from the box's palette, an
 * optional symbol named by the callback, then the title, all in one ink. The ink is the palette's
 * text colour unless its WCAG contrast ratio against the background is below minimumContrast; then
 * black or white is used. sizeHint() mirrors paint()'s layout, so each row fits its padding,
 * symbol and text.
 */
#include "Views/Kit/ZeriSymbolListDelegate.h"

#include "Platform/Appearance/SymbolCatalog.h"

#include <QComboBox>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tavirel {

namespace {

double relativeLuminance(const QColor& colour)
{
    // Linearises one sRGB channel in 0…1; below the 0.03928 threshold the curve is a straight
    // line.
    const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const QColor rgb = colour.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

} // namespace

ZeriSymbolListDelegate::ZeriSymbolListDelegate(QComboBox* menu, std::function<QString(int)> symbolAt)
    : QStyledItemDelegate(menu)
    , menu_(menu)
    , symbolAt_(std::move(symbolAt))
{
}

double ZeriSymbolListDelegate::contrast(const QColor& a, const QColor& b)
{
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    // The 0.05 added to both keeps the ratio finite: black on white gives 1.05 / 0.05 = 21, and
    // equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ZeriSymbolListDelegate::readableInk(const QColor& preferred, const QColor& background)
{
    if (contrast(preferred, background) >= minimumContrast)
        return preferred;
    const QColor black(0, 0, 0), white(255, 255, 255);
    // On a tie, black wins.
    return contrast(black, background) >= contrast(white, background) ? black : white;
}

ZeriSymbolListDelegate::RowLook ZeriSymbolListDelegate::rowLook(const QPalette& palette, bool highlighted)
{
    // The list is a window of its own: its rows are opaque whatever the palette's alpha.
    QColor background = palette.color(highlighted ? QPalette::Highlight : QPalette::Base);
    background.setAlpha(255);
    const QColor text = palette.color(highlighted ? QPalette::HighlightedText : QPalette::Text);
    // The text's alpha is dropped as well, because the contrast formula assumes opaque colours.
    return { background, readableInk(QColor(text.red(), text.green(), text.blue()), background) };
}

int ZeriSymbolListDelegate::symbolSide() const
{
    // Never below 12 pixels, so a very small icon size still leaves a legible symbol.
    return menu_ ? std::max(menu_->iconSize().height(), 12) : 16;
}

void ZeriSymbolListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!menu_)
        return;
    // The list moves its selection with the pointer and the keys: the selected row is the highlighted one.
    const bool highlighted = option.state & QStyle::State_Selected;
    const RowLook look = rowLook(menu_->palette(), highlighted);
    painter->save();
    painter->fillRect(option.rect, look.background);
    painter->setRenderHint(QPainter::Antialiasing);
    QRect content = option.rect.adjusted(horizontalPadding, 0, -horizontalPadding, 0);
    const QString symbol = symbolAt_ ? symbolAt_(index.row()) : QString();
    if (!symbol.isEmpty()) {
        const int side = symbolSide();
        const QRect box(content.left(), content.top() + (content.height() - side) / 2, side, side);
        SymbolCatalog::paint(*painter, box, symbol, look.ink);
        // The title starts symbolGap past the symbol's last pixel. With the row's left edge at 0
        // and a side of 16, the box spans 10…25 and the text starts at 34.
        content.setLeft(box.right() + 1 + symbolGap);
    }
    painter->setFont(menu_->font());
    painter->setPen(look.ink);
    painter->drawText(content, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, index.data(Qt::DisplayRole).toString());
    painter->restore();
}

QSize ZeriSymbolListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!menu_)
        return QStyledItemDelegate::sizeHint(option, index);
    const QFontMetrics metrics(menu_->font());
    const bool hasSymbol = symbolAt_ && !symbolAt_(index.row()).isEmpty();
    const int symbol = hasSymbol ? symbolSide() + symbolGap : 0;
    const int width = 2 * horizontalPadding + symbol + metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString());
    // The row is as tall as the taller of a text line and the symbol, plus 5 above and 5 below.
    const int height = std::max(metrics.height(), hasSymbol ? symbolSide() : 0) + 2 * verticalPadding;
    return { width, height };
}

} // namespace tavirel
