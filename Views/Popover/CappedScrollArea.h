#pragma once

#include <QScrollArea>

namespace tavirel {

// A vertical scroll area that takes the height it is offered up to `maximumHeight`, scrolling its
// content beyond it; on a short screen it gives way down to `minimumBodyHeight`. It draws no frame or
// background of its own, and its content takes the full width.
class CappedScrollArea final : public QScrollArea {
    Q_OBJECT

public:
    // A few rows of the content: less would show too little of it to read or to steer through.
    static constexpr int minimumBodyHeight = 120;

    // The content's last `sparePadding` points are empty padding: an overflow no larger shows no
    // scroll bar (a bar to reveal a few points of nothing would only take width from the cards).
    CappedScrollArea(QWidget* content, int maximumHeight, QWidget* parent = nullptr, int sparePadding = 0);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void choosePolicy();

    int sparePadding_;
};

} // namespace tavirel
