#pragma once

#include "Views/Stats/StatsViewModel.h"

#include <QChartView>

#include <vector>

class QBarSet;
class QCategoryAxis;
class QStackedBarSeries;
class QValueAxis;

namespace tavirel {

// The stacked day bars of the statistics view: one bar per day with its four features stacked in
// their colours, the day of the month under every second day, counts up the side. A screen reader
// reads it as one chart, named by a short summary of its days and described by each day as text.
class StatsDayChart final : public QChartView {
    Q_OBJECT

public:
    explicit StatsDayChart(QWidget* parent = nullptr);

    // Shows these points (four per day, oldest day first) with these marks under the days.
    void setPoints(const std::vector<StatsChartPoint>& points, const std::vector<StatsChartMark>& marks);
    // What a screen reader reads for what the chart shows.
    void setReading(const StatsChartReading& reading);

    QStackedBarSeries* series() const { return series_; }
    QCategoryAxis* dayAxis() const { return dayAxis_; }
    QValueAxis* countAxis() const { return countAxis_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyPalette();

    QStackedBarSeries* series_;
    std::vector<QBarSet*> sets_;
    QCategoryAxis* dayAxis_;
    QValueAxis* countAxis_;
};

} // namespace tavirel
