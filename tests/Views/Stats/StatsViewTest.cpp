// The statistics view as widgets: the window form with its header and margin, the page form
// without, rebuilt from each record; renders of both written out for review.

#include "Views/Stats/StatsView.h"

#include "Platform/Settings/Defaults.h"
#include "Services/UsageStatsStore.h"
#include "Views/Kit/KitTestSupport.h"
#include "Views/Stats/StatsDayChart.h"
#include "Views/Stats/StatsViewModel.h"
#include "Views/Kit/ZeriCard.h"
#include "Views/Kit/ZeriGlassEnvironment.h"
#include "Views/Kit/ZeriText.h"
#include "Views/Kit/ZeriTextStyle.h"
#include "support/LocalTime.h"

#include <QBarSet>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QCategoryAxis>
#include <QLayout>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <limits>
#include "Platform/Settings/MemoryDefaults.h"

using namespace tavirel;
using tavirel::test::KitTest;
using tavirel::test::localInstant;

namespace {

// Every test here runs with US English as the default locale, so expected texts such as "1,515"
// hold whatever the machine's locale; the calendar's afternoon of 7 March 2025 in a zero offset
// makes the chart's fourteen days run from 22 February to 7 March.
class StatsViewTest : public KitTest {
protected:
    // The base fixture is set up before the locale is pinned, and TearDown undoes the two in
    // reverse order.
    void SetUp() override
    {
        KitTest::SetUp();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override
    {
        // The system locale is restored here too, because tests that call QLocale::setDefault
        // themselves would otherwise leave their locale to later tests.
        QLocale::setDefault(QLocale::system());
        KitTest::TearDown();
    }

    // Three days fall inside the chart. Across all four days there are 1,509 volume and 6
    // brightness adjustments, 9,175 and 90 percent moved, 8 play/pause, 3 actions and 2 secondary
    // adjustments.
    static UsageStats busyRecord()
    {
        UsageStats stats;
        stats.days["2025-03-07"] = UsageDay { 6, 2, 120, 30, 3, 1, 2 };
        stats.days["2025-03-05"] = UsageDay { 2, 4, 40, 60, 0, 2, 0 };
        stats.days["2025-02-26"] = UsageDay { 1, 0, 15, 0, 5, 0, 0 };
        stats.days["2024-12-30"] = UsageDay { 1500, 0, 9000, 0, 0, 0, 0 }; // counts only in the totals
        return stats;
    }

    // How many pixels of `image` inside `area` are within a small distance of `colour`.
    static int pixelsNear(const QImage& image, const QRect& area, const QColor& colour)
    {
        // The colour test sums the red, green and blue differences and ignores alpha. QRect's
        // bottom and right are inclusive, so every pixel of `area` is visited, and an empty area
        // yields 0.
        int found = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green())
                        + std::abs(c.blue() - colour.blue()) < 24)
                    ++found;
            }
        return found;
    }

    // Afternoon rather than midnight, so that today's day key is 7 March whatever rounding the
    // view applies to the time.
    FixedClock calendar { localInstant(2025, 3, 7, 15, 30), 0 };
};

// The boolean chooses the form: true builds the window with its header, false builds the page.
TEST_F(StatsViewTest, WindowFormHasTheHeaderAndMarginPageFormNeither)
{
    StatsView window(calendar, true);
    StatsView page(calendar, false);

    ASSERT_NE(window.header(), nullptr);
    EXPECT_EQ(window.layout()->contentsMargins(), QMargins(20, 20, 20, 20));
    EXPECT_EQ(window.layout()->indexOf(window.header()), 0);
    // The header holds exactly two texts, title first and privacy line second, in child order.
    const auto texts = window.header()->findChildren<ZeriText*>();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0]->text(), QStringLiteral("Usage"));
    EXPECT_EQ(texts[1]->text(),
              QStringLiteral("Counted on this computer, stored on this computer \u2014 nothing leaves it."));

    EXPECT_FALSE(page.showsHeader());
    EXPECT_EQ(page.layout()->contentsMargins(), QMargins());
    EXPECT_EQ(page.layout()->spacing(), 14);
    EXPECT_EQ(page.chartCard()->title(), QStringLiteral("Last 14 days"));
    EXPECT_EQ(page.breakdownCard()->title(), QStringLiteral("All time"));
}

TEST_F(StatsViewTest, EachRecordRebuildsTilesBarsAndRows)
{
    // A view that has not yet been given a record starts in the empty state. Row 4, the secondary
    // control, has no equivalent, so its label stays hidden both before and after data arrives.
    StatsView view(calendar, false);
    EXPECT_FALSE(view.emptyStateText()->isHidden());
    EXPECT_TRUE(view.rows()[4].equivalent->isHidden());

    view.setStats(busyRecord());
    EXPECT_TRUE(view.emptyStateText()->isHidden());
    // The presses tile is (9,175 + 90) / 6.25 = 1,482.4, plus 8 play/pause and 3 actions, giving
    // 1,493.4, shown rounded as ~1,493. The old December day counts here even though it draws no
    // bar.
    EXPECT_EQ(view.tiles()[0].value->text(), QStringLiteral("~1,493"));
    EXPECT_EQ(view.tiles()[1].value->text(), QStringLiteral("1,515"));
    EXPECT_EQ(view.tiles()[2].value->text(), QStringLiteral("8"));
    // 1,509 adjustments and 9,175 percent moved; 9,175 / 6.25 = 1,468 presses.
    EXPECT_EQ(view.rows()[0].detail->text(), QStringLiteral("1,509 adjustments \u00b7 9,175% moved"));
    EXPECT_EQ(view.rows()[0].equivalent->text(), QStringLiteral("\u2248 1,468 presses saved"));
    EXPECT_TRUE(view.rows()[4].equivalent->isHidden());

    // Fourteen days per series, the features in their order, today's bar last.
    const QList<QBarSet*> sets = view.chart()->series()->barSets();
    // These same QBarSet pointers are read again after the second setStats, so a rebuild must
    // refill the existing sets rather than delete and replace them.
    ASSERT_EQ(sets.size(), 4);
    const QStringList features { "Volume", "Brightness", "Play/Pause", "Actions" };
    const QList<qreal> today { 6, 2, 3, 1 };
    for (int f = 0; f < 4; ++f) {
        EXPECT_EQ(sets[f]->label(), features[f]);
        ASSERT_EQ(sets[f]->count(), 14);
        EXPECT_EQ(sets[f]->at(13), today[f]);
    }
    // Index 11 is two days before today's index 13.
    EXPECT_EQ(sets[0]->at(11), 2); // 5 March
    // Index 4 is 22 February plus four days.
    EXPECT_EQ(sets[2]->at(4), 5);  // 26 February
    EXPECT_EQ(view.chart()->dayAxis()->categoriesLabels(),
              (QStringList { "22", "24", "26", "28", "2", "4", "6" }));
    // The tallest stack is today's, at 6 + 2 + 3 + 1 = 12, and the axis rounds up to 15.
    EXPECT_EQ(view.chart()->countAxis()->max(), 15);

    view.setStats(UsageStats {});
    EXPECT_FALSE(view.emptyStateText()->isHidden());
    EXPECT_EQ(view.tiles()[0].value->text(), QStringLiteral("~0"));
    EXPECT_EQ(sets[0]->at(13), 0);
    // An empty record still lays out all fourteen days, so every second day keeps its label.
    EXPECT_EQ(view.chart()->dayAxis()->categoriesLabels().size(), 7);
}

TEST_F(StatsViewTest, FollowsTheStoresPublishedRecordNotItsLiveOne)
{
    MemoryDefaults defaults;
    // The store publishes through the fixture's scheduler, so the view only sees what has been
    // published.
    UsageStatsStore store(defaults, scheduler, calendar);
    StatsView view(store, calendar, false);

    store.recordPlayPause();
    store.recordAdjustment(ControlTarget::volume, 12.5, false);
    EXPECT_EQ(view.tiles()[2].value->text(), QStringLiteral("0")) << "a count reaches the view with the publish";
    scheduler.advance(0.5);
    // The 12.5 percent move is 12.5 / 6.25 = 2 presses, plus the one play/pause, giving ~3.
    EXPECT_EQ(view.tiles()[0].value->text(), QStringLiteral("~3"));
    EXPECT_EQ(view.tiles()[1].value->text(), QStringLiteral("1"));
    EXPECT_EQ(view.tiles()[2].value->text(), QStringLiteral("1"));
    EXPECT_TRUE(view.emptyStateText()->isHidden());
    // Set 2 is Play/Pause, and index 13 is today.
    EXPECT_EQ(view.chart()->series()->barSets()[2]->at(13), 1);

    // Unlike recording, a reset reaches the view at once, without advancing the scheduler.
    store.reset();
    EXPECT_EQ(view.tiles()[2].value->text(), QStringLiteral("0"));
    EXPECT_FALSE(view.emptyStateText()->isHidden());
}

TEST_F(StatsViewTest, RendersTheWindowAndThePage)
{
    StatsView window(calendar, true);
    window.setStats(busyRecord());
    // heightForWidth returns a non-positive value when the widget has no height-for-width, so the
    // size hint's height is used instead.
    window.resize(520, window.heightForWidth(520) > 0 ? window.heightForWidth(520) : window.sizeHint().height());
    const QImage windowImage = renderOver(&window, QColor(40, 40, 44));
    save(windowImage, QStringLiteral("stats-view-window"));
    EXPECT_EQ(windowImage.width(), 520);

    // Each feature's bars show in its own colour: accent for volume, orange, green and indigo for the rest.
    QWidget* chart = window.chart();
    const QRect chartArea(chart->mapTo(&window, QPoint(0, 0)), chart->size());
    // Guards the colour counts below against a chart squeezed to nothing.
    ASSERT_GT(chartArea.height(), 100);
    for (const StatsChartFeature& feature : StatsViewModel::chartFeatures())
        EXPECT_GT(pixelsNear(windowImage, chartArea, feature.barColor(window.palette())), 20)
            << feature.name.toStdString();
    // Nothing is drawn in the margin around the content.
    EXPECT_EQ(pixelsNear(windowImage, QRect(0, 0, 520, 12), QColor(40, 40, 44)), 520 * 12);

    StatsView page(calendar, false);
    ZeriGlass::setEnabled(&page, false);
    page.resize(360, page.heightForWidth(360) > 0 ? page.heightForWidth(360) : page.sizeHint().height());
    const QImage pageImage = renderOver(&page, QColor(40, 40, 44));
    save(pageImage, QStringLiteral("stats-view-page-empty"));
    EXPECT_EQ(pageImage.width(), 360);
    // The empty page draws no coloured bar (the legend's swatches lie outside the plot area).
    const QRect plot = page.chart()->chart()->plotArea().toAlignedRect();
    const QRect pageChart(page.chart()->mapTo(&page, plot.topLeft()), plot.size());
    // Orange is the second feature's colour, so any orange pixel in the plot would be a bar drawn
    // for an empty record.
    EXPECT_EQ(pixelsNear(pageImage, pageChart, ZeriColor::orange().resolve(page.palette())), 0);
}

// Every text the window shows, the chart's drawn labels (axes and legend) included, in reading order.
QStringList shownTexts(StatsView& view)
{
    QStringList texts;
    // findChildren also returns hidden labels; only the graphics items below are filtered by
    // visibility.
    for (const QLabel* label : view.findChildren<QLabel*>())
        texts << label->text();
    // Ascending stacking order keeps the list order stable, so the lists from two locales can be
    // compared whole.
    QList<QGraphicsItem*> items = view.chart()->scene()->items(Qt::AscendingOrder);
    for (const QGraphicsItem* item : items) {
        if (const auto* label = dynamic_cast<const QGraphicsTextItem*>(item); label && label->isVisible())
            texts << label->toPlainText();
    }
    return texts;
}

// The numbers stand in English sentences beside the chart's: whatever locale the system runs in, the
// window shows exactly what it shows in English, its counts grouped as English groups them.
TEST_F(StatsViewTest, EveryNumberShownIsTheEnglishOneWhateverTheLocale)
{
    UsageStats stats = busyRecord();
    // With this day added there are 13,509 volume adjustments and 12,779.2 percent moved. The
    // presses tile becomes (12,779.2 + 1,234,657.9) / 6.25 + 258 + 3 = 199,850.9, shown as
    // ~199,851, and this day's stack of 12,850 puts 5,000 and 15,000 on the count axis.
    stats.days["2025-03-06"] = UsageDay { 12000, 600, 3604.2, 1234567.9, 250, 0, 4321 };
    const auto shownUnder = [&](const QLocale& locale) {
        // The default is set before the view is built, so everything the view formats during
        // construction and setStats sees this locale.
        QLocale::setDefault(locale);
        StatsView view(calendar, true);
        view.setStats(stats);
        view.resize(520, view.heightForWidth(520) > 0 ? view.heightForWidth(520) : view.sizeHint().height());
        // The image is not kept. The render lets the chart lay out before its drawn labels are
        // read from the scene.
        renderOver(&view, QColor(40, 40, 44));
        return shownTexts(view);
    };
    const QStringList english = shownUnder(QLocale(QLocale::English, QLocale::UnitedStates));
    for (const char* text : { "13,509 adjustments \u00b7 12,779% moved", "~199,851", "5,000", "15,000", "4,323 adjustments with the modifier held" })
        EXPECT_TRUE(english.contains(QString::fromUtf8(text))) << text << "\n" << english.join('|').toStdString();
    for (const QLocale& locale : { QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::Arabic, QLocale::Egypt),
             QLocale(QLocale::Hindi, QLocale::India), QLocale::c() }) {
        SCOPED_TRACE(locale.name().toStdString());
        // Order and count must match too, so no label may appear, vanish or move under another
        // locale.
        EXPECT_EQ(shownUnder(locale), english);
    }
}

// A damaged or hand-edited record whose day adds up past the 64-bit range still draws that day's
// bar on a scale that holds it, as the totals already stop at the limit.
TEST_F(StatsViewTest, DayPastTheSixtyFourBitRangeStillDrawsItsBar)
{
    constexpr int64_t top = std::numeric_limits<int64_t>::max();
    UsageStats stats;
    // Four features at the int64 maximum make a stack whose true sum is four times the limit.
    stats.days["2025-03-07"] = UsageDay { top, top, 0, 0, top, top, 0 };
    StatsView view(calendar, true);
    view.setStats(stats);
    view.resize(520, view.heightForWidth(520) > 0 ? view.heightForWidth(520) : view.sizeHint().height());
    const QImage image = renderOver(&view, QColor(40, 40, 44));
    save(image, QStringLiteral("stats-view-saturated"));

    // The scale saturates at the maximum, leaving room for today's stack.
    EXPECT_EQ(view.chart()->countAxis()->max(), qreal(top));
    const QRect plot = view.chart()->chart()->plotArea().toAlignedRect();
    const QRect plotInView(view.chart()->mapTo(&view, plot.topLeft()), plot.size());
    EXPECT_GT(pixelsNear(image, plotInView, StatsViewModel::chartFeatures()[0].barColor(view.palette())), 20)
        << "today's bar shows";
    // Each tile shows its whole count.
    for (const StatsView::Tile& tile : view.tiles()) {
        // Oversized counts must still fit inside each tile's content width rather than be clipped.
        EXPECT_LE(tile.value->fontMetrics().horizontalAdvance(tile.value->text()), tile.value->contentsRect().width())
            << tile.value->text().toStdString();
    }
    EXPECT_EQ(view.tiles()[2].value->text(), QStringLiteral("9,223,372,036,854,775,807"));

    // An ordinary record keeps the tiles' own size.
    view.setStats(UsageStats {});
    // The tiles' font must return to its normal style once the counts are ordinary again.
    EXPECT_EQ(view.tiles()[2].value->font(), zeriFont(ZeriTextStyle::title3, QFont::DemiBold));
}

} // namespace
