#include "Views/Popover/RevealContainer.h"

#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace tavirel {

RevealContainer::RevealContainer(QWidget* content, QWidget* parent)
    : QWidget(parent)
    , content_(content)
    , opacity_(new QGraphicsOpacityEffect(this))
    , progress_(0.0, [weak = QPointer<RevealContainer>(this)] {
        if (weak)
            weak->apply();
    })
{
    content->setParent(this);
    content->setGraphicsEffect(opacity_);
    content->installEventFilter(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    hide();
    apply();
}

void RevealContainer::setRevealed(bool revealed, const std::optional<ZeriTransition>& animation)
{
    if (revealed == revealed_ && progress_.target() == (revealed ? 1.0 : 0.0))
        return;
    revealed_ = revealed;
    if (animation)
        progress_.animateTo(revealed ? 1.0 : 0.0, *animation);
    else
        progress_.jumpTo(revealed ? 1.0 : 0.0);
    apply();
}

int RevealContainer::contentHeight() const
{
    // What a layout would give the row: its size hint within its own limits.
    const int wanted = std::max(content_->sizeHint().height(), content_->minimumSizeHint().height());
    return std::clamp(wanted, content_->minimumHeight(), content_->maximumHeight());
}

QSize RevealContainer::sizeHint() const
{
    const double p = std::clamp(progress_.value(), 0.0, 1.0);
    return { content_->sizeHint().width(), int(std::lround(contentHeight() * p)) };
}

QSize RevealContainer::minimumSizeHint() const
{
    return { 0, sizeHint().height() };
}

void RevealContainer::apply()
{
    const double p = std::clamp(progress_.value(), 0.0, 1.0);
    opacity_->setOpacity(p);
    opacity_->setEnabled(p < 1.0);
    setVisible(p > 0.0);
    setFixedHeight(sizeHint().height());
    placeContent();
}

void RevealContainer::placeContent()
{
    // The row hangs from above: its lower part shows first, so it seems to slide in from the top.
    const int full = contentHeight();
    content_->setGeometry(0, height() - full, width(), full);
}

bool RevealContainer::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest)
        apply();
    return QWidget::event(event);
}

bool RevealContainer::eventFilter(QObject* watched, QEvent* event)
{
    // The row's own layout changed; its size hint already says the new height.
    if (watched == content_ && event->type() == QEvent::LayoutRequest)
        apply();
    return QWidget::eventFilter(watched, event);
}

void RevealContainer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeContent();
}

} // namespace tavirel
