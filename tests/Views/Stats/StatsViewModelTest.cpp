// The statistics view's decisions, without drawing: tiles, the empty state, the 14 chart days and
// the all-time rows, with counts grouped as English writes them, whatever the system's locale.

#include "Views/Stats/StatsViewModel.h"

#include "support/LocalTime.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <limits>
#include <set>

using namespace tavirel;
using tavirel::test::localInstant;

namespace {

// Friday 7 March 2025, noon, in a zone one hour east of UTC.
constexpr int64_t zone = 3600;
const double today = localInstant(2025, 3, 7, 12, 0, 0, zone);
const QLocale us(QLocale::English, QLocale::UnitedStates);
const QLocale german(QLocale::German, QLocale::Germany);

UsageStats recordWith(const std::map<std::string, UsageDay>& days)
{
    UsageStats stats;
    stats.days = days;
    return stats;
}

std::vector<QString> values(const std::array<StatsTile, 3>& tiles)
{
    return { tiles[0].value, tiles[1].value, tiles[2].value };
}

TEST(StatsViewModelTest, EmptyRecordShowsZerosTheEmptyStateAndFourteenFlatDays)
{
    const FixedClock calendar(today, zone);
    const UsageStats empty;
    const UsageDay totals = empty.totals();

    EXPECT_EQ(values(StatsViewModel::headlineTiles(totals)), (std::vector<QString> { "~0", "0", "0" }));
    EXPECT_EQ(StatsViewModel::emptyState(totals), StatsViewModel::emptyText);

    const auto points = StatsViewModel::chartPoints(empty, calendar.now(), calendar);
    ASSERT_EQ(points.size(), 56u);
    std::set<double> dates;
    std::set<QString> ids;
    for (const StatsChartPoint& point : points) {
        EXPECT_EQ(point.count, 0);
        dates.insert(point.date);
        ids.insert(point.id());
    }
    EXPECT_EQ(dates.size(), 14u);
    EXPECT_EQ(ids.size(), 56u);
    EXPECT_EQ(StatsViewModel::chartScale(points), (StatsChartScale { 1, 1 }));

    const auto rows = StatsViewModel::breakdownRows(totals);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].detail, QStringLiteral("0 adjustments \u00b7 0% moved"));
    EXPECT_EQ(rows[0].equivalent, QStringLiteral("\u2248 0 presses saved"));
    EXPECT_EQ(rows[1].detail, QStringLiteral("0 adjustments \u00b7 0% moved"));
    EXPECT_EQ(rows[1].equivalent, QStringLiteral("\u2248 0 presses saved"));
    EXPECT_EQ(rows[4].title, QStringLiteral("Secondary control"));
    EXPECT_EQ(rows[4].detail, QStringLiteral("0 adjustments with the modifier held"));
    EXPECT_FALSE(rows[4].equivalent.has_value());
}

TEST(StatsViewModelTest, ActivityOlderThanFourteenDaysCountsInTotalsButDrawsNoBar)
{
    const FixedClock calendar(today, zone);
    // 21 February is the 15th day back, just outside the chart; 22 February is its oldest day.
    const UsageStats stats = recordWith({ { "2025-02-21", UsageDay { 4, 2, 30, 0, 1, 5, 0 } } });

    EXPECT_FALSE(StatsViewModel::emptyState(stats.totals()).has_value());
    const auto points = StatsViewModel::chartPoints(stats, calendar.now(), calendar);
    ASSERT_EQ(points.size(), 56u);
    for (const StatsChartPoint& point : points)
        EXPECT_EQ(point.count, 0) << point.id().toStdString();
    EXPECT_EQ(values(StatsViewModel::headlineTiles(stats.totals())), (std::vector<QString> { "~11", "6", "1" }));
}

TEST(StatsViewModelTest, ChartStacksFourFeaturesPerDayOldestFirstWithEverySecondDayMarked)
{
    const FixedClock calendar(today, zone);
    const UsageStats stats = recordWith({
        { "2025-02-22", UsageDay { 1, 0, 5, 0, 0, 0, 0 } },
        { "2025-03-07", UsageDay { 3, 2, 0, 0, 4, 5, 1 } },
    });
    const auto points = StatsViewModel::chartPoints(stats, calendar.now(), calendar);
    ASSERT_EQ(points.size(), 56u);

    EXPECT_EQ(points.front().feature, QStringLiteral("Volume"));
    EXPECT_EQ(points.front().count, 1);
    EXPECT_EQ(UsageStats::dayKey(points.front().date, calendar), "2025-02-22");
    const std::vector<StatsChartPoint> last(points.end() - 4, points.end());
    const double start = last[0].date;
    EXPECT_EQ(UsageStats::dayKey(start, calendar), "2025-03-07");
    EXPECT_EQ(start, localInstant(2025, 3, 7, 0, 0, 0, zone));
    EXPECT_EQ(last, (std::vector<StatsChartPoint> {
                        { start, "Volume", 3 }, { start, "Brightness", 2 }, { start, "Play/Pause", 4 },
                        { start, "Actions", 5 } }));
    EXPECT_TRUE(last[0].id().startsWith(QStringLiteral("Volume-")));
    EXPECT_TRUE(last[0].id().endsWith(QStringLiteral(".0")));

    // The tallest day stacks 14 uses: a scale of whole steps that holds it.
    EXPECT_EQ(StatsViewModel::chartScale(points), (StatsChartScale { 15, 5 }));

    // February 2025 has 28 days, so the marks run across the month's end.
    EXPECT_EQ(StatsViewModel::chartMarks(points, calendar),
              (std::vector<StatsChartMark> {
                  { 0, "22" }, { 2, "24" }, { 4, "26" }, { 6, "28" }, { 8, "2" }, { 10, "4" }, { 12, "6" } }));
}

// What a screen reader reads for the chart: the 14 days' uses together and the busiest day (the first
// of equals) as its name, every day as text, oldest first; nothing older than the chart's days counts.
TEST(StatsViewModelTest, ChartReadsAsASummaryAndEachDayAsText)
{
    const FixedClock calendar(today, zone);
    const struct {
        std::map<std::string, UsageDay> days;
        QLocale locale;
        QString name;
        QString firstDay; // 22 February, the oldest of the chart
        QString lastDays; // 6 and 7 March
    } rows[] = {
        { { }, us, "Last 14 days: no uses.", "22 February: none.", "6 March: none. 7 March: none." },
        { { { "2025-01-10", UsageDay { 40, 0, 0, 0, 0, 0, 0 } }, { "2025-03-07", UsageDay { 1, 0, 0, 0, 0, 0, 0 } } }, us,
          "Last 14 days: 1 use, most on 7 March (1).", "22 February: none.", "6 March: none. 7 March: 1 Volume." },
        { { { "2025-02-22", UsageDay { 1, 0, 0, 0, 5, 0, 0 } }, { "2025-03-06", UsageDay { 3, 2, 0, 0, 0, 1, 9 } },
            { "2025-03-07", UsageDay { 6, 0, 0, 0, 0, 0, 0 } } },
          us, "Last 14 days: 18 uses, most on 22 February (6).", "22 February: 1 Volume, 5 Play/Pause.",
          "6 March: 3 Volume, 2 Brightness, 1 Actions. 7 March: 6 Volume." },
        { { { "2025-03-07", UsageDay { 1234, 0, 0, 0, 0, 0, 0 } } }, german,
          "Last 14 days: 1,234 uses, most on 7 March (1,234).", "22 February: none.", "6 March: none. 7 March: 1,234 Volume." },
    };
    for (const auto& row : rows) {
        const auto points = StatsViewModel::chartPoints(recordWith(row.days), calendar.now(), calendar);
        QLocale::setDefault(row.locale); // English numbers whatever the system's locale
        const StatsChartReading reading = StatsViewModel::chartReading(points, calendar);
        EXPECT_EQ(reading.name, row.name);
        EXPECT_TRUE(reading.description.startsWith(row.firstDay + ' ')) << reading.description.toStdString();
        EXPECT_TRUE(reading.description.endsWith(' ' + row.lastDays)) << reading.description.toStdString();
        EXPECT_EQ(reading.description.count(QStringLiteral(": ")), StatsViewModel::chartDayCount) << row.name.toStdString();
    }
    QLocale::setDefault(QLocale::system());
}

// A damaged or hand-edited record whose day adds up past the 64-bit range: the stack stops at the
// limit instead of wrapping to a negative height (which gave a 0-1 axis), and every step fits.
TEST(StatsViewModelTest, ScaleOfADayPastTheSixtyFourBitRangeSaturates)
{
    constexpr int64_t top = std::numeric_limits<int64_t>::max();
    const struct {
        std::vector<int64_t> counts; // one day's features
        StatsChartScale scale;
    } rows[] = {
        { { top / 2 + 1, top / 2 + 1 }, { top, 5'000'000'000'000'000'000 } },
        { { top, top, top, top }, { top, 5'000'000'000'000'000'000 } },
        { { 4'000'000'000'000'000'000 }, { 4'000'000'000'000'000'000, 1'000'000'000'000'000'000 } },
        { { 2'000'000'000'000'000'001 }, { 3'000'000'000'000'000'000, 1'000'000'000'000'000'000 } },
    };
    for (const auto& row : rows) {
        std::vector<StatsChartPoint> points { { 0, "Volume", 1 } }; // an earlier, ordinary day
        for (size_t i = 0; i < row.counts.size(); ++i)
            points.push_back({ 86400, StatsViewModel::chartFeatures()[i].name, row.counts[i] });
        EXPECT_EQ(StatsViewModel::chartScale(points), row.scale) << row.counts.front();
    }
}

TEST(StatsViewModelTest, WholePercentDropsTheFractionWhileEquivalentsRoundEachRowOnItsOwn)
{
    struct Case {
        double volume;
        double brightness;
        const char* volumeDetail;
        const char* volumeEquivalent;
        const char* brightnessEquivalent;
        const char* tile;
    };
    const Case cases[] = {
        { 9.99, 0, "1 adjustments \u00b7 9% moved", "\u2248 2 presses saved", "\u2248 0 presses saved", "~2" },
        // A half rounds away from zero in each row; the tile rounds the pair once.
        { 3.125, 3.125, "1 adjustments \u00b7 3% moved", "\u2248 1 presses saved", "\u2248 1 presses saved", "~1" },
        { 0.99, 0, "1 adjustments \u00b7 0% moved", "\u2248 0 presses saved", "\u2248 0 presses saved", "~0" },
    };
    for (const Case& c : cases) {
        UsageDay totals;
        totals.volumeSessions = 1;
        totals.volumeDeltaPercent = c.volume;
        totals.brightnessDeltaPercent = c.brightness;
        const auto rows = StatsViewModel::breakdownRows(totals);
        EXPECT_EQ(rows[0].detail, QString::fromUtf8(c.volumeDetail)) << c.volume;
        EXPECT_EQ(rows[0].equivalent, QString::fromUtf8(c.volumeEquivalent)) << c.volume;
        EXPECT_EQ(rows[1].equivalent, QString::fromUtf8(c.brightnessEquivalent)) << c.brightness;
        EXPECT_EQ(StatsViewModel::headlineTiles(totals)[0].value, QString::fromUtf8(c.tile)) << c.volume;
    }
}

// The numbers stand in English sentences: "62.500% moved" would read as 62.5 %, and Arabic-Indic digits
// would stand beside the Latin ones of the chart. One English form, whatever locale the system runs in,
// also one that groups by other sizes (Hindi) or with other spaces (French).
TEST(StatsViewModelTest, LargeCountsAreGroupedInEnglishWhateverTheLocale)
{
    UsageDay totals;
    totals.volumeSessions = 1'200'000;
    totals.brightnessSessions = 34'567;
    totals.volumeDeltaPercent = 62'500.75; // 10,000 presses
    totals.brightnessDeltaPercent = 1'234.5;
    totals.playPauseCount = 2'500;
    totals.actionCount = 1'000'001;
    totals.secondarySessions = 12'345;
    const std::vector<QString> tiles { "~1,012,699", "1,234,567", "2,500" };
    const std::vector<QString> details { "1,200,000 adjustments \u00b7 62,500% moved", "34,567 adjustments \u00b7 1,234% moved",
        "2,500 three-finger gestures", "1,000,001 triggered", "12,345 adjustments with the modifier held" };
    const std::vector<std::optional<QString>> equivalents { "\u2248 10,000 presses saved", "\u2248 198 presses saved",
        "\u2248 2,500 presses saved", "\u2248 1,000,001 presses saved", std::nullopt };

    for (const QLocale& locale : { QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany),
             QLocale(QLocale::Arabic, QLocale::Egypt), QLocale(QLocale::Hindi, QLocale::India),
             QLocale(QLocale::French, QLocale::France), QLocale::c() }) {
        SCOPED_TRACE(locale.name().toStdString());
        QLocale::setDefault(locale);
        EXPECT_EQ(values(StatsViewModel::headlineTiles(totals)), tiles);
        const auto rows = StatsViewModel::breakdownRows(totals);
        ASSERT_EQ(rows.size(), details.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].detail, details[i]);
            EXPECT_EQ(rows[i].equivalent, equivalents[i]);
        }
        EXPECT_EQ(StatsViewModel::wholePercent(-1234.9), "-1,234");
    }
    QLocale::setDefault(QLocale::system());
}

TEST(StatsViewModelTest, ChartScaleHoldsTheTallestStackInWholeSteps)
{
    struct Case {
        int64_t tallest;
        StatsChartScale scale;
    };
    const Case cases[] = { { 1, { 1, 1 } }, { 4, { 4, 1 } }, { 7, { 8, 2 } }, { 19, { 20, 5 } },
                           { 41, { 60, 20 } }, { 1000, { 1000, 500 } } };
    for (const Case& c : cases) {
        const std::vector<StatsChartPoint> points { { 0, "Volume", c.tallest / 2 },
                                                    { 0, "Actions", c.tallest - c.tallest / 2 },
                                                    { 86400, "Volume", 1 } };
        EXPECT_EQ(StatsViewModel::chartScale(points), c.scale) << c.tallest;
    }
}

} // namespace
