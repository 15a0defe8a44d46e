/*
 * Computes everything the statistics view shows, as plain values and strings with no widgets. It
 * builds tile and row texts from a day's totals, a flat chart point list from the record, and axis
 * marks, a tick scale and a screen-reader summary from that list. chartPoints emits four points
 * per day in chartFeatures order. The other chart functions find day boundaries by a change of
 * date, so they expect points grouped by day. Sums use saturating addition and checked
 * multiplication, so extreme counts stop at the 64-bit limit instead of wrapping.
 */
#include "Views/Stats/StatsViewModel.h"

#include "Core/LocalCalendar.h"
#include "Core/SaturatingMath.h"
#include "Core/UsageEstimator.h"
#include "Platform/Locale/GroupedInteger.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>

namespace tavirel {

namespace {

// 1 January 2001, 00:00 UTC, in Unix seconds: the epoch of the chart points' ids.
constexpr double idEpoch = 978307200;

QString presses(int64_t count)
{
    // Builds the equivalent line for a row, for example "≈ 1,234 presses saved" with the count
    // grouped.
    return QStringLiteral("\u2248 ") + groupedInteger(count) + QStringLiteral(" presses saved");
}

QString sessionsDetail(int64_t sessions, double percent)
{
    // Builds a row's detail, for example "12 adjustments · 40% moved", with the percent truncated
    // by wholePercent.
    return groupedInteger(sessions) + QStringLiteral(" adjustments \u00b7 ")
        + StatsViewModel::wholePercent(percent) + QStringLiteral("% moved");
}

// A local day as a sentence names it: "16 December". The month's name is English, as every text is.
QString dayName(double instant, const Clock& calendar)
{
    static const std::array<const char*, 12> months { "January", "February", "March", "April", "May", "June", "July",
                                                      "August", "September", "October", "November", "December" };
    const auto day = LocalCalendar::dayNumber(instant, calendar);
    if (!day)
        return QStringLiteral("an unknown day");
    const LocalDate date = LocalCalendar::date(*day);
    // The month is clamped to 1..12, so at() cannot throw for an out-of-range month. Day 16 of
    // month 12 gives "16 December".
    return QStringLiteral("%1 %2").arg(date.day).arg(QLatin1String(months.at(size_t(std::clamp(date.month, 1, 12) - 1))));
}

QString uses(int64_t count)
{
    // Only exactly one takes the singular: 0 gives "0 uses", 1 gives "1 use".
    return groupedInteger(count) + (count == 1 ? QStringLiteral(" use") : QStringLiteral(" uses"));
}

} // namespace

const QString StatsViewModel::headerSymbol = QStringLiteral("chart.bar.fill");
const QString StatsViewModel::headerTitle = QStringLiteral("Usage");
const QString StatsViewModel::headerSubtitle
    = QStringLiteral("Counted on this computer, stored on this computer \u2014 nothing leaves it.");
const QString StatsViewModel::chartTitle = QStringLiteral("Last 14 days");
const QString StatsViewModel::chartSymbol = QStringLiteral("calendar");
const QString StatsViewModel::emptyText
    = QStringLiteral("No zeri activity recorded yet. Rotate two fingers on the touchpad and check back.");
const QString StatsViewModel::breakdownTitle = QStringLiteral("All time");
const QString StatsViewModel::breakdownSymbol = QStringLiteral("sum");
const QString StatsViewModel::footnote = QStringLiteral(
    "Estimate: a volume or brightness key press moves the level by 1/16 (6.25%), so the percentage you rotated is "
    "converted into the presses it replaced. Play/Pause and custom actions count one press each.");

QString StatsChartPoint::id() const
{
    // Shortest round-trip text for seconds since the epoch above, so two different dates never
    // share an id.
    QString seconds = QString::number(date - idEpoch, 'g', QLocale::FloatingPointShortest);
    // Whole numbers get ".0" appended, so a date one day past the epoch yields "Volume-86400.0".
    // Text already holding a point or an exponent is left as it is.
    if (!seconds.contains(QLatin1Char('.')) && !seconds.contains(QLatin1Char('e')))
        seconds += QStringLiteral(".0");
    return feature + QLatin1Char('-') + seconds;
}

ZeriColor StatsViewModel::secondaryText()
{
    return ZeriColor::secondary();
}

ZeriColor StatsViewModel::tertiaryText()
{
    return ZeriColor::tertiary();
}

std::array<StatsTile, 3> StatsViewModel::headlineTiles(const UsageDay& totals)
{
    // The order is presses saved, adjustments, then play/pause, which StatsView relies on when it
    // fills tiles_ by index.
    return { {
        { QStringLiteral("~") + groupedInteger(UsageEstimator::keyPressesSaved(totals)),
          QStringLiteral("key presses saved"), QStringLiteral("keyboard.badge.ellipsis") },
        { groupedInteger(totals.adjustmentSessions()), QStringLiteral("zeri adjustments"),
          QStringLiteral("dial.medium.fill") },
        { groupedInteger(totals.playPauseCount), QStringLiteral("play / pause"),
          QStringLiteral("playpause.fill") },
    } };
}

std::optional<QString> StatsViewModel::emptyState(const UsageDay& totals)
{
    // Returns the text only when the totals hold no activity at all.
    if (!totals.isEmpty())
        return std::nullopt;
    return emptyText;
}

const std::array<StatsChartFeature, 4>& StatsViewModel::chartFeatures()
{
    // The bars carry the counts, so each stands 3:1 from the card: the window's accent, and the other
    // hues in their mark form (the bright orange and green fade into a light card, the indigo into a
    // dark one).
    static const std::array<StatsChartFeature, 4> features { {
        { QStringLiteral("Volume"), ZeriColor::accent() },
        { QStringLiteral("Brightness"), ZeriColor::orange().asMark() },
        { QStringLiteral("Play/Pause"), ZeriColor::green().asMark() },
        { QStringLiteral("Actions"), ZeriColor::indigo().asMark() },
    } };
    // Built once and returned by reference. Its order fixes the bar sets, the points per day and
    // the counts array in chartPoints.
    return features;
}

QColor StatsChartFeature::barColor(const QPalette& palette) const
{
    return colour.resolve(palette);
}

std::vector<StatsChartPoint> StatsViewModel::chartPoints(const UsageStats& stats, double now, const Clock& calendar)
{
    const auto& features = chartFeatures();
    std::vector<StatsChartPoint> points;
    for (const UsageDayEntry& entry : stats.lastDays(chartDayCount, now, calendar)) {
        const UsageDay& day = entry.day;
        // These counts must stay in the same order as chartFeatures, since index i pairs a count
        // with feature i. Fourteen days give 56 points.
        const std::array<int64_t, 4> counts { day.volumeSessions, day.brightnessSessions, day.playPauseCount,
                                              day.actionCount };
        for (size_t i = 0; i < features.size(); ++i)
            points.push_back({ entry.date, features[i].name, counts[i] });
    }
    return points;
}

std::vector<StatsChartMark> StatsViewModel::chartMarks(const std::vector<StatsChartPoint>& points,
                                                       const Clock& calendar)
{
    std::vector<StatsChartMark> marks;
    int index = -1;
    // NaN equals nothing, so the first point always starts day 0.
    double previous = std::numeric_limits<double>::quiet_NaN();
    for (const StatsChartPoint& point : points) {
        // Further points of the same day are skipped, so index counts days, not points. A date
        // that reappears after another one counts as a new day.
        if (point.date == previous)
            continue;
        previous = point.date;
        ++index;
        // Only every chartMarkStride-th day from the first gets a mark. With a stride of 2, days
        // 0, 2, 4 and so on are marked.
        if (index % chartMarkStride != 0)
            continue;
        const auto day = LocalCalendar::dayNumber(point.date, calendar);
        // The label is the day of the month, or empty when the calendar cannot place the instant.
        marks.push_back({ index, day ? QString::number(LocalCalendar::date(*day).day) : QString() });
    }
    return marks;
}

StatsChartReading StatsViewModel::chartReading(const std::vector<StatsChartPoint>& points, const Clock& calendar)
{
    // The days in the chart's order, each with its counts as the bars stack them.
    struct Day {
        double date;
        int64_t total = 0;
        QStringList parts;
    };
    std::vector<Day> days;
    for (const StatsChartPoint& point : points) {
        if (days.empty() || days.back().date != point.date)
            days.push_back({ point.date, 0, { } });
        // Negative counts count as zero, and zero counts are left out of the day's text.
        const int64_t count = std::max<int64_t>(0, point.count);
        days.back().total = saturatingAdd(days.back().total, count);
        if (count > 0)
            days.back().parts.push_back(groupedInteger(count) + QLatin1Char(' ') + point.feature);
    }
    int64_t total = 0;
    const Day* busiest = nullptr;
    QStringList lines;
    for (const Day& day : days) {
        total = saturatingAdd(total, day.total);
        // Strictly greater, so on a tie the earliest busiest day is kept.
        if (day.total > 0 && (!busiest || day.total > busiest->total))
            busiest = &day;
        // Each day becomes one sentence, for example "16 December: 3 Volume, 1 Play/Pause." or "16
        // December: none.".
        lines.push_back(dayName(day.date, calendar) + QStringLiteral(": ")
                        + (day.parts.isEmpty() ? QStringLiteral("none") : day.parts.join(QStringLiteral(", "))) + QLatin1Char('.'));
    }
    QString name = chartTitle + QStringLiteral(": ");
    if (!busiest)
        name += QStringLiteral("no uses.");
    else
        name += QStringLiteral("%1, most on %2 (%3).")
                    .arg(uses(total), dayName(busiest->date, calendar), groupedInteger(busiest->total));
    return { name, lines.join(QLatin1Char(' ')) };
}

StatsChartScale StatsViewModel::chartScale(const std::vector<StatsChartPoint>& points)
{
    // A damaged or hand-edited record can hold counts near the 64-bit limit: a day's stack stops at
    // the limit, as the totals do, instead of wrapping round to a negative height.
    std::map<double, int64_t> stacks;
    for (const StatsChartPoint& point : points)
        stacks[point.date] = saturatingAdd(stacks[point.date], std::max<int64_t>(0, point.count));
    int64_t tallest = 0;
    for (const auto& [date, total] : stacks)
        tallest = std::max(tallest, total);

    // About four ticks of 1, 2 or 5 times a power of ten, never finer than one use. The largest
    // power of ten that fits is 10^18, and 5 x 10^18 still fits, so every step is representable.
    const int64_t quarter = tallest / 4 + (tallest % 4 != 0 ? 1 : 0);
    int64_t step = 1;
    // Tries 1, 2 and 5 times each power of ten and keeps the first that reaches the quarter. For a
    // quarter of 10, 1, 2 and 5 fail and 10 is chosen.
    for (int64_t magnitude = 1; step < quarter; magnitude *= 10) {
        for (const int64_t factor : { 1, 2, 5 }) {
            step = magnitude * factor;
            if (step >= quarter)
                break;
        }
        // Stops before the magnitude itself would overflow on the next multiplication.
        if (magnitude > std::numeric_limits<int64_t>::max() / 10)
            break;
    }
    // Rounds the tallest stack up to whole steps: 37 with a step of 10 gives 4 steps and a top of
    // 40. An empty chart still gets one step, so its axis is 0 to 1.
    const int64_t steps = std::max<int64_t>(1, tallest / step + (tallest % step != 0 ? 1 : 0));
    int64_t maximum = 0;
    // A product past the 64-bit range is pinned at the largest value instead of wrapping.
    if (__builtin_mul_overflow(steps, step, &maximum))
        maximum = std::numeric_limits<int64_t>::max();
    return { maximum, step };
}

std::vector<StatsBreakdownRow> StatsViewModel::breakdownRows(const UsageDay& totals)
{
    // Five rows, in the order StatsView built rows_. Play/pause and custom actions count one press
    // per use; only the secondary-control row has no equivalent line.
    return {
        { QStringLiteral("speaker.wave.2.fill"), QStringLiteral("Volume"),
          sessionsDetail(totals.volumeSessions, totals.volumeDeltaPercent),
          presses(UsageEstimator::keyPresses(totals.volumeDeltaPercent)) },
        { QStringLiteral("sun.max.fill"), QStringLiteral("Brightness"),
          sessionsDetail(totals.brightnessSessions, totals.brightnessDeltaPercent),
          presses(UsageEstimator::keyPresses(totals.brightnessDeltaPercent)) },
        { QStringLiteral("playpause.fill"), QStringLiteral("Play / Pause"),
          groupedInteger(totals.playPauseCount) + QStringLiteral(" three-finger gestures"),
          presses(totals.playPauseCount) },
        { QStringLiteral("keyboard.fill"), QStringLiteral("Custom actions"),
          groupedInteger(totals.actionCount) + QStringLiteral(" triggered"),
          presses(totals.actionCount) },
        { QStringLiteral("option"), QStringLiteral("Secondary control"),
          groupedInteger(totals.secondarySessions) + QStringLiteral(" adjustments with the modifier held"),
          std::nullopt },
    };
}

QString StatsViewModel::wholePercent(double percent)
{
    // Sums far beyond any real use still print as the largest count rather than overflowing.
    constexpr double limit = 9.2e18;
    // NaN reads as 0. The clamp keeps the value just under the 64-bit maximum so the cast is
    // defined. Truncation goes toward zero, so 40.9 prints "40" and -3.7 prints "-3".
    const double whole = std::trunc(std::clamp(std::isnan(percent) ? 0.0 : percent, -limit, limit));
    return groupedInteger(static_cast<int64_t>(whole));
}

} // namespace tavirel
