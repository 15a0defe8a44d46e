#pragma once

#include "Views/Kit/ZeriColor.h"

#include <QFont>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

namespace tavirel {

// A symbol followed by a text, the way every kit label pairs them. The symbol box is square and
// scales with the font; texts are plain text, never markup.
struct ZeriLabelMetrics {
    static double symbolSide(const QFont& font);
    static double spacing(const QFont& font);
};

// The size of a label drawn with `symbol` (may be empty) and `text` in `font`.
QSizeF zeriLabelSize(const QString& symbol, const QString& text, const QFont& font);
// Draws the label left-aligned in `rect`, vertically centred, eliding the text when it does not fit.
void paintZeriLabel(QPainter& painter, const QRectF& rect, const QString& symbol, const QString& text,
                    const QFont& font, const QColor& colour);

// A widget showing a symbol and a text. Without a colour of its own it draws in the palette's text
// colour, so a parent can restyle it through the palette.
class ZeriLabel : public QWidget {
    Q_OBJECT

public:
    explicit ZeriLabel(const QString& symbol, const QString& text, const QFont& font, QWidget* parent = nullptr);

    void setSymbol(const QString& symbol);
    void setText(const QString& text);
    void setLabelFont(const QFont& font);
    void setColor(const std::optional<ZeriColor>& colour);

    QString symbol() const { return symbol_; }
    QString text() const { return text_; }
    const std::optional<ZeriColor>& color() const { return colour_; }
    // The colour it draws in now.
    QColor resolvedColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    QString text_;
    QFont font_;
    std::optional<ZeriColor> colour_;
};

} // namespace tavirel
