#pragma once

#include <QAbstractButton>
#include <QColor>

namespace tavirel {

// The mock-up's borderless button: an optional symbol before an optional title, both in the content
// tint, centred as one group (or placed by the alignment). With neither it draws nothing and serves
// as a clickable area under hit-less icons and labels. A click emits clicked().
class MockupButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit MockupButton(const QRect& frame, QWidget* parent = nullptr);

    void setSymbol(const QString& symbol, const QString& description = { });
    const QString& symbol() const { return symbol_; }
    void setContentTint(const QColor& tint);
    const QColor& contentTint() const { return tint_; }
    void setTextAlignment(Qt::Alignment alignment);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    QColor tint_;
    Qt::Alignment alignment_ = Qt::AlignHCenter;
};

} // namespace tavirel
