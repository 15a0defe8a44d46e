/*
 * Tests the popover footer. The fixture's `service` builds an UpdaterService whose engine factory
 * records the made FakeUpdateEngine in `engine`, and `footer` builds a shown view over that
 * service whose four commands append a page name to `pages`. The tests compare, for each update
 * state, the visible items with the model's item list and the update item's look. They also
 * trigger each command and menu entry, retry after a failure, shrink the update caption in a
 * narrow row, and sample the rendered progress bar's pixels. `service` must run before `footer`,
 * which borrows the service by reference.
 */
#include "Views/Popover/PopoverFooterView.h"
#include "Views/Popover/PopoverUpdateButton.h"

#include "../Kit/KitTestSupport.h"
#include "Platform/Settings/MemoryDefaults.h"
#include "Platform/Update/FakeUpdateEngine.h"
#include "Services/UpdaterService.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>

using namespace tavirel;
using tavirel::test::KitTest;
using S = UpdatePresentationState;
using I = PopoverFooterItem;

namespace {

// Each test makes its own service and view, so `engine` and `pages` start fresh for every test.
class PopoverFooterViewTest : public KitTest {
protected:
    // A service that never starts its engine, showing `state`.
    std::unique_ptr<UpdaterService> service(const S& state, std::optional<AvailableUpdate> update = std::nullopt,
        bool starting = false)
    {
        UpdaterService::Environment environment;
        environment.feedAddresses = UpdateFeedAddresses { "https://feeds.example/stable.json", "https://feeds.example/beta.json" };
        // The service owns the engine; `engine` is only a raw view of it, valid while that service
        // lives and still null if the factory is never called.
        environment.makeEngine = [this](UpdateEngineDelegate& delegate) {
            auto made = std::make_unique<FakeUpdateEngine>(delegate);
            engine = made.get();
            return made;
        };
        // `starting` is true only in the retry test, which reads `engine->checkCount` afterwards.
        return std::make_unique<UpdaterService>(starting, defaults, std::move(environment), update, state, "10");
    }

    std::unique_ptr<PopoverFooterView> footer(UpdaterService& updater)
    {
        // The commands' order is stats, settings, about, quit; each appends its own name, so
        // `pages` records the order in which they fired.
        auto view = std::make_unique<PopoverFooterView>(updater, PopoverFooterCommands {
            [this] { pages.push_back("stats"); },
            [this] { pages.push_back("settings"); },
            [this] { pages.push_back("about"); },
            [this] { pages.push_back("quit"); },
        });
        // Resized to a full row and shown, so the layout gives the items real widths and geometry.
        view->resize(460, PopoverFooterView::rowHeight);
        view->show();
        return view;
    }

    static QString accessibleValue(QWidget* widget)
    {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        return accessible ? accessible->text(QAccessible::Value) : QStringLiteral("<none>");
    }

    MemoryDefaults defaults;
    FakeUpdateEngine* engine = nullptr;
    std::vector<std::string> pages;
};

// How the update item looks in each update state.
TEST_F(PopoverFooterViewTest, UpdateItemInEveryState)
{
    struct Case {
        const char* what;
        S state;
        std::optional<AvailableUpdate> update;
        // `shown` is whether the update item takes a place in the footer; `bar` is the expected
        // progress fraction, empty when no bar is drawn.
        bool shown;
        bool clickable;
        std::optional<double> bar;
        const char* tooltip;
        const char* value;
    };
    const AvailableUpdate informationOnly("20", "2.0", std::string("https://example.org/2.0"), true);
    // Worked cases: 42 of 100 bytes gives a bar of 0.42, "Downloading 42%" and "42 percent"; an
    // unknown or zero total gives no bar and an ellipsis; extracting 0.125 is 12.5%, which shows
    // as 13%.
    const Case cases[] = {
        { "idle", S::Idle {}, std::nullopt, false, false, std::nullopt, "", "" },
        { "checking", S::Checking {}, std::nullopt, true, false, std::nullopt, "Checking\u2026", "" },
        { "available", S::Available {}, std::nullopt, true, true, std::nullopt, "Update available \u00B7 Install", "" },
        { "information only", S::Available {}, informationOnly, true, true, std::nullopt, "Update details", "" },
        { "downloading 42 of 100", S::Downloading { 42, 100 }, std::nullopt, true, false, 0.42, "Downloading 42%", "42 percent" },
        { "downloading, no size", S::Downloading { 42, std::nullopt }, std::nullopt, true, false, std::nullopt, "Downloading\u2026", "" },
        { "downloading, size 0", S::Downloading { 42, 0 }, std::nullopt, true, false, std::nullopt, "Downloading\u2026", "" },
        { "extracting 0.125", S::Extracting { 0.125 }, std::nullopt, true, false, 0.125, "Preparing 13%", "13 percent" },
        { "extracting", S::Extracting { std::nullopt }, std::nullopt, true, false, std::nullopt, "Preparing\u2026", "" },
        { "ready", S::ReadyToInstall {}, std::nullopt, true, true, std::nullopt, "Restart to install", "" },
        { "installing", S::Installing {}, std::nullopt, true, false, std::nullopt, "Installing\u2026", "" },
        { "up to date", S::UpToDate {}, std::nullopt, true, false, std::nullopt, "Up to date", "" },
        { "failed", S::Failed { "The feed could not be read." }, std::nullopt, true, true, std::nullopt,
            "The feed could not be read.", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto updater = service(c.state, c.update);
        const auto view = footer(*updater);
        // A shown item adds a divider and the update item after Settings, ahead of the flexible
        // space; the rest of the order never changes.
        const std::vector<I> expected = c.shown
            ? std::vector<I> { I::stats, I::divider, I::settings, I::divider, I::updateItem, I::flexibleSpace, I::divider, I::moreMenu }
            : std::vector<I> { I::stats, I::divider, I::settings, I::flexibleSpace, I::divider, I::moreMenu };
        EXPECT_EQ(view->visibleItems(), expected);
        // The model's pure item list must agree with what the view shows for the same
        // presentation.
        EXPECT_EQ(PopoverFooterModel::items(updater->footerPresentation()), expected);
        if (!c.shown)
            continue;
        PopoverUpdateButton* item = view->updateButton();
        EXPECT_EQ(item->isEnabled(), c.clickable);
        EXPECT_EQ(item->look().progress.has_value(), c.bar.has_value());
        if (c.bar) {
            EXPECT_DOUBLE_EQ(*item->look().progress, *c.bar);
        }
        EXPECT_EQ(item->toolTip(), c.tooltip);
        EXPECT_EQ(accessibleValue(item), c.value);
    }
}

TEST_F(PopoverFooterViewTest, ItemsLeadWhereTheyShould)
{
    const auto updater = service(S::Failed { "offline" }, std::nullopt, true);
    const auto view = footer(*updater);
    view->statsButton()->click();
    view->settingsButton()->click();
    const QList<QAction*> entries = view->moreMenu()->actions();
    // The More menu holds About, a separator and Quit, in that order.
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0]->text(), "About Tavirel");
    EXPECT_TRUE(entries[1]->isSeparator());
    EXPECT_EQ(entries[2]->text(), "Quit Tavirel");
    // Only the two real actions fire; with the two clicks above, `pages` ends as stats, settings,
    // about, quit.
    entries[0]->trigger();
    entries[2]->trigger();
    EXPECT_EQ(pages, (std::vector<std::string> { "stats", "settings", "about", "quit" }));
    EXPECT_EQ(view->moreButton()->toolTip(), "More");
    EXPECT_EQ(view->moreButton()->accessibleName(), "More");
    EXPECT_EQ(view->moreButton()->size(), QSize(46, 36));

    // A failure's item retries: a new check starts.
    const int checks = engine->checkCount;
    view->updateButton()->click();
    EXPECT_EQ(engine->checkCount, checks + 1);

    // The item follows the service: gone in idle, back with a new state.
    engine->delegate().userInitiatedCheckBegan();
    EXPECT_EQ(view->updateButton()->look().title, "Checking\u2026");
    EXPECT_FALSE(view->updateButton()->isEnabled());
}

TEST_F(PopoverFooterViewTest, LongCaptionShrinksBeforeItIsCutAndThePageButtonsKeepTheirWidth)
{
    // The scale is room over need, clamped between 0.78 and 1: 120 of 100 gives 1.0, 90 gives 0.9,
    // and 50 would be 0.5 but stops at 0.78.
    EXPECT_DOUBLE_EQ(PopoverUpdateButton::captionScale(100, 120), 1.0);
    EXPECT_DOUBLE_EQ(PopoverUpdateButton::captionScale(100, 90), 0.9);
    EXPECT_DOUBLE_EQ(PopoverUpdateButton::captionScale(100, 50), 0.78);

    const auto updater = service(S::Available {});
    const auto view = footer(*updater);
    // Read before narrowing, so the check below shows that squeezing the row does not squeeze the
    // page buttons.
    const int statsWidth = view->statsButton()->sizeHint().width();
    view->resize(250, PopoverFooterView::rowHeight);
    layOut(view.get());
    EXPECT_EQ(view->statsButton()->width(), statsWidth);
    PopoverUpdateButton* item = view->updateButton();
    // The update item takes the squeeze, staying between its minimum and preferred widths.
    EXPECT_LT(item->width(), item->sizeHint().width());
    EXPECT_GE(item->width(), item->minimumSizeHint().width());
    save(renderOver(view.get(), QColor(40, 40, 44)), "popover-footer-narrow");
}

TEST_F(PopoverFooterViewTest, RendersTheProgressBar)
{
    // 50 of 100 fills exactly the left half of the bar.
    const auto updater = service(S::Downloading { 50, 100 });
    const auto view = footer(*updater);
    const QImage image = renderOver(view.get(), QColor(40, 40, 44));
    save(image, "popover-footer-downloading");
    PopoverUpdateButton* item = view->updateButton();
    const QRect frame(item->mapTo(view.get(), QPoint(0, 0)), item->size());
    // The bar's filled half is the accent colour, its other half is not.
    const int y = frame.bottom() - 2;
    const QColor accent = ZeriColor::accent().resolve(item);
    // The bar is inset 8 pixels on each side; the samples sit at a quarter and three quarters of
    // it, for example 8+46 and 8+138 pixels from the left edge of a 200-pixel item.
    const QColor filled = image.pixelColor(frame.left() + 8 + (frame.width() - 16) / 4, y);
    const QColor empty = image.pixelColor(frame.left() + 8 + 3 * (frame.width() - 16) / 4, y);
    // Only the blue channel is compared: the filled sample within 30 of the accent, the empty one
    // more than 60 away.
    EXPECT_LT(std::abs(filled.blue() - accent.blue()), 30) << filled.name().toStdString();
    EXPECT_GT(std::abs(empty.blue() - accent.blue()), 60) << empty.name().toStdString();
}

} // namespace
