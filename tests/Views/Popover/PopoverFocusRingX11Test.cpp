// The focus ring as the X server shows it: clicks through the popup's pages leave no ring on screen,
// and Tab puts one there.

#include "PopoverTestRig.h"

#include "Views/Kit/ZeriGlassButton.h"
#include "Views/Kit/ZeriHoverButton.h"
#include "Views/Popover/GlassCircleSymbol.h"
#include "Views/Popover/MenuBarMainPage.h"
#include "Views/Popover/NowCardView.h"
#include "Views/Popover/PopoverFooterView.h"
#include "Views/Popover/SubPageFrame.h"
#include "support/KeyPresses.h"
#include "support/PollUntil.h"
#include "support/RingPixels.h"

#include <QScreen>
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
    // The page opened by a click starts on its first control, Back, and shows no ring there.
    auto* back = static_cast<SubPageFrame*>(view->pageWidget(MenuBarPage::settings))->backButton();
    ASSERT_EQ(QApplication::focusWidget(), back);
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

} // namespace
