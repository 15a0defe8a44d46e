#pragma once

#include "Views/Kit/ZeriColor.h"

#include <QAbstractButton>

#include <optional>

namespace tavirel {

// A symbol on the kit's glass circle: the sub-page header's back button and its page symbol. As a
// button it brightens under the pointer and while pressed; as a plain symbol it takes no input and is
// passed over by assistive technology.
class GlassCircleSymbol final : public QAbstractButton {
    Q_OBJECT

public:
    GlassCircleSymbol(const QString& symbol, int diameter, double symbolSize, const ZeriColor& colour,
                      const std::optional<ZeriColor>& tint, bool interactive, QWidget* parent = nullptr);

    QString symbol() const { return symbol_; }
    bool isInteractive() const { return interactive_; }
    QSize sizeHint() const override { return { diameter_, diameter_ }; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QString symbol_;
    int diameter_;
    double symbolSize_;
    ZeriColor colour_;
    std::optional<ZeriColor> tint_;
    bool interactive_;
};

} // namespace tavirel
