#include "Views/Popover/SubPageFrame.h"

#include "Views/Kit/GlassSurfaceLook.h"
#include "Views/Kit/ZeriText.h"
#include "Views/Kit/ZeriTextStyle.h"
#include "Views/Popover/CappedScrollArea.h"
#include "Views/Popover/GlassCircleSymbol.h"
#include "Views/Popover/OpenInWindowButton.h"
#include "Views/Popover/PopoverDivider.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tavirel {

namespace {

// A one-line text cut with an ellipsis where the width runs out. A screen reader reads it whole, and
// hears of no change when only the cut moves.
class ElidedText final : public ZeriText {
public:
    ElidedText(const QString& text, const QFont& font, const ZeriColor& colour, QWidget* parent)
        : ZeriText(text, font, colour, parent), full_(text)
    {
        setAccessibleName(text);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setMaximumLines(1);
        setProperty("elidesText", true); // cut on purpose where the header runs out of room
    }
    QSize sizeHint() const override { return { fontMetrics().horizontalAdvance(full_) + 1, ZeriText::sizeHint().height() }; }
    QSize minimumSizeHint() const override { return { 0, ZeriText::sizeHint().height() }; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        ZeriText::resizeEvent(event);
        setText(fontMetrics().elidedText(full_, Qt::ElideRight, width()));
    }

private:
    QString full_;
};

} // namespace

SubPageFrame::SubPageFrame(const QString& title, const std::optional<QString>& subtitle, const QString& systemImage,
                           QWidget* content, std::function<void()> onBack, QWidget* accessory, QWidget* parent)
    : QWidget(parent)
    , accessory_(accessory)
    , content_(content)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(14);
    column->addStretch(1); // the frame centres what does not fill it

    header_ = new QWidget(this);
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    back_ = new GlassCircleSymbol(QStringLiteral("chevron.left"), 40, 15, ZeriColor::primary(), std::nullopt, true, header_);
    back_->setAccessibleName(QStringLiteral("Back"));
    connect(back_, &QAbstractButton::clicked, this, [onBack = std::move(onBack)] {
        if (onBack)
            onBack();
    });
    row->addWidget(back_, 0, Qt::AlignVCenter);
    symbol_ = new GlassCircleSymbol(systemImage, 44, 20, ZeriColor::accent(), ZeriHeaderGlass::tint, false, header_);
    row->addWidget(symbol_, 0, Qt::AlignVCenter);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(3);
    title_ = new ZeriText(title, zeriFont(ZeriTextStyle::headline), ZeriColor::primary(), header_);
    title_->setMaximumLines(1);
    title_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); // its ideal size, never squeezed
    titles->addWidget(title_, 0, Qt::AlignLeading);
    if (subtitle) {
        subtitle_ = new ElidedText(*subtitle, zeriFont(ZeriTextStyle::caption), ZeriColor::secondary(), header_);
        titles->addWidget(subtitle_);
    }
    row->addLayout(titles, 1);
    if (accessory)
        row->addWidget(accessory, 0, Qt::AlignVCenter);
    header_->installEventFilter(this);
    column->addWidget(header_);

    column->addWidget(new PopoverDivider(Qt::Horizontal, this));
    if (content)
        content->setSizePolicy(QSizePolicy::Expanding, content->sizePolicy().verticalPolicy());
    // The body takes what it is offered up to its cap; only what is left goes to the centring.
    column->addWidget(new CappedScrollArea(content ? content : new QWidget, bodyMaximumHeight, this), 1000);
    column->addStretch(1);
}

bool SubPageFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == header_ && event->type() == QEvent::Resize)
        fitAccessory();
    return QWidget::eventFilter(watched, event);
}

void SubPageFrame::fitAccessory()
{
    auto* button = qobject_cast<OpenInWindowButton*>(accessory_);
    if (!button)
        return;
    // The accessory gets what the texts leave at their full widths (back, symbol and four gaps of 12
    // take their share first).
    int texts = title_->sizeHint().width();
    if (subtitle_)
        texts = std::max(texts, subtitle_->sizeHint().width());
    const int available = header_->width() - back_->width() - symbol_->width() - 4 * 12 - texts;
    button->fitWidth(available);
}

} // namespace tavirel
