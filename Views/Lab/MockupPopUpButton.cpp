/*
 * Wraps a combo box that keeps each item's symbol name in a custom data role, paints only the
 * chosen item's symbol and title in its content tint, and relays the combo box's activated signal
 * as action.
 */
#include "Views/Lab/MockupPopUpButton.h"

#include "Platform/Appearance/SymbolCatalog.h"
#include "Views/Kit/ZeriTextStyle.h"
#include "Views/Lab/MockupColors.h"

#include <QFontMetricsF>
#include <QPainter>

namespace tavirel {

namespace {
// One above UserRole, so the symbol name is kept apart from data stored at UserRole itself.
constexpr int symbolRole = Qt::UserRole + 1;
}

MockupPopUpButton::MockupPopUpButton(QWidget* parent) : QComboBox(parent), tint_(MockupColors::label())
{
    setFrame(false);
    setFocusPolicy(Qt::NoFocus);
    setFont(zeriSystemFont(13));
    // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so setItems and
    // selectItem send no action.
    connect(this, &QComboBox::activated, this, &MockupPopUpButton::action);
}

void MockupPopUpButton::setItems(const QStringList& titles)
{
    clear();
    addItems(titles);
}

void MockupPopUpButton::setItemSymbol(int index, const QString& symbol)
{
    setItemData(index, symbol, symbolRole);
    // The icon shown in the list is tinted with the label colour, not the content tint.
    setItemIcon(index, SymbolCatalog::icon(symbol, MockupColors::label()));
    update();
}

QString MockupPopUpButton::itemSymbol(int index) const
{
    return itemData(index, symbolRole).toString();
}

void MockupPopUpButton::setContentTint(const QColor& tint)
{
    tint_ = tint;
    update();
}

bool MockupPopUpButton::selectItem(const QString& title)
{
    // A missing title gives -1, and setCurrentIndex(-1) leaves no item chosen.
    const int index = findText(title, Qt::MatchExactly);
    setCurrentIndex(index);
    return index >= 0;
}

void MockupPopUpButton::paintEvent(QPaintEvent*)
{
    // A fully clear tint or no chosen item paints nothing at all, not even a background.
    if (tint_.alpha() == 0 || currentIndex() < 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetricsF metrics(font());
    const QString symbol = itemSymbol(currentIndex());
    double x = 0;
    if (!symbol.isEmpty()) {
        // The symbol is a square one line high and the title starts 4 points after it; a 16-high
        // line puts the text at x = 20.
        const double side = metrics.height();
        SymbolCatalog::paint(painter, QRectF(0, (height() - side) / 2, side, side), symbol, tint_);
        x = side + 4;
    }
    painter.setPen(tint_);
    painter.setFont(font());
    const QRectF area(x, 0, width() - x, height());
    painter.drawText(area, int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine),
                     metrics.elidedText(currentText(), Qt::ElideRight, area.width()));
}

} // namespace tavirel
