// Return, keypad Enter and Space on a focused control, as the X server shows it: a key presses only a
// control the person sees on the screen, and the ring is counted in the screen's pixels, not asked of
// the rule.

#include "Views/Kit/ZeriKeyboardRule.h"

#include "KitTestSupport.h"
#include "support/ControlName.h"
#include "support/KeyPresses.h"
#include "support/PollUntil.h"
#include "support/RingPixels.h"

#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>

#include <xcb/xcb.h>

#include <functional>
#include <memory>

using namespace tavirel;
using tavirel::test::controlName;
using tavirel::test::pollUntil;
using tavirel::test::pressKey;

namespace {

// A window of another program: a plain grey X window on a connection of its own, stacked on top.
class ForeignWindow {
public:
    explicit ForeignWindow(const QRect& frame)
    {
        connection_ = xcb_connect(nullptr, nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        window_ = xcb_generate_id(connection_);
        const uint32_t values[] = { 0x808080, 1 };
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, int16_t(frame.x()), int16_t(frame.y()),
                          uint16_t(frame.width()), uint16_t(frame.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(connection_, window_);
        xcb_flush(connection_);
    }
    ~ForeignWindow() { xcb_disconnect(connection_); }
    bool isMapped() const
    {
        xcb_get_window_attributes_reply_t* reply
            = xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window_), nullptr);
        const bool mapped = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(reply);
        return mapped;
    }

private:
    xcb_connection_t* connection_;
    xcb_window_t window_;
};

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

    // The ring's pixels around `control` once everything has painted and the server shows it.
    static int ringOnScreen(const QWidget* control)
    {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            pollUntil([] { return false; }, 0.05);
        }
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
          [this]() -> std::function<void()> {
              auto other = std::make_shared<ForeignWindow>(QRect(near->mapToGlobal(QPoint(-10, -10)), near->size() + QSize(20, 20)));
              pollUntil([&] { return other->isMapped(); });
              return [other]() mutable { other.reset(); };
          } },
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
    const auto ringColouredIn = [](const QRect& area) {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            pollUntil([] { return false; }, 0.05);
        }
        const QImage shot
            = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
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

} // namespace
