#pragma once

#include "Views/Kit/ZeriAnimation.h"
#include "Views/Popover/MenuBarNavigationState.h"
#include "Core/MenuBarPage.h"
#include "Views/Popover/StatisticsDataActions.h"

#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>

namespace tavirel {

class AppearancePreferences;
class Clock;
class MenuBarMainPage;
class PermissionFlowCoordinating;
class SubPageFrame;
class TavirelModel;
class UpdaterService;

// The root of the status item's popover: one fixed 460 × 716 view (shorter on a screen with less free
// height: the popup window then sets its height, and each page's body scrolls between its header and
// its footer) that shows exactly one page at a time and switches pages in place with a short spring,
// the main page entering from the leading edge and the others from the trailing edge. The current page
// lives in a MenuBarNavigationState, which may belong to someone else (the shell keeps its own so the
// page survives closing the popover). The root also decides once for its whole tree whether the glass
// or the solid look is drawn.
class MenuBarContentView final : public QWidget {
    Q_OBJECT

public:
    using Page = MenuBarPage;
    static constexpr int popoverContentWidth = 460;
    static constexpr int popoverContentHeight = 716;
    static QSize popoverContentSize() { return { popoverContentWidth, popoverContentHeight }; }
    // A page's title: its header's, and what a screen reader calls the view while it shows the page
    // ("Tavirel" for the main page).
    static QString pageTitle(Page page);

    // What the pages act through besides the model, the glass preference and the update service.
    struct Environment {
        PermissionFlowCoordinating* permissionFlow = nullptr; // the permissions card's grant buttons
        std::function<QPointF()> pointer;                     // where the pointer is, for the guide
        std::function<void()> showStatsWindow;                // "Open in Window"
        std::function<void()> quit;                           // the footer's "Quit Tavirel"
        std::function<void()> replayOnboarding;               // the settings page's "Replay Onboarding"
        const Clock* calendar = nullptr;                      // today, for the statistics page
        QString marketingVersion;                             // the about page's version
        StatisticsDataActions::Operations dataOperations;     // export, share image, delete
    };

    // `navigation` may be null: the view then makes its own, starting at `initialPage`.
    MenuBarContentView(TavirelModel& model, AppearancePreferences& appearance, UpdaterService& updater,
                       Environment environment, MenuBarNavigationState* navigation = nullptr,
                       Page initialPage = Page::main, std::optional<bool> liquidGlassOverride = std::nullopt,
                       QWidget* parent = nullptr);
    ~MenuBarContentView() override;

    TavirelModel& model() const { return model_; }
    AppearancePreferences& appearance() const { return appearance_; }
    UpdaterService& updater() const { return updater_; }
    MenuBarNavigationState& navigation() const { return *navigation_; }
    Page page() const { return navigation_->page(); }
    void setPage(Page page) { navigation_->setPage(page); }

    // The glass override when given, else the preference.
    bool liquidGlassEnabled() const;
    static bool effectiveLiquidGlass(std::optional<bool> override, bool preference) { return override.value_or(preference); }

    // The settings page's view state, which lives as long as this view: the delete confirmation and
    // the data actions' status line.
    StatisticsDataActions& dataActions() const { return *dataActions_; }

    QWidget* pageWidget(Page page) const { return pages_.at(page); }
    MenuBarMainPage* mainPage() const { return mainPage_; }
    // The page on screen; during a switch the incoming one.
    Page shownPage() const { return shownPage_; }
    bool isTransitionRunning() const { return switching_; }
    // The header of a page (the main page's header row, a sub-page's header row).
    QWidget* headerOf(Page page) const;
    // During a switch, the morphing header's frame in this view; none at rest.
    std::optional<QRectF> shownHeaderFrame() const;
    // Switches animate only while the view is on screen; tests may ask for them anyway.
    void setAnimatesWhileHidden(bool animates) { animatesWhileHidden_ = animates; }

    QSize sizeHint() const override { return popoverContentSize(); }
    // The least height at which every page still shows its header, its footer and some of its body.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Tab moves through the shown page's controls in reading order. A page switch by a key moves the
    // focus from the leaving page to the first control of the coming one, ringed; one by a click leaves
    // it with this view, so that the first Tab rings that first control. Back on the main page by a
    // key, the focus goes, ringed, to the control that opened the page left (Settings, Stats, the "…"
    // menu); by a click, it stays with this view as on any page opened by a click.
    bool focusNextPrevChild(bool next) override;
    // Each time the popup opens the view holds the focus itself, unringed, so that the first Tab
    // starts the shown page's reading order and Shift+Tab its end.
    void showEvent(QShowEvent* event) override;

private:
    class OutgoingLayer;
    class HeaderMorphLayer;

    void buildPages();
    void applyGlass();
    void switchTo(Page page);
    // Shows `page`, opened from `opener` on the main page, which takes the focus back afterwards.
    void openFromMain(Page page, QWidget* opener);
    void applyTransitionFrame();
    void finishTransition();
    // The shown page's first control takes the focus without a ring (ZeriKeyboardRule::placeFocus).
    void placeFocus();
    void layOutPages();

    TavirelModel& model_;
    AppearancePreferences& appearance_;
    UpdaterService& updater_;
    Environment environment_;
    MenuBarNavigationState* navigation_;
    std::optional<bool> liquidGlassOverride_;
    StatisticsDataActions* dataActions_;

    std::map<Page, QWidget*> pages_;
    MenuBarMainPage* mainPage_ = nullptr;
    Page shownPage_;
    Page fromPage_;
    OutgoingLayer* outgoing_ = nullptr;
    HeaderMorphLayer* headerMorph_ = nullptr;
    ZeriAnimatedValue transition_;
    bool switching_ = false;
    bool animatesWhileHidden_ = false;
    // The focus the page coming in takes once it rests, when the leaving page held it (or, going
    // back to the main page, whenever the page left was opened from a control there).
    std::optional<Qt::FocusReason> pendingFocus_;
    // The control of the main page that opened the page shown, and where a focus given back goes.
    QPointer<QWidget> opener_;
    QPointer<QWidget> pendingFocusTarget_;
};

} // namespace tavirel
