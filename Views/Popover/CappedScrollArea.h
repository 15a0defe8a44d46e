#pragma once

#include <QScrollArea>

namespace tavirel {

// A vertical scroll area that takes the height it is offered up to `maximumHeight`, scrolling its
// content beyond it. It draws
// no frame or background of its own, and its content takes the full width.
class CappedScrollArea final : public QScrollArea {
    Q_OBJECT

public:
    CappedScrollArea(QWidget* content, int maximumHeight, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace tavirel
