#pragma once

#include "Views/Kit/ZeriSwitch.h"

#include <QAbstractButton>

namespace tavirel {

enum class ZeriButtonStyle { glass, glassProminent, bordered, borderedProminent };

// Glass button styles where native glass is drawn, bordered ones otherwise; prominent picks the
// accent-filled variant of either.
ZeriButtonStyle zeriGlassButtonStyle(bool native, bool prominent);

// A push button with the glass button look (zeriGlassButton) or, when prominent, the prominent one
// (zeriGlassProminentButton). The look is chosen at every paint from the glass flag and the
// native-glass test. Its label is a symbol (optional) and a text.
class ZeriGlassButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit ZeriGlassButton(const QString& text = { }, const QString& symbol = { }, bool prominent = false,
                             QWidget* parent = nullptr);

    void setSymbol(const QString& symbol);
    QString symbol() const { return symbol_; }
    void setProminent(bool prominent);
    bool isProminent() const { return prominent_; }
    void setControlSize(ZeriControlSize size);
    ZeriControlSize controlSize() const { return size_; }
    // A destructive button draws its label in red (a prominent one fills with the red instead, its
    // label in the colour that reads on it).
    void setDestructive(bool destructive);
    bool isDestructive() const { return destructive_; }

    ZeriButtonStyle buttonStyle() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;

    QString symbol_;
    bool prominent_;
    bool destructive_ = false;
    ZeriControlSize size_ = ZeriControlSize::regular;
    bool hovering_ = false;
};

} // namespace tavirel
