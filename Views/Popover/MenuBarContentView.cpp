#include "Views/Popover/MenuBarContentView.h"

#include "Platform/Locale/TextFromUtf8.h"
#include "Platform/Log/Log.h"
#include "Platform/Session/AccessibleRole.h"
#include "Services/AppearancePreferences.h"
#include "Stores/TavirelModel.h"
#include "Views/Kit/ZeriKeyboardRule.h"
#include "Views/Kit/ZeriGlassEnvironment.h"
#include "Views/Kit/ZeriHoverButton.h"
#include "Views/Popover/AboutView.h"
#include "Views/Popover/MenuBarMainPage.h"
#include "Views/Popover/MenuBarPageTransition.h"
#include "Views/Popover/NowCardView.h"
#include "Views/Popover/SettingsPageView.h"
#include "Views/Popover/OpenInWindowButton.h"
#include "Views/Popover/PopoverFooterView.h"
#include "Views/Popover/ShortcutEditorView.h"
#include "Views/Popover/SubPageFrame.h"
#include "Views/Stats/StatsView.h"

#include <QGraphicsOpacityEffect>
#include <QLayout>
#include <QPainter>
#include <QShowEvent>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace tavirel {

namespace {

// A widget's picture over nothing. grab() first fills it with the window colour, which in the glass
// look stands as an opaque slab over the popover's own surface for as long as the switch runs.
QPixmap pagePictureOf(QWidget* widget)
{
    const qreal ratio = widget->devicePixelRatioF();
    QPixmap picture(widget->size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    widget->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    return picture;
}

} // namespace

// The page that leaves, as a picture taken when the switch began, shrinking and fading.
class MenuBarContentView::OutgoingLayer final : public QWidget {
public:
    explicit OutgoingLayer(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }
    void setPicture(const QPixmap& picture) { picture_ = picture; }
    void setLayer(const MenuBarPageTransition::Layer& layer)
    {
        layer_ = layer;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setOpacity(std::clamp(layer_.opacity, 0.0, 1.0));
        const QPointF centre = QRectF(rect()).center();
        painter.translate(centre.x() + layer_.offsetX, centre.y());
        painter.scale(layer_.scale, layer_.scale);
        painter.translate(-centre);
        painter.drawPixmap(QRectF(rect()), picture_, QRectF(picture_.rect()));
    }

private:
    QPixmap picture_;
    MenuBarPageTransition::Layer layer_ { 0, 1, 1 };
};

// The page header while the pages switch: the leaving header's picture and the coming one's, drawn in
// one frame that moves from the leaving header's place and size to the coming one's, the first fading
// out as the second fades in. The real headers stay hidden (keeping their room) meanwhile.
class MenuBarContentView::HeaderMorphLayer final : public QWidget {
public:
    explicit HeaderMorphLayer(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }
    void begin(const QPixmap& leaving, const QRectF& from, const QPixmap& coming, const QRectF& to)
    {
        leaving_ = leaving;
        coming_ = coming;
        from_ = from;
        to_ = to;
    }
    void setProgress(double progress, double fade)
    {
        frame_ = MenuBarPageTransition::headerFrame(from_, to_, progress);
        fade_ = std::clamp(fade, 0.0, 1.0);
        update();
    }
    QRectF frame() const { return frame_; }
    void end()
    {
        leaving_ = coming_ = QPixmap();
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const auto draw = [&](const QPixmap& picture, double opacity) {
            if (picture.isNull() || opacity <= 0)
                return;
            painter.setOpacity(opacity);
            painter.drawPixmap(frame_, picture, QRectF(picture.rect()));
        };
        draw(leaving_, 1 - fade_);
        draw(coming_, fade_);
    }

private:
    QPixmap leaving_;
    QPixmap coming_;
    QRectF from_;
    QRectF to_;
    QRectF frame_;
    double fade_ = 0;
};

MenuBarContentView::MenuBarContentView(TavirelModel& model, AppearancePreferences& appearance, UpdaterService& updater,
                                       Environment environment, MenuBarNavigationState* navigation, Page initialPage,
                                       std::optional<bool> liquidGlassOverride, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , appearance_(appearance)
    , updater_(updater)
    , environment_(std::move(environment))
    , navigation_(navigation ? navigation : new MenuBarNavigationState(initialPage, this))
    , liquidGlassOverride_(liquidGlassOverride)
    , dataActions_(new StatisticsDataActions(environment_.dataOperations, this))
    , shownPage_(navigation_->page())
    , fromPage_(navigation_->page())
    , transition_(1.0, [weak = QPointer<MenuBarContentView>(this)] {
        if (weak)
            weak->applyTransitionFrame();
    })
{
    setFixedSize(popoverContentSize());
    // While the pages switch, the view holds the focus: a screen reader hears the page it goes to.
    AccessibleRole::set(this, QAccessible::Grouping);
    setAccessibleName(pageTitle(shownPage_));
    ZeriKeyboardRule::install();
    buildPages();
    outgoing_ = new OutgoingLayer(this);
    headerMorph_ = new HeaderMorphLayer(this);
    for (auto& [page, widget] : pages_) {
        // A header hidden while it morphs keeps its room, so its page does not move up under it.
        QWidget* header = headerOf(page);
        QSizePolicy policy = header->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        header->setSizePolicy(policy);
    }
    for (auto& [page, widget] : pages_)
        widget->setVisible(page == shownPage_);
    layOutPages();
    applyGlass();
    connect(&appearance_, &AppearancePreferences::liquidGlassEnabledChanged, this, [this] {
        if (!liquidGlassOverride_)
            applyGlass();
    });
    connect(navigation_, &MenuBarNavigationState::pageChanged, this, &MenuBarContentView::switchTo);
}

MenuBarContentView::~MenuBarContentView() = default;

void MenuBarContentView::buildPages()
{
    const auto back = [this] { setPage(Page::main); };

    mainPage_ = new MenuBarMainPage(model_, *environment_.permissionFlow, environment_.pointer,
        [this] { openFromMain(Page::shortcuts, nullptr); }, this);
    const auto footer = std::make_shared<QPointer<PopoverFooterView>>();
    *footer = new PopoverFooterView(updater_,
        { [this, footer] { openFromMain(Page::stats, *footer ? (*footer)->statsButton() : nullptr); },
            [this, footer] { openFromMain(Page::settings, *footer ? (*footer)->settingsButton() : nullptr); },
            [this, footer] { openFromMain(Page::about, *footer ? (*footer)->moreButton() : nullptr); },
            [this] {
                if (environment_.quit)
                    environment_.quit();
            } });
    mainPage_->setFooter(*footer);
    mainPage_->setNowCardRows(new NowCardView(model_));
    pages_[Page::main] = mainPage_;

    pages_[Page::settings] = new SubPageFrame(pageTitle(Page::settings), QStringLiteral("Overlay and app preferences"),
        QStringLiteral("gearshape.fill"),
        new SettingsPageView(model_, appearance_, updater_, *dataActions_, [this] {
            if (environment_.replayOnboarding)
                environment_.replayOnboarding();
        }),
        back, nullptr, this);

    pages_[Page::about] = new SubPageFrame(pageTitle(Page::about), std::nullopt, QStringLiteral("info.circle.fill"),
        new AboutView(model_, environment_.marketingVersion), back, nullptr, this);

    auto* editorBox = new QWidget;
    auto* editorPadding = new QVBoxLayout(editorBox);
    editorPadding->setContentsMargins(4, 4, 4, 4);
    auto* editor = new ShortcutEditorView(model_);
    editorPadding->addWidget(editor);
    pages_[Page::shortcuts] = new SubPageFrame(pageTitle(Page::shortcuts), QStringLiteral("Record a key combination"),
        QStringLiteral("command"), editorBox, back, nullptr, this);

    auto* openInWindow = new OpenInWindowButton;
    connect(openInWindow, &QAbstractButton::clicked, this, [this] {
        if (environment_.showStatsWindow)
            environment_.showStatsWindow();
    });
    QWidget* stats = environment_.calendar ? static_cast<QWidget*>(new StatsView(model_.statsStore(), *environment_.calendar, false))
                                           : new QWidget;
    pages_[Page::stats] = new SubPageFrame(pageTitle(Page::stats), QStringLiteral("Counted and stored on this computer"),
        QStringLiteral("chart.bar.fill"), stats, back, openInWindow, this);
}

QSize MenuBarContentView::minimumSizeHint() const
{
    int height = 0;
    for (const auto& [page, widget] : pages_)
        height = std::max(height, widget->minimumSizeHint().height());
    return { popoverContentWidth, std::min(height, popoverContentHeight) };
}

QString MenuBarContentView::pageTitle(Page page)
{
    switch (page) {
    case Page::main:
        return QStringLiteral("Tavirel");
    case Page::settings:
        return QStringLiteral("Settings");
    case Page::about:
        return QStringLiteral("About");
    case Page::shortcuts:
        return QStringLiteral("Custom Shortcuts");
    case Page::stats:
        return QStringLiteral("Stats");
    }
    return { };
}

QWidget* MenuBarContentView::headerOf(Page page) const
{
    if (page == Page::main)
        return mainPage_->header();
    return static_cast<SubPageFrame*>(pages_.at(page))->header();
}

std::optional<QRectF> MenuBarContentView::shownHeaderFrame() const
{
    if (!switching_)
        return std::nullopt;
    return headerMorph_->frame();
}

bool MenuBarContentView::liquidGlassEnabled() const
{
    return effectiveLiquidGlass(liquidGlassOverride_, appearance_.liquidGlassEnabled());
}

void MenuBarContentView::applyGlass()
{
    ZeriGlass::setEnabled(this, liquidGlassEnabled());
    update();
}

void MenuBarContentView::openFromMain(Page page, QWidget* opener)
{
    opener_ = opener;
    setPage(page);
}

void MenuBarContentView::switchTo(Page page)
{
    if (page == shownPage_)
        return; // the page already shown: no transition
    finishTransition();
    QWidget* leaving = pages_.at(shownPage_);
    QWidget* coming = pages_.at(page);
    QWidget* focused = window()->focusWidget();
    // Leaving the main page: what opened the page, else the control that held the focus.
    if (shownPage_ == Page::main && !opener_ && focused && leaving->isAncestorOf(focused))
        opener_ = focused;
    else if (shownPage_ != Page::main && page != Page::main)
        opener_ = nullptr;
    // Back on the main page by a key, the opener takes the focus again, ringed (a click leaves it with this
    // view, as any page opened by a click does).
    QWidget* focusTarget = page == Page::main ? opener_.data() : nullptr;
    if (page == Page::main)
        opener_ = nullptr;
    fromPage_ = shownPage_;
    shownPage_ = page;
    setAccessibleName(pageTitle(page));
    if (!isVisible() && !animatesWhileHidden_) {
        coming->show();
        leaving->hide(); // a focus inside moves to the coming page (focusNextPrevChild)
        return;
    }
    // While the pages move, their headers are hidden and stand in as pictures: the view holds a focus
    // that was in the leaving page, and hands it to the coming page once that page rests.
    // The view's own focus, held since the popup opened, stands for the page shown.
    const bool focusInLeaving = focused && (focused == this || leaving->isAncestorOf(focused));
    if (focusInLeaving || (focusTarget && isActiveWindow())) {
        pendingFocus_ = ZeriKeyboardRule::reasonForLastInput(window());
        pendingFocusTarget_ = focusTarget;
        setFocus(Qt::OtherFocusReason);
    }
    // The two headers, where they rest in this view, and their pictures; then the pages without them.
    QWidget* leavingHeader = headerOf(fromPage_);
    QWidget* comingHeader = headerOf(page);
    const QRectF from(leavingHeader->mapTo(this, QPoint(0, 0)), QSizeF(leavingHeader->size()));
    const QPixmap leavingHeaderPicture = pagePictureOf(leavingHeader);
    coming->move(0, 0);
    coming->show();
    if (coming->layout())
        coming->layout()->activate();
    const QRectF to(comingHeader->mapTo(this, QPoint(0, 0)), QSizeF(comingHeader->size()));
    const QPixmap comingHeaderPicture = pagePictureOf(comingHeader);
    leavingHeader->hide();
    comingHeader->hide();

    outgoing_->setPicture(pagePictureOf(leaving));
    outgoing_->setGeometry(rect());
    leaving->hide();
    leavingHeader->show(); // at rest, out of sight
    outgoing_->show();
    outgoing_->raise();
    coming->setGraphicsEffect(new QGraphicsOpacityEffect(coming));
    coming->raise();
    headerMorph_->begin(leavingHeaderPicture, from, comingHeaderPicture, to);
    headerMorph_->setGeometry(rect());
    headerMorph_->show();
    headerMorph_->raise();
    transition_.jumpTo(0.0);
    switching_ = true;
    transition_.animateTo(1.0, MenuBarPageTransition::animation);
    applyTransitionFrame();
}

void MenuBarContentView::applyTransitionFrame()
{
    if (!switching_)
        return;
    if (!transition_.isAnimating()) {
        finishTransition();
        return;
    }
    const auto frame = MenuBarPageTransition::frame(fromPage_, shownPage_, transition_.value(), width());
    QWidget* coming = pages_.at(shownPage_);
    coming->move(int(std::lround(frame.incoming.offsetX)), 0);
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(coming->graphicsEffect()))
        effect->setOpacity(frame.incoming.opacity);
    outgoing_->setLayer(frame.outgoing);
    headerMorph_->setProgress(transition_.value(), frame.incoming.opacity);
}

void MenuBarContentView::finishTransition()
{
    if (!switching_)
        return;
    switching_ = false;
    transition_.jumpTo(1.0);
    outgoing_->hide();
    outgoing_->setPicture(QPixmap());
    headerMorph_->end();
    headerOf(shownPage_)->show();
    QWidget* coming = pages_.at(shownPage_);
    coming->setGraphicsEffect(nullptr);
    coming->move(0, 0);
    // Keys played from outside (a test on the real display) wait for the page to rest: a control still
    // moving in is one Space and Return do not press.
    Log::debug("Popover", QStringLiteral("Popover page %1 at rest").arg(textFromUtf8(storedName(shownPage_))));
    // Only while nothing else took the focus meanwhile.
    const QPointer<QWidget> target = std::exchange(pendingFocusTarget_, nullptr);
    if (const auto reason = std::exchange(pendingFocus_, std::nullopt); reason && window()->focusWidget() == this) {
        // A page opened by a click, the main page included, puts the focus on its first control without
        // a ring, as the page the popup opens on does: a screen reader names that control, and the first
        // Tab rings it where it is rather than go on past it.
        if (*reason == Qt::OtherFocusReason)
            placeFocus();
        else if (target && target->isVisibleTo(coming) && target->isEnabled())
            target->setFocus(*reason);
        else
            ZeriKeyboardRule::focusFirst(coming, *reason);
    }
}

void MenuBarContentView::layOutPages()
{
    for (auto& [page, widget] : pages_)
        widget->setGeometry(rect());
    outgoing_->setGeometry(rect());
    headerMorph_->setGeometry(rect());
}

void MenuBarContentView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOutPages();
}

void MenuBarContentView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window made active with no focus of its own gives it, silently, to the first control in the
    // order the widgets were made, or it keeps the control that held it when the popup last closed.
    // The popup opens with the focus on its page's first control instead, unringed.
    if (!event->spontaneous())
        placeFocus();
}

void MenuBarContentView::placeFocus()
{
    if (!ZeriKeyboardRule::placeFocus(pages_.at(shownPage_)))
        setFocus(Qt::OtherFocusReason);
}

bool MenuBarContentView::focusNextPrevChild(bool next)
{
    return ZeriKeyboardRule::moveFocus(pages_.at(shownPage_), next);
}

void MenuBarContentView::paintEvent(QPaintEvent*)
{
    // Glass: the popover's own surface shows through. Solid: the window background.
    if (liquidGlassEnabled())
        return;
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
}

} // namespace tavirel
