/*
 * Implements the collapsible section: a private header button and a divider overlay are children
 * of the card and read its title, symbol, summary and chevron angle directly. Two animated values
 * drive the motion. A click on the header calls toggle(), which flips the flag, animates both
 * values and emits expandedWritten(); setExpanded() jumps both values without animating. On every
 * frame of the reveal value, onFrame() sets the content's visibility and opacity, asks for new
 * geometry and lays the children out again. sizeHint() scales the content's height by the reveal
 * value, so the card unfolds in its parent's layout.
 */
#include "Views/Kit/AccordionCard.h"

#include "Views/Kit/ZeriColor.h"
#include "Views/Kit/ZeriLabel.h"
#include "Views/Kit/ZeriTextStyle.h"
#include "Platform/Appearance/SymbolCatalog.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace tavirel {

// The header row as one plain button: title with symbol, a flexible gap, the summary and the
// chevron, 8 apart; the whole rectangle takes clicks, the gap included.
class AccordionCard::Header final : public QAbstractButton {
public:
    // The accessible name and description are taken once from the card's title and summary at
    // construction.
    explicit Header(AccordionCard* card) : QAbstractButton(card), card_(card)
    {
        setFocusPolicy(Qt::TabFocus);
        setAccessibleName(card->title_);
        setAccessibleDescription(card->summary_);
    }

    QFont titleFont() const { return zeriFont(ZeriTextStyle::headline); }
    QFont summaryFont() const { return zeriFont(ZeriTextStyle::caption); }
    QFont chevronFont() const { return zeriSystemFont(chevronPointSize, QFont::DemiBold); }
    // The chevron occupies a square whose side is the chevron font's line height rounded up, e.g.
    // 13.2 becomes 14.
    double chevronSide() const { return std::ceil(QFontMetricsF(chevronFont()).height()); }

    // Width is the title label plus two spacings, the summary's advance and the chevron side;
    // height is the tallest of the three; both are rounded up.
    QSize sizeHint() const override
    {
        const QSizeF title = zeriLabelSize(card_->systemImage_, card_->title_, titleFont());
        const QFontMetricsF summary(summaryFont());
        const double width = title.width() + headerSpacing + summary.horizontalAdvance(card_->summary_) + headerSpacing
                             + chevronSide();
        const double height = std::max({ title.height(), summary.height(), chevronSide() });
        return QSize(int(std::ceil(width)), int(std::ceil(height)));
    }

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor secondary = ZeriColor::secondary().resolve(this);
        const double side = chevronSide();
        // The chevron square sits at the right edge, centred vertically.
        const QRectF chevron(width() - side, (height() - side) / 2, side, side);
        p.save();
        // Translate, rotate, translate back: the chevron turns about its own centre, and restore()
        // keeps the rotation off the text drawn after it.
        p.translate(chevron.center());
        p.rotate(card_->chevron_.value());
        p.translate(-chevron.center());
        // Drawn by us rather than from the icon theme: the chevron must turn about its centre and
        // keep the text's weight and colour.
        SymbolCatalog::drawGlyph(p, chevron.adjusted(side * 0.2, side * 0.2, -side * 0.2, -side * 0.2),
                                 SymbolGlyph::chevronRight, secondary);
        p.restore();

        const QFont summaryFont = this->summaryFont();
        const QFontMetricsF summaryMetrics(summaryFont);
        const double summaryWidth = std::ceil(summaryMetrics.horizontalAdvance(card_->summary_));
        const double summaryRight = chevron.left() - headerSpacing;
        const QSizeF titleSize = zeriLabelSize(card_->systemImage_, card_->title_, titleFont());
        // The title gets what is left left of the summary, never more than its own width and never
        // negative. For example, with a width of 300 and a side of 14 the summary ends at 278, so
        // a 60-wide summary leaves the title up to 210.
        const double titleWidth = std::min(titleSize.width(), std::max(0.0, summaryRight - summaryWidth - headerSpacing));
        paintZeriLabel(p, QRectF(0, 0, titleWidth, height()), card_->systemImage_, card_->title_, titleFont(),
                       ZeriColor::primary().resolve(this));
        // The summary stays right-aligned against the chevron but never starts before the title's
        // end; if that leaves too little room, it is elided below.
        const double summaryLeft = std::max(titleWidth + headerSpacing, summaryRight - summaryWidth);
        p.setFont(summaryFont);
        p.setPen(secondary);
        const QRectF summaryRect(summaryLeft, 0, std::max(0.0, summaryRight - summaryLeft), height());
        p.drawText(summaryRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                   summaryMetrics.elidedText(card_->summary_, Qt::ElideRight, summaryRect.width() + 0.5));
    }

private:
    AccordionCard* card_;
};

// The two divider lines over the block's top and bottom edges.
class AccordionCard::Dividers final : public QWidget {
public:
    explicit Dividers(QWidget* parent) : QWidget(parent)
    {
        // Clicks pass through to the header, even though the dividers are raised above it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QColor line = ZeriColor::separator().resolve(this);
        p.fillRect(QRect(0, 0, width(), 1), line);
        p.fillRect(QRect(0, height() - 1, width(), 1), line);
    }
};

AccordionCard::AccordionCard(const QString& title, const QString& systemImage, const QString& summary, bool isExpanded,
                             QWidget* content, QWidget* parent)
    : QWidget(parent)
    , title_(title)
    , systemImage_(systemImage)
    , summary_(summary)
    , expanded_(isExpanded)
    , content_(content)
    , header_(nullptr)
    , dividers_(nullptr)
    , chevron_(chevronAngle(isExpanded), zeriUpdateOnFrame(this))
    , reveal_(isExpanded ? 1.0 : 0.0, [weak = QPointer<AccordionCard>(this)] {
        if (weak)
            weak->onFrame();
    })
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    header_ = new Header(this);
    connect(header_, &QAbstractButton::clicked, this, &AccordionCard::toggle);
    if (content_) {
        content_->setParent(this);
        content_->setGraphicsEffect(new QGraphicsOpacityEffect(content_));
        content_->setVisible(expanded_);
        // The filter catches the content's LayoutRequest, so the card resizes with it.
        content_->installEventFilter(this);
    }
    dividers_ = new Dividers(this);
    dividers_->raise();
    // Applies the initial state (visibility, opacity, geometry) before the first frame.
    onFrame();
}

QAbstractButton* AccordionCard::headerButton() const
{
    return header_;
}

void AccordionCard::setExpanded(bool expanded)
{
    // An unchanged value leaves any running animation alone.
    if (expanded == expanded_)
        return;
    // Changed elsewhere: shown in the new state at once.
    expanded_ = expanded;
    chevron_.jumpTo(chevronAngle(expanded_));
    reveal_.jumpTo(expanded_ ? 1.0 : 0.0);
}

void AccordionCard::toggle()
{
    const bool next = !expanded_;
    // The flag flips at once while the values animate toward it.
    expanded_ = next;
    chevron_.animateTo(chevronAngle(next), toggleTransition);
    reveal_.animateTo(next ? 1.0 : 0.0, toggleTransition);
    emit expandedWritten(next);
}

void AccordionCard::onFrame()
{
    if (content_) {
        const double reveal = reveal_.value();
        // Visible while expanded and while the removal is still fading out.
        content_->setVisible(expanded_ || reveal > 0.0);
        if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(content_->graphicsEffect())) {
            effect->setOpacity(reveal);
            // Once the content is fully shown, the effect is disabled and the content paints
            // directly.
            effect->setEnabled(reveal < 1.0);
        }
    }
    // sizeHint() depends on the reveal value, so the parent layout is asked again on each frame.
    updateGeometry();
    layoutChildren();
    update();
    if (header_)
        header_->update();
}

int AccordionCard::headerHeight() const
{
    return header_ ? header_->sizeHint().height() : 0;
}

int AccordionCard::contentHeight(int width) const
{
    if (!content_)
        return 0;
    int h = content_->hasHeightForWidth() ? content_->heightForWidth(width) : content_->sizeHint().height();
    // Like a layout: the preferred height, within the widget's own minimum and maximum.
    h = std::max(h, content_->minimumSizeHint().height());
    return std::clamp(h, content_->minimumHeight(), content_->maximumHeight());
}

QSize AccordionCard::sizeHint() const
{
    const int contentWidth = content_ ? content_->sizeHint().width() : 0;
    const int width = std::max(header_->sizeHint().width(), contentWidth) + 2 * horizontalPadding;
    // Once laid out, the current width is used, so height-for-width content is measured at the
    // width it will actually get.
    const int inner = std::max(0, (this->width() > 0 ? this->width() : width) - 2 * horizontalPadding);
    // For example, a 100-high content at reveal 0.5 adds (12 + 100) × 0.5 = 56 to the 30 of
    // padding and the header height.
    const double unfolded = content_ ? (contentTopPadding + contentHeight(inner)) * reveal_.value() : 0.0;
    return QSize(width, 2 * verticalPadding + headerHeight() + int(std::lround(unfolded)));
}

QSize AccordionCard::minimumSizeHint() const
{
    // Only the padding is required horizontally; the height follows the animated sizeHint().
    return QSize(2 * horizontalPadding, sizeHint().height());
}

bool AccordionCard::eventFilter(QObject* watched, QEvent* event)
{
    // The content's own size changed: the block grows or shrinks with it.
    if (watched == content_ && event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        layoutChildren();
    }
    // The event is passed on unconsumed.
    return QWidget::eventFilter(watched, event);
}

void AccordionCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void AccordionCard::layoutChildren()
{
    const int inner = std::max(0, width() - 2 * horizontalPadding);
    const int headerH = headerHeight();
    header_->setGeometry(horizontalPadding, verticalPadding, inner, headerH);
    if (content_)
        content_->setGeometry(horizontalPadding, verticalPadding + headerH + contentTopPadding, inner, contentHeight(inner));
    // The dividers cover the whole card and are raised again after each layout so they stay above
    // the header and the content.
    dividers_->setGeometry(rect());
    dividers_->raise();
}

} // namespace tavirel
