/*
 * Draws the share card from fixed constants and fixed colours. layout() derives every rectangle
 * from the constants alone. paint() fills the gradient, then draws the icon, the title, the three
 * panels and the footer. The panels take their texts from StatsViewModel::headlineTiles over the
 * record's totals, so they match the statistics view's headline tiles. The widget and the
 * off-screen share image both call the same static paint(), so both show one picture.
 */
#include "Views/Stats/UsageStatsShareCard.h"

#include "Platform/Appearance/SymbolCatalog.h"
#include "Views/Kit/ZeriTextStyle.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tavirel {

namespace {

QFont shareCardTitleFont()
{
    return zeriSystemFont(UsageStatsShareCard::titleSize, QFont::Bold);
}

QFont valueFont()
{
    return zeriSystemFont(UsageStatsShareCard::valueSize, QFont::Bold);
}

QFont shareCardLabelFont()
{
    return zeriSystemFont(UsageStatsShareCard::labelSize, QFont::DemiBold);
}

QFont footerFont()
{
    return zeriSystemFont(UsageStatsShareCard::footerSize, QFont::Medium);
}

// Rounded up to a whole point so the panel height, which stacks these heights, lands on whole
// points and the tallest glyphs still fit.
double lineHeight(const QFont& font)
{
    return std::ceil(QFontMetricsF(font).height());
}

// Long text is cut with an ellipsis at the rectangle's width and kept to one vertically centred
// line, so a large value never runs into the next panel.
void drawLine(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, const QColor& colour,
              Qt::Alignment alignment = Qt::AlignLeft)
{
    painter.setFont(font);
    painter.setPen(colour);
    const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, rect.width());
    painter.drawText(rect, int(alignment | Qt::AlignVCenter | Qt::TextSingleLine), shown);
}

} // namespace

const QString UsageStatsShareCard::title = QStringLiteral("My Tavirel stats");
const QString UsageStatsShareCard::footerNote = QStringLiteral("Created locally. No tracking.");
const QString UsageStatsShareCard::productDomain = QStringLiteral("tavirel.kestrune.com");

QString UsageStatsShareCard::footerSignature()
{
    return QStringLiteral("Tavirel \u00b7 ") + productDomain;
}

UsageStatsShareCard::Layout UsageStatsShareCard::layout()
{
    Layout out;
    const double width = cardSize.width() - 2 * padding;
    // The header is as tall as the taller of the icon and the title line, and the icon is centred
    // vertically within it.
    const double headerHeight = std::max(iconSide, lineHeight(shareCardTitleFont()));
    out.icon = QRectF(padding, padding + (headerHeight - iconSide) / 2, iconSide, iconSide);
    const double titleLeft = padding + iconSide + headerSpacing;
    out.title = QRectF(titleLeft, padding, padding + width - titleLeft, headerHeight);

    const double panelTop = padding + headerHeight + sectionSpacing;
    // The 1200-point card leaves 1088 points between the paddings, and two 18-point gaps leave
    // 1052. Each panel is therefore about 350.67 wide, with panels starting at x 56, about 424.67
    // and about 793.33.
    const double panelWidth = (width - 2 * metricSpacing) / 3;
    const double panelHeight
        = 2 * metricPadding + lineHeight(valueFont()) + metricInnerSpacing + lineHeight(shareCardLabelFont());
    for (size_t i = 0; i < out.panels.size(); ++i)
        out.panels[i] = QRectF(padding + double(i) * (panelWidth + metricSpacing), panelTop, panelWidth, panelHeight);

    const double footerHeight = lineHeight(footerFont());
    // The footer is pinned to the bottom padding, not placed after the panels, so the free space
    // falls between them.
    out.footer = QRectF(padding, cardSize.height() - padding - footerHeight, width, footerHeight);
    return out;
}

std::array<StatsTile, 3> UsageStatsShareCard::metrics(const UsageStats& stats)
{
    return StatsViewModel::headlineTiles(stats.totals());
}

void UsageStatsShareCard::paint(QPainter& painter, const UsageStats& stats)
{
    const QRectF whole(QPointF(0, 0), QSizeF(cardSize));
    const Layout at = layout();
    // Saved and restored so that the caller's pen, font and render hints are as they were once the
    // card is drawn.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    QLinearGradient gradient(whole.topLeft(), whole.bottomRight());
    gradient.setColorAt(0, gradientStart());
    gradient.setColorAt(1, gradientEnd());
    painter.fillRect(whole, gradient);

    SymbolCatalog::applicationIcon().paint(&painter, at.icon.toRect(), Qt::AlignCenter);
    drawLine(painter, at.title, title, shareCardTitleFont(), Qt::white);

    const auto values = metrics(stats);
    const QColor labelColour = QColor::fromRgbF(1, 1, 1, 0.7f);
    for (size_t i = 0; i < values.size(); ++i) {
        const QRectF panel = at.panels[i];
        QPainterPath shape;
        shape.addRoundedRect(panel, metricRadius, metricRadius);
        painter.fillPath(shape, panelFill());
        const QRectF inside = panel.adjusted(metricPadding, metricPadding, -metricPadding, -metricPadding);
        const double valueHeight = lineHeight(valueFont());
        drawLine(painter, QRectF(inside.left(), inside.top(), inside.width(), valueHeight), values[i].value,
                 valueFont(), Qt::white);
        drawLine(painter,
                 QRectF(inside.left(), inside.top() + valueHeight + metricInnerSpacing, inside.width(),
                        lineHeight(shareCardLabelFont())),
                 values[i].label, shareCardLabelFont(), labelColour);
    }

    drawLine(painter, at.footer, footerNote, footerFont(), Qt::white);
    // Both footer texts share one rectangle: the note sits on the left in full white, and the
    // signature on the right at 55 % white.
    drawLine(painter, at.footer, footerSignature(), footerFont(), QColor::fromRgbF(1, 1, 1, 0.55f), Qt::AlignRight);
    painter.restore();
}

UsageStatsShareCard::UsageStatsShareCard(const UsageStats& stats, QWidget* parent)
    : QWidget(parent), stats_(stats)
{
    // The widget is exactly the card's size, so paint() fills it with nothing cropped or left
    // over.
    setFixedSize(cardSize);
}

void UsageStatsShareCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, stats_);
}

} // namespace tavirel
