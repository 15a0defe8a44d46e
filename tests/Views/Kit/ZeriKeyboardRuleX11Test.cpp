// Return, keypad Enter and Space on a focused control, as the X server shows it: a key presses only a
// control the person sees on the screen, and the ring is counted in the screen's pixels, not asked of
// the rule.

#include "Views/Kit/ZeriKeyboardRule.h"

#include "KitTestSupport.h"
#include "Platform/Display/SystemScreens.h"
#include "Platform/Overlay/OverlayPanel.h"
#include "Platform/Time/VirtualScheduler.h"
#include "Views/HUD/OverlayWindowController.h"
#include "support/ControlName.h"
#include "support/ForeignWindow.h"
#include "support/KeyPresses.h"
#include "support/PollUntil.h"
#include "support/RingPixels.h"

#include <QPushButton>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>

#include <functional>
#include <memory>

using namespace tavirel;
using tavirel::test::controlName;
using tavirel::test::ForeignWindow;
using tavirel::test::pollUntil;
using tavirel::test::pressKey;

namespace {

class ZeriKeyboardRuleX11Test : public tavirel::test::KitTest {
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        ZeriKeyboardRule::install();
        window.setGeometry(300, 200, 400, 300);
        window.setAutoFillBackground(true);
        near = button("near", { 20, 20, 140, 32 });
        scroll = new QScrollArea(&window);
        scroll->setGeometry(20, 80, 240, 120);
        auto* content = new QWidget;
        content->resize(220, 500);
        inner = new QPushButton(QStringLiteral("inner"), content);
        inner->setGeometry(10, 10, 140, 32);
        QObject::connect(inner, &QAbstractButton::clicked, [this] { ++presses; });
        scroll->setWidget(content);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(pollUntil([&] { return window.windowHandle()->isExposed() && window.isActiveWindow(); }))
            << "needs the Xvfb display that scripts/test starts";
    }

    QPushButton* button(const char* name, const QRect& frame)
    {
        auto* made = new QPushButton(QString::fromLatin1(name), &window);
        made->setGeometry(frame);
        QObject::connect(made, &QAbstractButton::clicked, [this] { ++presses; });
        return made;
    }

    // Where `near` shows on the screen.
    QRect nearOnScreen() const { return QRect(near->mapToGlobal(QPoint(0, 0)), near->size()); }

    // Puts a window of another program at `frame()` (the server's pixels are the toolkit's here),
    // dressed by `dress`, and gives the keys back to the test's window; what it returns takes the
    // window away.
    std::function<std::function<void()>()> foreignAt(std::function<QRect()> frame, ForeignWindow::Dress dress = { },
                                                     bool managed = false)
    {
        return [this, frame, dress, managed]() -> std::function<void()> {
            const QRect at = frame();
            auto other = std::make_shared<ForeignWindow>(at, dress, managed);
            EXPECT_TRUE(pollUntil([&] { return other->isMapped(); })) << "the other program's window shows";
            window.activateWindow();
            pollUntil([&] { return window.isActiveWindow(); });
            // Taken in by a window manager, the window stands in its place over ours only a moment later.
            EXPECT_TRUE(pollUntil([&] { return other->standsAt(at.topLeft(), xcb_window_t(window.winId())); }))
                << "the other program's window stands where asked, over ours";
            return [other]() mutable { other.reset(); };
        };
    }

    // The ring's pixels around `control` once its window has painted what it shows now (the ring is
    // placed a turn of the event loop after the focus moves) and the screen shows it.
    static int ringOnScreen(const QWidget* control)
    {
        QCoreApplication::processEvents();
        control->window()->repaint();
        return tavirel::test::ringPixelsAround(QRect(control->mapToGlobal(QPoint(0, 0)), control->size()));
    }

    void ringByKey(QWidget* control)
    {
        ZeriKeyboardRule::focus(control, Qt::TabFocusReason);
        QCoreApplication::processEvents();
        ASSERT_EQ(controlName(QApplication::focusWidget()), controlName(control));
    }

    // Return, keypad Enter and Space, each pressed and released.
    int pressesOfEachKey()
    {
        const int before = presses;
        for (const auto& [key, modifiers] : { std::pair { Qt::Key_Return, Qt::NoModifier },
                                              std::pair { Qt::Key_Enter, Qt::KeypadModifier },
                                              std::pair { Qt::Key_Space, Qt::NoModifier } })
            pressKey(&window, key, modifiers);
        return presses - before;
    }

    QWidget window;
    QPushButton* near = nullptr;
    QScrollArea* scroll = nullptr;
    QPushButton* inner = nullptr;
    int presses = 0;
};

// Each way a ringed control leaves the person's sight: no key presses it and no ring shows on the
// screen; once back in sight, the ring shows and each key presses it.
TEST_F(ZeriKeyboardRuleX11Test, NoKeyPressesAControlThePersonCannotSee)
{
    struct Row {
        const char* name;
        std::function<QPushButton*()> control;
        // Takes the control out of sight; what it returns brings it back.
        std::function<std::function<void()>()> hide;
        // What still shows of the control keeps its part of the ring.
        bool partly = false;
    };
    const auto scrollTo = [this](int value) {
        scroll->verticalScrollBar()->setValue(value);
        QCoreApplication::processEvents();
    };
    const auto coverWith = [this](std::function<QRect()> frame) {
        return [this, frame]() -> std::function<void()> {
            auto cover = std::make_shared<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint);
            cover->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
            cover->setAutoFillBackground(true);
            cover->setGeometry(frame());
            cover->show();
            pollUntil([&] { return cover->windowHandle()->isExposed(); });
            window.activateWindow();
            pollUntil([&] { return window.isActiveWindow(); });
            return [cover] { cover->hide(); };
        };
    };
    const std::vector<Row> rows = {
        { "scrolled out of its scroll view", [this] { return inner; },
          [scrollTo] { scrollTo(400); return [scrollTo] { scrollTo(0); }; } },
        // The ring's edge still shows a sliver at the viewport's top.
        { "scrolled until a sliver of it shows", [this] { return inner; },
          [this, scrollTo] { scrollTo(inner->y() + inner->height() - 3); return [scrollTo] { scrollTo(0); }; }, true },
        { "past the screen's right edge", [this] { return near; },
          [this] {
              const QPoint was = window.pos();
              const QRect screen = window.screen()->geometry();
              window.move(screen.right() - near->x() - near->width() / 3, was.y());
              QCoreApplication::processEvents();
              return [this, was] { window.move(was); QCoreApplication::processEvents(); };
          },
          true },
        { "under a window of ours (a help panel, say)", [this] { return near; },
          coverWith([this] { return QRect(near->mapToGlobal(QPoint(-10, -10)), near->size() + QSize(20, 20)); }) },
        { "under most of it, a window of ours", [this] { return near; },
          coverWith([this] { return QRect(near->mapToGlobal(QPoint(-10, -10)), QSize(near->width() * 3 / 4, near->height() + 20)); }),
          true },
        { "under another program's window", [this] { return near; },
          foreignAt([this] { return nearOnScreen().adjusted(-10, -10, 10, 10); }) },
        { "under a widget of its window raised over it", [this] { return near; },
          [this]() -> std::function<void()> {
              auto* cover = new QWidget(&window);
              cover->setAutoFillBackground(true);
              cover->setGeometry(near->geometry().adjusted(-8, -8, 8, 8));
              cover->show();
              cover->raise();
              return [cover] { delete cover; };
          } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QPushButton* control = row.control();
        scroll->verticalScrollBar()->setValue(0);
        ringByKey(control);
        ASSERT_GT(ringOnScreen(control), 40) << "in sight, the ring shows on the screen";
        const std::function<void()> bringBack = row.hide();
        if (!row.partly) {
            EXPECT_EQ(ringOnScreen(control), 0) << "a ring on the screen around a control out of sight";
        }
        EXPECT_EQ(pressesOfEachKey(), 0) << "a key pressed a control out of sight";
        bringBack();
        window.activateWindow();
        ASSERT_TRUE(pollUntil([&] { return window.isActiveWindow(); }));
        EXPECT_EQ(controlName(QApplication::focusWidget()), controlName(control)) << "the focus stays where it was";
        EXPECT_GT(ringOnScreen(control), 40) << "back in sight, the ring shows again";
        EXPECT_EQ(pressesOfEachKey(), 3) << "back in sight, each key presses it";
    }
}

// A widget raised over the ring's band after the ring was placed, leaving the control itself in sight:
// the ring still shows all round it, and Return presses it.
TEST_F(ZeriKeyboardRuleX11Test, TheRingStaysOverAWidgetRaisedLater)
{
    ringByKey(near);
    // The ring's band above the control.
    const QRect band(near->mapToGlobal(QPoint(-5, -5)), QSize(near->width() + 10, 5));
    const auto ringColouredIn = [this](const QRect& area) {
        QCoreApplication::processEvents();
        window.repaint();
        const QImage shot = tavirel::test::grabScreen(area);
        int count = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (const QColor c = shot.pixelColor(x, y); c.blue() > c.red() + 60 && c.blue() > 150)
                    ++count;
        return count;
    };
    const int before = ringColouredIn(band);
    ASSERT_GT(before, near->width() / 2);
    auto* strip = new QWidget(&window);
    strip->setAutoFillBackground(true);
    strip->setGeometry(near->x() - 8, near->y() - 8, near->width() + 16, 8);
    strip->show();
    strip->raise();
    EXPECT_GE(ringColouredIn(band), before * 9 / 10) << "the strip lies over the ring";
    EXPECT_EQ(pressesOfEachKey(), 3);
}

// A window above covers what it draws, not its whole rectangle: a control seen through the hole of a
// shaped window, beside a window's client-side shadow or under the HUD's see-through corner takes its
// keys; one under what such a window draws takes none.
TEST_F(ZeriKeyboardRuleX11Test, AWindowAboveCoversOnlyWhatItDraws)
{
    struct Row {
        const char* name;
        // Puts the window over the control; what it returns takes it away.
        std::function<std::function<void()>()> cover;
        int presses;
    };
    // A window 24 pixels larger than the control all round, drawing only where `drawn` says.
    const auto shapedRound = [this](std::vector<QRect> drawn) {
        return foreignAt([this] { return nearOnScreen().adjusted(-24, -24, 24, 24); },
                         ForeignWindow::shapedTo(XCB_SHAPE_SK_BOUNDING, std::move(drawn)));
    };
    // A window with a shadow of 40 pixels round its content, clicks taken on the content alone.
    const auto withShadow = [this](std::function<QRect()> content) {
        return foreignAt([content] { return content().adjusted(-40, -40, 40, 40); },
                         [content](xcb_connection_t* connection, xcb_window_t window) {
                             ForeignWindow::declaringShadow(40)(connection, window);
                             ForeignWindow::shapedTo(XCB_SHAPE_SK_INPUT, { QRect(QPoint(40, 40), content().size()) })(
                                 connection, window);
                         });
    };
    // The HUD (with a compositor: its whole square is a window; without one, a disc) with its top left
    // corner on the control's: the square holds the control, the disc only touches its lower edge.
    const auto hudOnTheCorner = [this](bool compositing) {
        return [this, compositing]() -> std::function<void()> {
            struct Hud {
                VirtualScheduler scheduler;
                SystemScreens screens;
                std::unique_ptr<OverlayWindowController> controller;
            };
            auto hud = std::make_shared<Hud>();
            hud->controller = std::make_unique<OverlayWindowController>(
                hud->scheduler, hud->screens, nullptr, std::function<AccessibilityDisplayOptions()> { },
                [] { return false; }, [compositing] { return compositing; });
            hud->controller->show(OverlaySnapshot(ControlTarget::volume, 0.5f, false, 0));
            hud->scheduler.advance(0.4);
            hud->controller->panel()->move(near->mapToGlobal(QPoint(0, 0)));
            EXPECT_TRUE(pollUntil([&] { return hud->controller->panel()->windowHandle()->isExposed(); }));
            return [hud] { hud->controller.reset(); };
        };
    };
    const std::vector<Row> rows = {
        // A rim 28 pixels wide (4 of them on the control) round a hole that shows the rest.
        { "a round clock's rim over the control's edge",
          shapedRound({ { 0, 0, 188, 28 }, { 0, 52, 188, 28 }, { 0, 28, 28, 24 }, { 160, 28, 28, 24 } }), 3 },
        { "a shaped window's hands over three quarters of the control", shapedRound({ { 24, 24, 105, 32 } }), 0 },
        { "a window whose client-side shadow lies over the control, its content just below it",
          withShadow([this] { return QRect(nearOnScreen().bottomLeft() + QPoint(-30, 7), QSize(200, 80)); }), 3 },
        { "a window with a client-side shadow, its content over the control",
          withShadow([this] { return nearOnScreen().adjusted(-10, -10, 10, 10); }), 0 },
        { "a window that takes no clicks over the control",
          foreignAt([this] { return nearOnScreen().adjusted(-10, -10, 10, 10); },
                    ForeignWindow::shapedTo(XCB_SHAPE_SK_INPUT, { })), 0 },
        { "the HUD's see-through corner over the control", hudOnTheCorner(true), 3 },
        { "the HUD's corner over the control without a compositor", hudOnTheCorner(false), 3 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ringByKey(near);
        const std::function<void()> takeAway = row.cover();
        EXPECT_EQ(pressesOfEachKey(), row.presses);
        takeAway();
    }
}

// The test's window under a window manager (openbox), which holds each window it manages in a frame of
// its own: a framed window counts by the client window inside the frame.
class ZeriKeyboardRuleManagedX11Test : public ZeriKeyboardRuleX11Test {
protected:
    void SetUp() override
    {
        windowManager.start(QStringLiteral("openbox"), { QStringLiteral("--sm-disable") });
        ASSERT_TRUE(windowManager.waitForStarted(5000)) << "needs openbox";
        ASSERT_TRUE(pollUntil([] { return windowManagerRuns(); }, 10)) << "openbox did not start";
        ZeriKeyboardRuleX11Test::SetUp();
        // The window may have taken the focus before the window manager took it in, and lost it
        // when it was put in its frame: it takes the focus again once it is managed.
        ASSERT_TRUE(pollUntil([&] { return hasWindowState(xcb_window_t(window.winId())); }));
        window.activateWindow();
        ASSERT_TRUE(pollUntil([&] { return window.isActiveWindow(); }));
    }
    void TearDown() override
    {
        ZeriKeyboardRuleX11Test::TearDown();
        windowManager.terminate();
        if (!windowManager.waitForFinished(5000))
            windowManager.kill();
        windowManager.waitForFinished(5000);
    }

    // Whether the window manager has taken `window` in (it marks the windows it manages).
    static bool hasWindowState(xcb_window_t window)
    {
        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, window, ForeignWindow::atom(connection, "WM_STATE"), XCB_GET_PROPERTY_TYPE_ANY, 0, 1),
            nullptr);
        const bool managed = reply && reply->type != XCB_NONE;
        std::free(reply);
        xcb_disconnect(connection);
        return managed;
    }

    static bool windowManagerRuns()
    {
        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, root, ForeignWindow::atom(connection, "_NET_SUPPORTING_WM_CHECK"),
                             XCB_ATOM_WINDOW, 0, 1),
            nullptr);
        const bool runs = reply && xcb_get_property_value_length(reply) == 4;
        std::free(reply);
        xcb_disconnect(connection);
        return runs;
    }

    QProcess windowManager;
};

TEST_F(ZeriKeyboardRuleManagedX11Test, AFramedWindowCoversWhatItsClientDraws)
{
    const auto framedWithShadow = [this](std::function<QRect()> content) {
        return foreignAt([content] { return content().adjusted(-40, -40, 40, 40); }, ForeignWindow::declaringShadow(40), true);
    };
    const struct {
        const char* name;
        std::function<std::function<void()>()> cover;
        int presses;
    } rows[] = {
        { "a framed window whose client-side shadow lies over the control, its content just below it",
          framedWithShadow([this] { return QRect(nearOnScreen().bottomLeft() + QPoint(-30, 7), QSize(200, 80)); }), 3 },
        { "a framed window whose content lies over the control",
          framedWithShadow([this] { return nearOnScreen().adjusted(-10, -10, 10, 10); }), 0 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ringByKey(near);
        ASSERT_GT(ringOnScreen(near), 40) << "the control shows in its frame";
        const std::function<void()> takeAway = row.cover();
        EXPECT_EQ(pressesOfEachKey(), row.presses);
        takeAway();
    }
}

} // namespace
