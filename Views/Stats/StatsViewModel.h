#pragma once

#include "Core/Clock.h"
#include "Core/UsageDay.h"
#include "Core/UsageStats.h"
#include "Views/Kit/ZeriColor.h"

#include <QPalette>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace tavirel {

// One headline number: the formatted value, what it counts and its symbol.
struct StatsTile {
    QString value;
    QString label;
    QString systemImage;
    bool operator==(const StatsTile&) const = default;
};

// One bar segment of the day chart.
struct StatsChartPoint {
    double date = 0; // the first instant of one local day, Unix seconds
    QString feature; // "Volume", "Brightness", "Play/Pause" or "Actions"
    int64_t count = 0;

    // The feature, "-" and the day's seconds since 1 January 2001 UTC as a decimal with a fraction:
    // unique per day and feature.
    QString id() const;
    bool operator==(const StatsChartPoint&) const = default;
};

// A stacked series of the chart: its feature name and colour.
struct StatsChartFeature {
    QString name;
    ZeriColor colour;

    // The bars' colour on `palette`: on a light one deepened, its hue kept, until it stands 4.5:1 from
    // white, so that a light desktop accent still stands 3:1 from a light glass card.
    QColor barColor(const QPalette& palette) const;
};

// A labelled mark on the day axis: the position of the day in the chart (0 = oldest) and its label.
struct StatsChartMark {
    int index = 0;
    QString label;
    bool operator==(const StatsChartMark&) const = default;
};

// The value axis: from 0 to `maximum`, a tick every `step`.
struct StatsChartScale {
    int64_t maximum = 1;
    int64_t step = 1;
    bool operator==(const StatsChartScale&) const = default;
};

// The day chart as a screen reader reads it: a short summary as its name, its days as text.
struct StatsChartReading {
    QString name;        // "Last 14 days: 23 uses, most on 16 December (9)."
    QString description; // "3 December: none. 4 December: 2 Volume, 1 Play/Pause. …"
    bool operator==(const StatsChartReading&) const = default;
};

// One line of the "All time" card.
struct StatsBreakdownRow {
    QString systemImage;
    QString title;
    QString detail;
    std::optional<QString> equivalent; // "≈ N presses saved", or none
    bool operator==(const StatsBreakdownRow&) const = default;
};

// Every decision of the statistics view as plain functions of the record and the time, so they are
// tested without drawing. Counts are written as the English texts around them write numbers, with
// group separators (groupedInteger), whatever the system's locale.
class StatsViewModel {
public:
    StatsViewModel() = delete;

    static constexpr int chartDayCount = 14;
    static constexpr int chartMarkStride = 2;
    static constexpr double chartHeight = 160;
    static constexpr double stackSpacing = 14;
    static constexpr double windowPadding = 20;
    static constexpr double tileSpacing = 10;

    static const QString headerSymbol;
    static const QString headerTitle;
    static const QString headerSubtitle;
    static const QString chartTitle;
    static const QString chartSymbol;
    static const QString emptyText;
    static const QString breakdownTitle;
    static const QString breakdownSymbol;
    static const QString footnote;

    // Secondary text colour and the fainter one under it (equivalents, the footnote).
    static ZeriColor secondaryText();
    static ZeriColor tertiaryText();

    // Key presses saved ("~" first), zeri adjustments, play / pause.
    static std::array<StatsTile, 3> headlineTiles(const UsageDay& totals);

    // The empty-state text shows only while the record holds no activity at all, however old.
    static std::optional<QString> emptyState(const UsageDay& totals);

    static const std::array<StatsChartFeature, 4>& chartFeatures();
    // Four points per day for the 14 local days ending with the day of `now`, oldest day first.
    static std::vector<StatsChartPoint> chartPoints(const UsageStats& stats, double now, const Clock& calendar);
    // The day of the month under every second day, starting with the oldest.
    static std::vector<StatsChartMark> chartMarks(const std::vector<StatsChartPoint>& points, const Clock& calendar);
    // A whole-number scale that holds the tallest day's stack.
    static StatsChartScale chartScale(const std::vector<StatsChartPoint>& points);
    // What the chart shows, in words: the uses of the days together and the busiest day (the first
    // of equals), then each day, oldest first, with its features' counts.
    static StatsChartReading chartReading(const std::vector<StatsChartPoint>& points, const Clock& calendar);

    // Volume, Brightness, Play / Pause, Custom actions, Secondary control.
    static std::vector<StatsBreakdownRow> breakdownRows(const UsageDay& totals);

    // A percent sum with its fraction dropped (toward zero), formatted: 9.99 gives "9".
    static QString wholePercent(double percent);
};

} // namespace tavirel
