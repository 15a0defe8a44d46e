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

#include <QScreen>
#include <QWindow>

using namespace tavirel;
using tavirel::test::PopoverTest;

namespace {

class PopoverFocusRingX11Test : public PopoverTest {
protected:
    // Accent-blue pixels on screen in the band from 1 to 5 points around `control`, where the ring
    // draws and the control itself does not.
    int ringPixelsAround(QWidget* control)
    {
        QCoreApplication::processEvents();
        control->window()->repaint();
        QCoreApplication::processEvents();
        const QRect inner(control->mapToGlobal(QPoint(0, 0)), control->size());
        const QRect outer = inner.adjusted(-5, -5, 5, 5);
        const QImage shot = control->screen()->grabWindow(0, outer.x(), outer.y(), outer.width(), outer.height()).toImage();
        const QRect skip = inner.adjusted(-1, -1, 1, 1).translated(-outer.topLeft());
        int count = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                if (!skip.contains(x, y) && c.blue() > c.red() + 60 && c.blue() > 150)
                    ++count;
            }
        return count;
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
