// The focus ring as the X server shows it: clicks through the popup's pages leave no ring on screen,
// and Tab puts one there.

#include "PopoverTestRig.h"

#include "Views/Kit/ZeriGlassButton.h"
#include "Views/Kit/ZeriHoverButton.h"
#include "Views/Popover/GlassCircleSymbol.h"
#include "Views/Popover/MenuBarMainPage.h"
#include "Views/Popover/NowCardView.h"
#include "Views/Popover/PopoverFooterView.h"
#include "Views/Kit/ZeriKeyboardRule.h"
#include "Views/Kit/ZeriReadingOrder.h"
#include "Views/Popover/SettingsPageView.h"
#include "Views/Popover/StatisticsDataActions.h"
#include "Views/Popover/StatusPopover.h"
#include "Views/Popover/SubPageFrame.h"
#include "support/ControlName.h"
#include "support/KeyPresses.h"
#include "support/PollUntil.h"
#include "support/RingPixels.h"
#include "support/Xdotool.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

using namespace tavirel;
using tavirel::test::PopoverTest;

namespace {

class PopoverFocusRingX11Test : public PopoverTest {
protected:
    // The ring around `control` once its window has painted what it shows now.
    int ringPixelsAround(QWidget* control)
    {
        QCoreApplication::processEvents();
        control->window()->repaint();
        QCoreApplication::processEvents();
        return test::ringPixelsAround(QRect(control->mapToGlobal(QPoint(0, 0)), control->size()));
    }
};

TEST_F(PopoverFocusRingX11Test, ClicksThroughThePagesLeaveNoRingOnScreenAndTabPutsOneThere)
{
    auto view = makeView();
    ASSERT_TRUE(test::pollUntil([&] { return view->windowHandle() && view->windowHandle()->isExposed(); }))
        << "needs the Xvfb display that scripts/test starts";
    view->activateWindow();
    ASSERT_TRUE(test::pollUntil([&] { return QApplication::activeWindow() == view.get(); }));
    auto* footer = view->mainPage()->findChild<PopoverFooterView*>();
    ASSERT_NE(footer, nullptr);

    QTest::mouseClick(footer->settingsButton(), Qt::LeftButton, Qt::NoModifier, footer->settingsButton()->rect().center());
    settle();
    // The page opened by a click shows no ring on its first control, Back.
    auto* back = static_cast<SubPageFrame*>(view->pageWidget(MenuBarPage::settings))->backButton();
    EXPECT_EQ(ringPixelsAround(back), 0) << "a click opened the page";

    QTest::mouseClick(back, Qt::LeftButton, Qt::NoModifier, back->rect().center());
    settle();
    auto* card = view->mainPage()->findChild<NowCardView*>();
    ASSERT_NE(card, nullptr);
    QWidget* mute = card->muteButton();
    EXPECT_EQ(ringPixelsAround(mute), 0) << "a click went back";
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(ringPixelsAround(focused), 0);

    test::pressKey(view.get(), Qt::Key_Tab);
    focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_GT(ringPixelsAround(focused), 40) << "Tab shows the ring on screen";
}

// Each time the popup opens, nothing of its own holds the focus: the first Tab (played through the X
// server, as a person presses it) rings the first control of the shown page in reading order, and
// Shift+Tab from there wraps round to the last. The second opening finds the focus where the first
// left it, on another page.
TEST_F(PopoverFocusRingX11Test, TheFirstTabAfterThePopupOpensRingsTheFirstControlInReadingOrder)
{
    MenuBarNavigationState navigation(MenuBarPage::main);
    auto content = makeContent(&navigation);
    MenuBarContentView* view = content.get();
    StatusPopover popover(content.release());
    const auto focusName = [] { return test::controlName(QApplication::focusWidget()); };
    for (const MenuBarPage page : { MenuBarPage::main, MenuBarPage::settings }) {
        SCOPED_TRACE(std::string(storedName(page)));
        navigation.setPage(page);
        popover.presentAt(QPoint(900, 30));
        ASSERT_TRUE(test::pollUntil([&] { return popover.isActiveWindow() && popover.windowHandle()->isExposed(); }))
            << "needs the Xvfb display that scripts/test starts";
        settle();
        const QList<QWidget*> chain = ZeriReadingOrder::chain(view->pageWidget(page));
        ASSERT_GT(chain.size(), 2);

        ASSERT_TRUE(test::xdotool({ "key", "Tab" }));
        // Once the key has arrived, the ring shows where it went.
        ASSERT_TRUE(test::pollUntil([] { return ZeriKeyboardRule::ringedWidget() != nullptr; })) << "Tab rings a control";
        EXPECT_EQ(QApplication::focusWidget(), chain.constFirst())
            << "the first Tab went to " << focusName() << ", not to " << test::controlName(chain.constFirst());
        EXPECT_EQ(ZeriKeyboardRule::ringedWidget(), chain.constFirst());
        EXPECT_TRUE(test::pollUntil([&] { return ringPixelsAround(chain.constFirst()) > 40; }, 2)) << "its ring on screen";

        ASSERT_TRUE(test::xdotool({ "key", "shift+Tab" }));
        EXPECT_TRUE(test::pollUntil([&] { return ZeriKeyboardRule::ringedWidget() == chain.constLast(); }))
            << "Shift+Tab went to " << focusName() << ", not to " << test::controlName(chain.constLast());
        EXPECT_TRUE(test::pollUntil([&] { return ringPixelsAround(chain.constLast()) > 40; }, 2)) << "its ring on screen";
        popover.close();
        // Closed, and no longer active (the popup's own check of the lost activation has run).
        ASSERT_TRUE(test::pollUntil([&] { return !popover.windowHandle()->isExposed() && !QApplication::activeWindow(); }));
        QCoreApplication::processEvents();
    }
}

// A page opened by a click, played through the X server as a person clicks, starts its keyboard walk
// at its first control: the first Tab rings Back, and Space there goes back to the main page. So in a
// newly opened popup, and after Tabs on the main page had put the focus on one of its controls; and so
// the main page itself, once a click on Back has gone back to it.
TEST_F(PopoverFocusRingX11Test, TheFirstTabOfAPageOpenedByAClickRingsItsFirstControl)
{
    struct Case {
        const char* what;
        MenuBarPage page;
        int tabsBefore; // on the main page, before the click
        bool backByClick = false; // then a click on the page's Back: the main page is the one opened
    };
    const Case cases[] = {
        { "Settings in a newly opened popup", MenuBarPage::settings, 0 },
        { "Stats in a newly opened popup", MenuBarPage::stats, 0 },
        { "Settings after two Tabs on the main page", MenuBarPage::settings, 2 },
        { "the main page, back from Settings by a click", MenuBarPage::settings, 0, true },
        { "the main page, back from Stats by a click after two Tabs", MenuBarPage::stats, 2, true },
    };
    const auto click = [](QWidget* control) {
        const QPoint at = control->mapToGlobal(control->rect().center());
        return test::xdotool({ "mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1" });
    };
    MenuBarNavigationState navigation(MenuBarPage::main);
    auto content = makeContent(&navigation);
    MenuBarContentView* view = content.get();
    StatusPopover popover(content.release());
    auto* footer = view->mainPage()->findChild<PopoverFooterView*>();
    ASSERT_NE(footer, nullptr);
    const auto focusName = [] { return test::controlName(QApplication::focusWidget()); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        navigation.setPage(MenuBarPage::main);
        popover.presentAt(QPoint(900, 30));
        ASSERT_TRUE(test::pollUntil([&] { return popover.isActiveWindow() && popover.windowHandle()->isExposed(); }))
            << "needs the Xvfb display that scripts/test starts";
        settle();
        for (int i = 0; i < c.tabsBefore; ++i) {
            // The popup opens with its first control focused, unringed: the first Tab rings it there.
            QWidget* before = ZeriKeyboardRule::ringedWidget();
            ASSERT_TRUE(test::xdotool({ "key", "Tab" }));
            ASSERT_TRUE(test::pollUntil([&] { return ZeriKeyboardRule::ringedWidget() && ZeriKeyboardRule::ringedWidget() != before; }));
        }
        QWidget* opener = c.page == MenuBarPage::stats ? footer->statsButton() : footer->settingsButton();
        ASSERT_TRUE(click(opener));
        ASSERT_TRUE(test::pollUntil([&] { return view->shownPage() == c.page; })) << "the click opens the page";
        settle();
        ASSERT_FALSE(view->isTransitionRunning());
        EXPECT_EQ(ZeriKeyboardRule::ringedWidget(), nullptr) << "a click shows no ring";
        auto* back = static_cast<SubPageFrame*>(view->pageWidget(c.page))->backButton();
        if (c.backByClick) {
            ASSERT_TRUE(click(back));
            ASSERT_TRUE(test::pollUntil([&] { return view->shownPage() == MenuBarPage::main; })) << "the click goes back";
            settle();
            ASSERT_FALSE(view->isTransitionRunning());
            EXPECT_EQ(ZeriKeyboardRule::ringedWidget(), nullptr) << "a click shows no ring";
        }

        const MenuBarPage opened = c.backByClick ? MenuBarPage::main : c.page;
        const QList<QWidget*> chain = ZeriReadingOrder::chain(view->pageWidget(opened));
        ASSERT_GT(chain.size(), 1);
        ASSERT_TRUE(c.backByClick || chain.constFirst() == back);
        ASSERT_TRUE(test::xdotool({ "key", "Tab" }));
        ASSERT_TRUE(test::pollUntil([] { return ZeriKeyboardRule::ringedWidget() != nullptr; })) << "Tab rings a control";
        EXPECT_EQ(ZeriKeyboardRule::ringedWidget(), chain.constFirst()) << "the first Tab went to " << focusName();
        EXPECT_TRUE(test::pollUntil([&] { return ringPixelsAround(chain.constFirst()) > 40; }, 2)) << "its ring on screen";

        if (!c.backByClick) {
            ASSERT_TRUE(test::xdotool({ "key", "space" }));
            EXPECT_TRUE(test::pollUntil([&] { return view->shownPage() == MenuBarPage::main; })) << "Space pressed Back";
            settle();
        }
        popover.close();
        ASSERT_TRUE(test::pollUntil([&] { return !popover.windowHandle()->isExposed() && !QApplication::activeWindow(); }));
        QCoreApplication::processEvents();
    }
}

// The save dialog opened from "Export Statistics…" by keys or by a click and closed by Return, Escape
// or a click on Cancel, all played through the X server as a person does: once it has gone, the focus
// is back on Export, ringed when a key closed the dialog, and the next Tab rings the control after
// Export. Before, a dialog opened by a click gave the focus back to whatever held it before the click.
TEST_F(PopoverFocusRingX11Test, AClosedExportDialogGivesTheFocusBackToExport)
{
    enum class Close { returnKey, escapeKey, cancelClick };
    const struct {
        const char* what;
        bool openedByClick;
        Close close;
    } cases[] = {
        { "opened by keys, confirmed with Return", false, Close::returnKey },
        { "opened by a click, confirmed with Return", true, Close::returnKey },
        { "opened by a click, cancelled with Escape", true, Close::escapeKey },
        { "opened by a click, cancelled by a click", true, Close::cancelClick },
    };
    const auto click = [](QWidget* control) {
        const QPoint at = control->mapToGlobal(control->rect().center());
        return test::xdotool({ "mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1" });
    };
    MenuBarNavigationState navigation(MenuBarPage::settings);
    auto content = makeContent(&navigation);
    MenuBarContentView* view = content.get();
    StatusPopover popover(content.release());
    popover.presentAt(QPoint(900, 30));
    ASSERT_TRUE(test::pollUntil([&] { return popover.isActiveWindow() && popover.windowHandle()->isExposed(); }))
        << "needs the Xvfb display that scripts/test starts";
    settle();
    auto* settings = view->findChild<SettingsPageView*>();
    ASSERT_NE(settings, nullptr);
    QWidget* exportButton = settings->rowWidget(SettingsRow::dataButtons)->findChild<QAbstractButton*>();
    ASSERT_NE(exportButton, nullptr);
    const QList<QWidget*> chain = ZeriReadingOrder::chain(view->pageWidget(MenuBarPage::settings));
    const QWidget* after = chain.value((chain.indexOf(exportButton) + 1) % chain.size());

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        StatisticsDataActions::rememberExportFolderOf(folder.filePath("earlier.json"));
        // The dialog closed once it is up and has the keyboard (it runs in a loop of its own).
        bool closed = false;
        QTimer closer;
        closer.setInterval(100);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isActiveWindow())
                return;
            closer.stop();
            switch (c.close) {
            case Close::returnKey:
                closed = test::xdotool({ "key", "Return" });
                break;
            case Close::escapeKey:
                closed = test::xdotool({ "key", "Escape" });
                break;
            case Close::cancelClick:
                auto* buttons = dialog->findChild<QDialogButtonBox*>();
                closed = buttons && click(buttons->button(QDialogButtonBox::Cancel));
                break;
            }
        });
        closer.start();

        if (c.openedByClick) {
            ASSERT_TRUE(click(exportButton));
        } else {
            for (qsizetype i = 0; i < chain.size() && ZeriKeyboardRule::ringedWidget() != exportButton; ++i) {
                // The first Tab rings the control that has the focus, where it is; each further one moves on.
                QWidget* before = ZeriKeyboardRule::ringedWidget();
                ASSERT_TRUE(test::xdotool({ "key", "Tab" }));
                ASSERT_TRUE(test::pollUntil([&] { return ZeriKeyboardRule::ringedWidget() != before; }));
            }
            ASSERT_EQ(ZeriKeyboardRule::ringedWidget(), exportButton);
            ASSERT_TRUE(test::xdotool({ "key", "space" }));
        }
        ASSERT_TRUE(test::pollUntil([&] { return closed && !QApplication::activeModalWidget(); }, 20))
            << "the dialog came up and went";
        EXPECT_EQ(QFileInfo::exists(folder.filePath(StatisticsDataActions::proposedFileName())), c.close == Close::returnKey);
        EXPECT_TRUE(test::pollUntil([&] { return QApplication::focusWidget() == exportButton; }, 5))
            << "the focus is on " << test::controlName(QApplication::focusWidget());
        if (c.close == Close::cancelClick) {
            EXPECT_EQ(ZeriKeyboardRule::ringedWidget(), nullptr) << "a click closed it";
        } else {
            EXPECT_TRUE(test::pollUntil([&] { return ZeriKeyboardRule::ringedWidget() == exportButton; }, 5))
                << "the ring is on " << test::controlName(ZeriKeyboardRule::ringedWidget());
            EXPECT_TRUE(test::pollUntil([&] { return ringPixelsAround(exportButton) > 40; }, 2)) << "its ring on screen";
        }
        ASSERT_TRUE(test::xdotool({ "key", "Tab" }));
        EXPECT_TRUE(test::pollUntil([&] { return ZeriKeyboardRule::ringedWidget() == after; }))
            << "Tab went to " << test::controlName(ZeriKeyboardRule::ringedWidget());
    }
}

} // namespace
