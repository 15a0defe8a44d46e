#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

namespace tavirel {

// One line of text drawn by the mock-up itself: centred vertically, placed by its alignment, cut with
// an ellipsis when too wide. Its text and look are fixed when it is made, and it never takes the
// mouse, so it can lie over a control.
class StaticTextView final : public QWidget {
    Q_OBJECT

public:
    StaticTextView(const QString& title, const QFont& font, const QColor& color, Qt::Alignment alignment,
                   const QRect& frame, QWidget* parent = nullptr);

    const QString& title() const { return title_; }
    const QColor& color() const { return color_; }
    Qt::Alignment alignment() const { return alignment_; }
    // The text as it fits the width (with the ellipsis when cut).
    QString shownText() const;
    // Where the line is drawn: full width, its height centred in the bounds.
    QRectF textRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QString title_;
    const QColor color_;
    const Qt::Alignment alignment_;
};

} // namespace tavirel
