#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace tavirel {

// The mock-up's image view: one named symbol, tinted, at a symbol size, centred in its bounds.
class SymbolImageView : public QWidget {
    Q_OBJECT

public:
    explicit SymbolImageView(const QRect& frame, QWidget* parent = nullptr);

    // The symbol's accessibility description is `description` (its name when empty).
    void setSymbol(const QString& symbol, double pointSize, const QColor& tint, const QString& description = { });
    const QString& symbol() const { return symbol_; }
    double pointSize() const { return pointSize_; }
    const QColor& tint() const { return tint_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    double pointSize_ = 13;
    QColor tint_;
};

} // namespace tavirel
