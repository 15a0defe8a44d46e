#include "Views/Stats/StatsDayChart.h"

#include "Views/Kit/ZeriTextStyle.h"

#include <QAccessibleWidget>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QEvent>
#include <QGraphicsLayout>
#include <QLegend>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <map>

namespace tavirel {

namespace {

// One picture with its words: no children (the drawing surface and the empty scroll bars say nothing),
// no focus of its own.
class DayChartAccessible final : public QAccessibleWidget {
public:
    explicit DayChartAccessible(QWidget* chart) : QAccessibleWidget(chart, QAccessible::Chart) { }

    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.focusable = false;
        s.readOnly = true;
        return s;
    }
};

QAccessibleInterface* dayChartAccessibleFactory(const QString& className, QObject* object)
{
    return className == QLatin1String("tavirel::StatsDayChart") ? new DayChartAccessible(static_cast<QWidget*>(object))
                                                                 : nullptr;
}

} // namespace

StatsDayChart::StatsDayChart(QWidget* parent)
    : QChartView(new QChart, parent)
    , series_(new QStackedBarSeries)
    , dayAxis_(new QCategoryAxis)
    , countAxis_(new QValueAxis)
{
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(dayChartAccessibleFactory);
        return true;
    }();
    (void)accessibleInstalled;
    // A picture with no keys of its own: it shows no focus, so it takes no Tab stop.
    setFocusPolicy(Qt::NoFocus);
    QChart* c = chart();
    c->setBackgroundVisible(false);
    c->setPlotAreaBackgroundVisible(false);
    c->setMargins(QMargins(0, 0, 0, 0));
    c->layout()->setContentsMargins(0, 0, 0, 0);
    c->setAnimationOptions(QChart::NoAnimation);
    c->legend()->setFont(zeriFont(ZeriTextStyle::caption));

    for (const StatsChartFeature& feature : StatsViewModel::chartFeatures()) {
        auto* set = new QBarSet(feature.name);
        set->setPen(Qt::NoPen);
        sets_.push_back(set);
        series_->append(set);
    }
    c->addSeries(series_);

    // The marks sit on the days they label: each draws its grid line and its label there.
    dayAxis_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    dayAxis_->setLabelsFont(zeriFont(ZeriTextStyle::caption));
    dayAxis_->setLineVisible(false);
    c->addAxis(dayAxis_, Qt::AlignBottom);
    series_->attachAxis(dayAxis_);

    // Whole counts, grouped as the tiles and rows write them ("30,000"): the chart formats them as printf
    // does in the "C" locale, never in the system's. "%d" would cut a count past the 32-bit range to its
    // low bits.
    countAxis_->setLabelFormat(QStringLiteral("%'.0f"));
    countAxis_->setLabelsFont(zeriFont(ZeriTextStyle::caption));
    countAxis_->setTickType(QValueAxis::TicksDynamic);
    countAxis_->setTickAnchor(0);
    countAxis_->setLineVisible(false);
    c->addAxis(countAxis_, Qt::AlignLeft);
    series_->attachAxis(countAxis_);

    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame);
    setBackgroundBrush(Qt::NoBrush);
    // The card shows through.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFixedHeight(int(StatsViewModel::chartHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    applyPalette();
}

void StatsDayChart::setPoints(const std::vector<StatsChartPoint>& points, const std::vector<StatsChartMark>& marks)
{
    const auto& features = StatsViewModel::chartFeatures();
    std::vector<QList<qreal>> values(features.size());
    std::map<double, int> dayIndex;
    for (const StatsChartPoint& point : points) {
        const int day = dayIndex.emplace(point.date, int(dayIndex.size())).first->second;
        for (size_t f = 0; f < features.size(); ++f) {
            if (features[f].name != point.feature)
                continue;
            values[f].resize(day + 1, 0.0);
            values[f][day] = qreal(point.count);
        }
    }
    const int dayCount = int(dayIndex.size());
    for (size_t f = 0; f < sets_.size(); ++f) {
        values[f].resize(dayCount, 0.0);
        sets_[f]->remove(0, sets_[f]->count());
        sets_[f]->append(values[f]);
    }

    for (const QString& label : dayAxis_->categoriesLabels())
        dayAxis_->remove(label);
    for (const StatsChartMark& mark : marks)
        dayAxis_->append(mark.label, mark.index);
    dayAxis_->setRange(-0.5, dayCount - 0.5);

    const StatsChartScale scale = StatsViewModel::chartScale(points);
    countAxis_->setRange(0, qreal(scale.maximum));
    countAxis_->setTickInterval(qreal(scale.step));
}

void StatsDayChart::setReading(const StatsChartReading& reading)
{
    // Each tells a screen reader of a change, and only of one.
    setAccessibleName(reading.name);
    setAccessibleDescription(reading.description);
}

void StatsDayChart::changeEvent(QEvent* event)
{
    QChartView::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyPalette();
}

void StatsDayChart::applyPalette()
{
    const QPalette& p = palette();
    const auto& features = StatsViewModel::chartFeatures();
    for (size_t f = 0; f < sets_.size(); ++f)
        sets_[f]->setBrush(features[f].barColor(p));
    const QColor secondary = StatsViewModel::secondaryText().resolve(p);
    const QColor grid = ZeriColor::separator().resolve(p);
    for (QAbstractAxis* axis : { static_cast<QAbstractAxis*>(dayAxis_), static_cast<QAbstractAxis*>(countAxis_) }) {
        axis->setLabelsColor(secondary);
        axis->setGridLineColor(grid);
    }
    chart()->legend()->setLabelColor(ZeriColor::primary().resolve(p));
}

} // namespace tavirel
