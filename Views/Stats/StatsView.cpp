/*
 * Builds the statistics page once and then only refills it: an optional header, three glass tiles,
 * a chart card and a breakdown card. Pointers to every changing text and to the chart are kept in
 * members. Each call to setStats pushes new values from StatsViewModel into those pointers without
 * creating widgets. The store-backed constructor delegates to the clock-only one, so all widgets
 * exist before the first setStats. It then re-reads the store's published record at every
 * statsChanged signal. Tile values watch their own resizes through the event filter and shrink
 * their font until the count fits.
 */
#include "Views/Stats/StatsView.h"

#include "Services/UsageStatsStore.h"
#include "Views/Kit/GlassSurfaceLook.h"
#include "Views/Stats/StatsDayChart.h"
#include "Views/Stats/StatsViewModel.h"
#include "Views/Kit/ZeriCard.h"
#include "Views/Kit/ZeriGlassEnvironment.h"
#include "Views/Kit/ZeriKeyboardRule.h"
#include "Views/Kit/ZeriLabel.h"
#include "Views/Kit/ZeriText.h"
#include "Views/Kit/ZeriTextStyle.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include "Views/Kit/ZeriGlassSurface.h"

namespace tavirel {

namespace {

// A hairline across the card in the separator colour.
class Divider final : public QWidget {
public:
    explicit Divider(QWidget* parent = nullptr) : QWidget(parent)
    {
        // Exactly one pixel tall and as wide as the layout allows, so it reads as a hairline
        // across the whole card.
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The separator colour is resolved at each paint rather than stored, so a palette or theme
        // change shows on the next repaint.
        QPainter(this).fillRect(rect(), ZeriColor::separator().resolve(this));
    }
};

// A symbol alone, in the accent colour, at a system-font size.
ZeriLabel* accentSymbol(const QString& symbol, qreal pointSize)
{
    auto* label = new ZeriLabel(symbol, QString(), zeriSystemFont(pointSize, QFont::DemiBold));
    label->setColor(ZeriColor::accent());
    return label;
}

QVBoxLayout* column(QWidget* owner, int spacing, int margin = 0)
{
    // The layout is installed on `owner` directly, with the same margin on all four sides and no
    // margin by default.
    auto* layout = new QVBoxLayout(owner);
    layout->setSpacing(spacing);
    layout->setContentsMargins(margin, margin, margin, margin);
    return layout;
}

} // namespace

// Every widget is made before the final setStats call, which writes through tiles_, emptyState_,
// chart_ and rows_; calling it earlier would dereference null pointers.
StatsView::StatsView(const Clock& calendar, bool showsHeader, QWidget* parent)
    : QWidget(parent), calendar_(calendar)
{
    // Its window (the Stats window) has the keyboard of every window of the program.
    ZeriKeyboardRule::install();
    // The outer padding belongs to the statistics window, so it applies only when the header is
    // shown; as a popover page the stack runs edge to edge.
    auto* stack = column(this, int(StatsViewModel::stackSpacing), showsHeader ? int(StatsViewModel::windowPadding) : 0);
    if (showsHeader) {
        header_ = makeHeader();
        stack->addWidget(header_);
    }
    stack->addWidget(makeTiles());
    chartCard_ = makeChartCard();
    stack->addWidget(chartCard_);
    breakdownCard_ = makeBreakdownCard();
    stack->addWidget(breakdownCard_);
    // The stretch takes any extra height, so the cards stay packed at the top of a taller window.
    stack->addStretch(1);
    ZeriGlass::zeriGlassContainer(this, StatsViewModel::stackSpacing);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Starts from an empty record, so the texts, bars and rows show the model's values for no
    // activity until real data arrives.
    setStats(UsageStats {});
}

StatsView::StatsView(const UsageStatsStore& store, const Clock& calendar, bool showsHeader, QWidget* parent)
    : StatsView(calendar, showsHeader, parent)
{
    setStats(store.stats());
    // The lambda holds `store` by reference, which is why the store must outlive the view. Using
    // `this` as the context ends the connection when the view is destroyed.
    connect(&store, &UsageStatsStore::statsChanged, this, [this, &store] { setStats(store.stats()); });
}

void StatsView::setStats(const UsageStats& stats)
{
    stats_ = stats;
    const UsageDay totals = stats_.totals();
    // The model returns exactly three tiles, in the same order makeTiles used to fill tiles_, so
    // index i addresses the same tile in both arrays.
    const auto tiles = StatsViewModel::headlineTiles(totals);
    for (size_t i = 0; i < tiles.size(); ++i) {
        tiles_[i].value->setText(tiles[i].value);
        // The new text may be wider than the last one, so the font is refitted now rather than
        // waiting for a resize.
        fitTileValue(tiles_[i].value);
    }

    const auto empty = StatsViewModel::emptyState(totals);
    // The note is shown only while the model reports no activity; otherwise it is hidden and its
    // text cleared.
    emptyState_->setVisible(empty.has_value());
    emptyState_->setText(empty.value_or(QString()));
    // Marks and the screen-reader text come from the same point list as the bars, so labels, bars
    // and spoken summary always describe the same days.
    const auto points = StatsViewModel::chartPoints(stats_, calendar_.now(), calendar_);
    chart_->setPoints(points, StatsViewModel::chartMarks(points, calendar_));
    chart_->setReading(StatsViewModel::chartReading(points, calendar_));

    const auto rows = StatsViewModel::breakdownRows(totals);
    // Bounded by both counts, so a model returning a different number of rows than
    // makeBreakdownCard built cannot index past rows_.
    for (size_t i = 0; i < rows.size() && i < rows_.size(); ++i) {
        rows_[i].detail->setText(rows[i].detail);
        // A row whose model has no equivalent (the secondary-control row) hides that line instead
        // of leaving an empty gap.
        rows_[i].equivalent->setVisible(rows[i].equivalent.has_value());
        rows_[i].equivalent->setText(rows[i].equivalent.value_or(QString()));
    }
}

QWidget* StatsView::makeHeader()
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);

    // A 44-pixel glass circle centring a 22-point accent symbol through a zero-spacing column.
    ZeriGlassSurface* circle = ZeriGlassSurface::circle(ZeriHeaderGlass::tint);
    circle->setFixedSize(44, 44);
    auto* inCircle = column(circle, 0);
    inCircle->addWidget(accentSymbol(StatsViewModel::headerSymbol, 22), 0, Qt::AlignCenter);
    row->addWidget(circle, 0, Qt::AlignVCenter);

    auto* texts = new QWidget;
    auto* textColumn = column(texts, 3);
    textColumn->addWidget(new ZeriText(StatsViewModel::headerTitle, zeriFont(ZeriTextStyle::headline)));
    auto* subtitle = new ZeriText(StatsViewModel::headerSubtitle, zeriFont(ZeriTextStyle::caption),
                                  StatsViewModel::secondaryText());
    subtitle->setWrapping(true);
    textColumn->addWidget(subtitle);
    row->addWidget(texts, 1, Qt::AlignVCenter);
    return header;
}

bool StatsView::eventFilter(QObject* watched, QEvent* event)
{
    // Only a resize of one of the three tile value texts triggers a refit; every event still goes
    // on to the base filter.
    if (event->type() == QEvent::Resize) {
        for (const Tile& tile : tiles_) {
            if (tile.value == watched)
                fitTileValue(tile.value);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void StatsView::fitTileValue(ZeriText* value)
{
    // Starts again from the full style size each time, so a tile that widens lets its text grow
    // back.
    QFont font = zeriFont(ZeriTextStyle::title3, QFont::DemiBold);
    // A width of zero (before the first layout) skips shrinking entirely.
    const int room = value->contentsRect().width();
    // Shrinks one pixel at a time down to a floor of 6 pixels. For example, a count 10 pixels too
    // wide steps down until its advance fits the room or the floor is reached.
    while (room > 0 && font.pixelSize() > 6 && QFontMetrics(font).horizontalAdvance(value->text()) > room)
        font.setPixelSize(font.pixelSize() - 1);
    // Only an actual change is applied, so a resize that keeps the same size causes no further
    // relayout.
    if (font != value->font())
        value->setFont(font);
}

QWidget* StatsView::makeTiles()
{
    auto* strip = new QWidget;
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(int(StatsViewModel::tileSpacing));
    // Built from an empty day only to get the symbols and labels; the values are replaced by
    // setStats.
    const auto tiles = StatsViewModel::headlineTiles(UsageDay {});
    for (size_t i = 0; i < tiles.size(); ++i) {
        ZeriGlassSurface* surface = ZeriGlassSurface::card();
        // Ignoring the text's width lets the equal stretch factors alone divide the row, so a long
        // count cannot widen its tile.
        surface->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred); // the three share the row equally
        auto* stack = column(surface, 4, 14);
        stack->addWidget(accentSymbol(tiles[i].systemImage, 12), 0, Qt::AlignLeft);
        auto* value = new ZeriText(tiles[i].value, zeriFont(ZeriTextStyle::title3, QFont::DemiBold));
        // Lets this view's eventFilter see the value's resizes and refit it to its new width.
        value->installEventFilter(this);
        stack->addWidget(value);
        auto* label = new ZeriText(tiles[i].label, zeriFont(ZeriTextStyle::caption), StatsViewModel::secondaryText());
        label->setWrapping(true);
        stack->addWidget(label);
        stack->addStretch(1); // a tile taller than its texts, beside one that wraps, keeps them on top
        row->addWidget(surface, 1);
        tiles_[i] = { surface, value, label };
    }
    return strip;
}

ZeriCard* StatsView::makeChartCard()
{
    auto* body = new QWidget;
    auto* stack = column(body, int(ZeriCardModel::defaultSpacing));
    emptyState_ = new ZeriText(StatsViewModel::emptyText, zeriFont(ZeriTextStyle::caption),
                               StatsViewModel::secondaryText());
    emptyState_->setWrapping(true);
    stack->addWidget(emptyState_);
    // Placed under the empty-state note, which setStats shows or hides.
    chart_ = new StatsDayChart;
    stack->addWidget(chart_);
    return new ZeriCard(StatsViewModel::chartTitle, StatsViewModel::chartSymbol, body);
}

ZeriCard* StatsView::makeBreakdownCard()
{
    auto* body = new QWidget;
    auto* stack = column(body, int(ZeriCardModel::defaultSpacing));
    // Rows are built from an empty day for their symbols and titles. Their order fixes rows_,
    // which setStats fills by the same index.
    for (const StatsBreakdownRow& model : StatsViewModel::breakdownRows(UsageDay {})) {
        auto* line = new QWidget;
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        ZeriLabel* symbol = accentSymbol(model.systemImage, 12);
        auto* symbolBox = new QWidget;
        symbolBox->setFixedWidth(20);
        column(symbolBox, 0)->addWidget(symbol, 0, Qt::AlignCenter);
        row->addWidget(symbolBox, 0, Qt::AlignVCenter);
        auto* title = new ZeriText(model.title, zeriFont(ZeriTextStyle::subheadline, QFont::Medium));
        row->addWidget(title, 0, Qt::AlignVCenter);

        // The trailing texts take all the width the title leaves, flush right, and wrap only when
        // that is not enough.
        auto* trailing = new QWidget;
        auto* trailingColumn = column(trailing, 1);
        auto* detail = new ZeriText(model.detail, zeriFont(ZeriTextStyle::caption), StatsViewModel::secondaryText());
        detail->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        detail->setWrapping(true);
        // Detail wraps to at most two lines; the equivalent line below it never wraps.
        detail->setMaximumLines(2);
        trailingColumn->addWidget(detail);
        auto* equivalent = new ZeriText(model.equivalent.value_or(QString()), zeriFont(ZeriTextStyle::caption2),
                                        StatsViewModel::tertiaryText());
        equivalent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        trailingColumn->addWidget(equivalent);
        row->addWidget(trailing, 1, Qt::AlignVCenter);

        stack->addWidget(line);
        rows_.push_back({ title, detail, equivalent });
    }
    // Separates the per-feature rows from the estimate footnote that explains the press counts.
    stack->addWidget(new Divider);
    auto* footnote = new ZeriText(StatsViewModel::footnote, zeriFont(ZeriTextStyle::caption2),
                                  StatsViewModel::tertiaryText());
    footnote->setWrapping(true);
    stack->addWidget(footnote);
    return new ZeriCard(StatsViewModel::breakdownTitle, StatsViewModel::breakdownSymbol, body);
}

} // namespace tavirel
