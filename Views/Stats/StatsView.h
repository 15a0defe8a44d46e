#pragma once

#include "Core/Clock.h"
#include "Core/UsageStats.h"

#include <QWidget>

#include <array>
#include <vector>

namespace tavirel {

class StatsDayChart;
class UsageStatsStore;
class ZeriCard;
class ZeriText;

// The read-only picture of the usage statistics: an optional header, three headline tiles, the
// stacked bars of the last 14 days and the all-time breakdown with its footnote. As the statistics
// window's content it shows the header and a 20-point margin; as a page of the popover neither.
// Every decision comes from StatsViewModel; the 14 days end with the day `calendar` says is today
// at each rebuild. The view never writes to the store.
class StatsView final : public QWidget {
    Q_OBJECT

public:
    // Shows the store's published record and rebuilds at each publication (not from the live record,
    // which changes on every gesture step). `store` and `calendar` must outlive the view.
    StatsView(const UsageStatsStore& store, const Clock& calendar, bool showsHeader = true, QWidget* parent = nullptr);
    // Shows the record given to setStats (previews, the UI lab).
    explicit StatsView(const Clock& calendar, bool showsHeader = true, QWidget* parent = nullptr);

    // Rebuilds every text, bar and row from the record.
    void setStats(const UsageStats& stats);
    const UsageStats& stats() const { return stats_; }

    bool showsHeader() const { return header_ != nullptr; }
    QWidget* header() const { return header_; }

    struct Tile {
        QWidget* surface = nullptr;
        ZeriText* value = nullptr;
        ZeriText* label = nullptr;
    };
    struct Row {
        ZeriText* title = nullptr;
        ZeriText* detail = nullptr;
        ZeriText* equivalent = nullptr;
    };
    const std::array<Tile, 3>& tiles() const { return tiles_; }
    ZeriCard* chartCard() const { return chartCard_; }
    ZeriText* emptyStateText() const { return emptyState_; }
    StatsDayChart* chart() const { return chart_; }
    ZeriCard* breakdownCard() const { return breakdownCard_; }
    const std::vector<Row>& rows() const { return rows_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A count too long for its third of the row (a record near the 64-bit limit) is drawn smaller
    // until it shows whole, instead of being cut.
    static void fitTileValue(ZeriText* value);
    QWidget* makeHeader();
    QWidget* makeTiles();
    ZeriCard* makeChartCard();
    ZeriCard* makeBreakdownCard();

    const Clock& calendar_;
    UsageStats stats_;
    QWidget* header_ = nullptr;
    std::array<Tile, 3> tiles_ {};
    ZeriCard* chartCard_ = nullptr;
    ZeriText* emptyState_ = nullptr;
    StatsDayChart* chart_ = nullptr;
    ZeriCard* breakdownCard_ = nullptr;
    std::vector<Row> rows_;
};

} // namespace tavirel
