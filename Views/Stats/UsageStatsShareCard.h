#pragma once

#include "Core/UsageStats.h"
#include "Views/Stats/StatsViewModel.h"

#include <QColor>
#include <QRectF>
#include <QSize>
#include <QWidget>

#include <array>

class QPainter;

namespace tavirel {

// The shareable card of the whole record: a fixed 1200 × 630 picture on a dark blue gradient with
// the program's icon and title, three metric panels (key presses saved, zeri adjustments,
// play / pause) and a footer. Its colours are fixed: it follows neither the glass preference nor the
// desktop's light or dark look. The widget shows it (UI lab); the share image paints it directly.
class UsageStatsShareCard final : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize cardSize { 1200, 630 };
    static constexpr double padding = 56;
    static constexpr double sectionSpacing = 34;
    static constexpr double headerSpacing = 14;
    static constexpr double iconSide = 52;
    static constexpr double titleSize = 35;
    static constexpr double metricSpacing = 18;
    static constexpr double metricPadding = 28;
    static constexpr double metricInnerSpacing = 10;
    static constexpr double metricRadius = 22;
    static constexpr double valueSize = 52;
    static constexpr double labelSize = 20;
    static constexpr double footerSize = 18;

    static const QString title;
    static const QString footerNote;
    static const QString productDomain;
    // "Tavirel · " and the product's domain.
    static QString footerSignature();

    static QColor gradientStart() { return QColor::fromRgbF(0.035f, 0.055f, 0.1f); }
    static QColor gradientEnd() { return QColor::fromRgbF(0.03f, 0.16f, 0.29f); }
    static QColor panelFill() { return QColor::fromRgbF(1, 1, 1, 0.09f); }

    // Where each part goes on the card.
    struct Layout {
        QRectF icon;
        QRectF title;
        std::array<QRectF, 3> panels;
        QRectF footer;
    };
    static Layout layout();

    // The three panels' value and label texts, numbers in the English form of the texts around them.
    static std::array<StatsTile, 3> metrics(const UsageStats& stats);

    // Paints the card into (0, 0, 1200, 630) of `painter`'s device.
    static void paint(QPainter& painter, const UsageStats& stats);

    explicit UsageStatsShareCard(const UsageStats& stats, QWidget* parent = nullptr);
    const UsageStats& stats() const { return stats_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    UsageStats stats_;
};

} // namespace tavirel
