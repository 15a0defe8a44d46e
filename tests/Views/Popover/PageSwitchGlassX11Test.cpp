// The glass popover on a real X screen with a compositor, held half-way through a page switch: the
// header strip and the page area must show the popover's own surface there, exactly as at rest, not a
// window-coloured slab behind the morphing header or a box where the leaving page fades.

#include "PopoverTestRig.h"
#include "Views/Kit/ZeriHoverButton.h"
#include "Views/Popover/PopoverFooterView.h"
#include "Views/Popover/StatusPopover.h"
#include "Views/Popover/MenuBarMainPage.h"
#include "support/GrabWhenStill.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <vector>

using namespace tavirel;
using P = MenuBarPage;

namespace {

// What the screen shows of `window` once the X server and the compositor have caught up.
QImage grabStill(const QWidget& window)
{
    const QRect area = window.frameGeometry();
    return test::grabWhenStill([area] { return test::grabScreen(area); });
}

struct Span {
    double left;
    double right;
};

// The stretches of a header's width that none of its parts cover, placed in `frame` (the header's
// picture drawn into that rectangle).
std::vector<Span> bareSpans(const QWidget* header, const QRectF& frame)
{
    std::vector<Span> covered;
    for (const QWidget* part : header->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!part->isHidden())
            covered.push_back({ double(part->geometry().left()), double(part->geometry().right() + 1) });
    std::sort(covered.begin(), covered.end(), [](const Span& a, const Span& b) { return a.left < b.left; });
    std::vector<Span> bare;
    double x = 0;
    for (const Span& part : covered) {
        if (part.left > x)
            bare.push_back({ x, part.left });
        x = std::max(x, part.right);
    }
    if (x < header->width())
        bare.push_back({ x, double(header->width()) });
    const double scale = frame.width() / header->width();
    for (Span& span : bare)
        span = { frame.left() + span.left * scale, frame.left() + span.right * scale };
    return bare;
}

std::vector<Span> intersect(const std::vector<Span>& a, const std::vector<Span>& b)
{
    std::vector<Span> both;
    for (const Span& x : a)
        for (const Span& y : b)
            if (std::min(x.right, y.right) > std::max(x.left, y.left))
                both.push_back({ std::max(x.left, y.left), std::min(x.right, y.right) });
    return both;
}

bool sameColour(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 4 && std::abs(qGreen(a) - qGreen(b)) <= 4 && std::abs(qBlue(a) - qBlue(b)) <= 4;
}

std::string colourText(QRgb c)
{
    return QColor(c).name().toStdString();
}

class PageSwitchGlassX11 : public test::PopoverTest {
protected:
    QRectF restingFrame(MenuBarContentView* view, P page) const
    {
        QWidget* header = view->headerOf(page);
        return QRectF(header->mapTo(view, QPoint(0, 0)), QSizeF(header->size()));
    }

    // The shown page's control that a person would click to go on.
    static QAbstractButton* control(MenuBarContentView* view, const char* name)
    {
        PopoverFooterView* footer = view->mainPage()->findChild<PopoverFooterView*>();
        if (QLatin1String(name) == QLatin1String("Stats"))
            return footer->statsButton();
        if (QLatin1String(name) == QLatin1String("Settings"))
            return footer->settingsButton();
        for (QAbstractButton* button : view->pageWidget(view->page())->findChildren<QAbstractButton*>())
            if (button->accessibleName() == QLatin1String(name) && button->isVisible())
                return button;
        return nullptr;
    }
};

TEST_F(PageSwitchGlassX11, HalfWayThroughASwitchTheHeaderStripAndPageAreaShowThePopoverSurfaceAsAtRest)
{
    setCompositor(true);
    // A bright backdrop, so the see-through surface and an opaque one cannot look alike.
    QWidget backdrop(nullptr, Qt::FramelessWindowHint);
    backdrop.setAutoFillBackground(true);
    QPalette bright = backdrop.palette();
    bright.setColor(QPalette::Window, QColor(230, 120, 40));
    backdrop.setPalette(bright);
    backdrop.setGeometry(0, 0, 800, 900);
    backdrop.show();
    ASSERT_TRUE(test::pollUntil([&] { return backdrop.windowHandle() && backdrop.windowHandle()->isExposed(); }));

    auto content = makeContent();
    MenuBarContentView* view = content.get();
    ASSERT_TRUE(view->liquidGlassEnabled()) << "the glass look is the default";
    StatusPopover popover(content.release());
    popover.presentAt(QPoint(150, 60));
    ASSERT_TRUE(test::pollUntil([&] { return popover.windowHandle() && popover.windowHandle()->isExposed(); }));

    const struct {
        const char* control;
        P to;
    } steps[] = { { "Settings", P::settings }, { "Back", P::main }, { "Stats", P::stats }, { "Back", P::main } };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.control);
        const P from = view->page();
        const QRectF fromFrame = restingFrame(view, from);
        const QImage atRestBefore = grabStill(popover);

        QAbstractButton* button = control(view, step.control);
        ASSERT_NE(button, nullptr);
        click(button, QPointF(button->width() / 2.0, button->height() / 2.0));
        ASSERT_EQ(view->page(), step.to);
        ASSERT_TRUE(view->isTransitionRunning());
        scheduler.advance(0.08); // about half-way, and held there: time moves only when told
        const QImage halfWay = grabStill(popover);
        ASSERT_TRUE(view->isTransitionRunning());
        const QRectF midFrame = *view->shownHeaderFrame();
        const int comingX = view->pageWidget(step.to)->x();
        ASSERT_NE(comingX, 0) << "the coming page is still on its way";

        settle();
        ASSERT_FALSE(view->isTransitionRunning());
        const QImage atRestAfter = grabStill(popover);
        const QRectF toFrame = restingFrame(view, step.to);

        // A point of the header strip where neither header has anything of its own, at rest or
        // half-way through the morph.
        QWidget* leavingHeader = view->headerOf(from);
        QWidget* comingHeader = view->headerOf(step.to);
        std::vector<Span> bare = intersect(bareSpans(leavingHeader, fromFrame), bareSpans(comingHeader, toFrame));
        bare = intersect(bare, bareSpans(leavingHeader, midFrame));
        bare = intersect(bare, bareSpans(comingHeader, midFrame));
        ASSERT_FALSE(bare.empty());
        const Span widest = *std::max_element(bare.begin(), bare.end(),
            [](const Span& a, const Span& b) { return a.right - a.left < b.right - b.left; });
        ASSERT_GE(widest.right - widest.left, 6);
        const QPoint inView(int((widest.left + widest.right) / 2), int(midFrame.center().y()));
        ASSERT_TRUE(fromFrame.contains(inView) && toFrame.contains(inView));
        const QPoint strip = view->mapTo(&popover, inView);

        // A point of the page area beside the pages' insets, on the side the coming page has not yet
        // reached: only the leaving page's picture passes over it.
        const QPoint pageArea = view->mapTo(&popover, QPoint(comingX > 0 ? 8 : view->width() - 8, view->height() / 2));

        for (const auto& [name, point] : { std::pair { "header strip", strip }, std::pair { "page area", pageArea } }) {
            SCOPED_TRACE(name);
            const QRgb rest = atRestBefore.pixel(point);
            EXPECT_TRUE(sameColour(rest, atRestAfter.pixel(point))) << colourText(rest) << " then " << colourText(atRestAfter.pixel(point));
            EXPECT_TRUE(sameColour(halfWay.pixel(point), rest))
                << "half-way " << colourText(halfWay.pixel(point)) << ", at rest " << colourText(rest) << " at "
                << point.x() << "," << point.y();
        }
    }
}

} // namespace
