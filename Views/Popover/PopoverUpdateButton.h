#pragma once

#include "Views/Kit/ZeriHoverButton.h"
#include "Views/Popover/PopoverFooterModel.h"

namespace tavirel {

// The footer's update item: the update service's caption and symbol on one line, shrinking down to
// 78 % of its size before it is cut, a thin progress bar along its bottom edge while there is a
// progress, the service's help or the caption as tooltip, and the progress as its accessibility
// value ("42 percent").
class PopoverUpdateButton final : public ZeriHoverButton {
    Q_OBJECT

public:
    explicit PopoverUpdateButton(QWidget* parent = nullptr);

    void setLook(const PopoverUpdateItemLook& look);
    const PopoverUpdateItemLook& look() const { return look_; }

    // The share of its natural size the caption is drawn at in a frame `width` wide.
    static double captionScale(double naturalWidth, double width);

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void paintLabel(QPainter& painter, const QRectF& rect, const QColor& foreground) override;

private:
    PopoverUpdateItemLook look_;
};

} // namespace tavirel
