#pragma once

#include <QWidget>

namespace tavirel {

// A hairline in the separator colour between rows (horizontal) or between footer items (vertical,
// as tall as it is given).
class PopoverDivider final : public QWidget {
    Q_OBJECT

public:
    explicit PopoverDivider(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);

    Qt::Orientation orientation() const { return orientation_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::Orientation orientation_;
};

} // namespace tavirel
