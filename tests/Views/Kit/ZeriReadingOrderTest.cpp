#include "Views/Kit/ZeriReadingOrder.h"
#include "Views/Kit/ZeriKeyboardRule.h"

#include "KitTestSupport.h"
#include "Views/Kit/ZeriGlassSegmentedPicker.h"
#include "Views/Kit/ZeriSlider.h"
#include "support/ControlName.h"
#include "support/KeyPresses.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

using namespace tavirel;
using tavirel::test::controlName;
using tavirel::test::controlNames;
using tavirel::test::KitTest;
using tavirel::test::pressKey;

namespace {

// The control that has the keyboard's focus, and the one that shows the focus ring, by name.
std::string focused()
{
    return controlName(QApplication::focusWidget());
}

std::string ringed()
{
    return controlName(ZeriKeyboardRule::ringedWidget());
}

// A root that walks its controls in reading order, as the popup's pages and the tour's steps do.
class ReadingOrderRoot final : public QWidget {
protected:
    bool focusNextPrevChild(bool next) override { return ZeriKeyboardRule::moveFocus(this, next); }
};

// Controls made in an order other than the one they are read in, each placed by hand:
//   row 1: [a] [b]              (b made first)
//   row 2: [combo with its line edit]  label  [disabled]  [hidden]
//   row 3: a scroll area showing [inner top]; [inner below] lies under its fold
//   row 4: [slider]  [last]
class ZeriReadingOrderTest : public KitTest {
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        ZeriKeyboardRule::install();
        root.resize(400, 300);
        b = button("b", { 150, 10, 100, 24 });
        a = button("a", { 10, 12, 100, 24 }); // a little lower, still the same row
        combo = new QComboBox(&root);
        combo->setEditable(true);
        combo->addItems({ "one", "two" });
        combo->setGeometry(10, 50, 120, 26);
        auto* label = new QLabel("label", &root);
        label->setGeometry(140, 50, 60, 26);
        button("disabled", { 210, 50, 80, 26 })->setEnabled(false);
        button("hidden", { 300, 50, 80, 26 })->hide();

        scroll = new QScrollArea(&root);
        scroll->setGeometry(10, 90, 300, 80);
        auto* content = new QWidget;
        content->resize(280, 400);
        innerBelow = new QPushButton("inner below", content);
        innerBelow->setGeometry(10, 300, 120, 24);
        innerTop = new QPushButton("inner top", content);
        innerTop->setGeometry(10, 10, 120, 24);
        scroll->setWidget(content);

        slider = new ZeriSlider(0, 100, 1, &root);
        slider->setGeometry(10, 200, 200, 22);
        last = button("last", { 250, 199, 100, 24 });

        root.show();
        root.activateWindow();
        QCoreApplication::processEvents();
    }

    QPushButton* button(const char* text, QRect geometry)
    {
        auto* made = new QPushButton(QString::fromLatin1(text), &root);
        made->setGeometry(geometry);
        return made;
    }

    ReadingOrderRoot root;
    QPushButton* a = nullptr;
    QPushButton* b = nullptr;
    QComboBox* combo = nullptr;
    QScrollArea* scroll = nullptr;
    QPushButton* innerTop = nullptr;
    QPushButton* innerBelow = nullptr;
    ZeriSlider* slider = nullptr;
    QPushButton* last = nullptr;
};

TEST_F(ZeriReadingOrderTest, TabReadsRowByRowAndWrapsAtBothEnds)
{
    // The combo box (not its line edit), the scroll area's two controls (not the area) before the row
    // below it, the slider; not the label, the disabled or the hidden button.
    const QList<QWidget*> readingOrder { a, b, combo, innerTop, innerBelow, slider, last };
    a->setFocus(Qt::MouseFocusReason);
    const QList<QWidget*> visited = test::tabThrough(&root, int(readingOrder.size()), [] { return QApplication::focusWidget(); });
    EXPECT_EQ(controlNames(visited), controlNames(readingOrder.mid(1) + readingOrder.mid(0, 1))) << "from a round to a";
    EXPECT_EQ(ringed(), controlName(a));

    pressKey(&root, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focused(), controlName(last)) << "Shift+Tab from the first goes round to the last";
    pressKey(&root, Qt::Key_Tab);
    EXPECT_EQ(focused(), controlName(a)) << "and Tab from the last back to the first";
}

TEST_F(ZeriReadingOrderTest, AControlUnderTheFoldIsScrolledIntoViewWithItsRing)
{
    innerTop->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(ZeriKeyboardRule::shownRing(), nullptr) << "no ring after a click";
    pressKey(&root, Qt::Key_Tab);
    ASSERT_EQ(focused(), controlName(innerBelow));
    EXPECT_GT(scroll->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(innerBelow->visibleRegion().boundingRect().height() > 0);
    EXPECT_EQ(ringed(), controlName(innerBelow));
}

// Qt moves the focus off a control that is hidden or disabled; that is not the keyboard's move, so
// the ring carries over only from a control that showed it.
TEST_F(ZeriReadingOrderTest, AFocusDisplacedByHidingKeepsTheRingOnlyWhereItWas)
{
    a->setFocus(Qt::MouseFocusReason);
    a->hide();
    EXPECT_EQ(focused(), controlName(b));
    EXPECT_EQ(ZeriKeyboardRule::shownRing(), nullptr);

    pressKey(&root, Qt::Key_Tab);
    ASSERT_EQ(focused(), controlName(combo));
    ASSERT_EQ(ringed(), controlName(combo));
    combo->setEnabled(false);
    EXPECT_EQ(focused(), controlName(innerTop));
    EXPECT_EQ(ringed(), controlName(innerTop));
}

// A set of options is entered at the chosen one.
TEST_F(ZeriReadingOrderTest, TheFirstStopOfASegmentedPickerIsItsSelection)
{
    ReadingOrderRoot page;
    page.resize(300, 100);
    auto* picker = new ZeriGlassSegmentedPicker(2, { { 1, "One", {} }, { 2, "Two", {} }, { 3, "Three", {} } }, &page);
    picker->setGeometry(10, 10, 280, 30);
    page.show();
    layOut(&page);
    EXPECT_EQ(controlName(ZeriReadingOrder::firstStop(&page)), controlName(picker->segmentButton(1)));
    picker->setSelection(QVariant());
    EXPECT_EQ(controlName(ZeriReadingOrder::firstStop(&page)), controlName(picker->segmentButton(0))) << "nothing chosen: the first";
}

} // namespace

// Return presses the ringed control only while the person sees it: not once it is scrolled out of its
// scroll view's sight, nor while another widget covers it; back in sight, it does again.
TEST_F(ZeriReadingOrderTest, ReturnPressesARingedControlOnlyWhileItIsInSight)
{
    int innerPresses = 0;
    int bPresses = 0;
    QObject::connect(innerTop, &QAbstractButton::clicked, [&] { ++innerPresses; });
    QObject::connect(b, &QAbstractButton::clicked, [&] { ++bPresses; });

    b->setFocus(Qt::MouseFocusReason);
    pressKey(&root, Qt::Key_Tab);
    pressKey(&root, Qt::Key_Tab);
    ASSERT_EQ(ringed(), controlName(innerTop));
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    EXPECT_EQ(ZeriKeyboardRule::shownRing(), nullptr) << "scrolled away, the ring hides";
    pressKey(&root, Qt::Key_Return);
    EXPECT_EQ(innerPresses, 0) << "Return pressed a control out of sight";
    scroll->verticalScrollBar()->setValue(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(ringed(), controlName(innerTop)) << "back in sight, the ring shows again";
    pressKey(&root, Qt::Key_Return);
    EXPECT_EQ(innerPresses, 1);

    pressKey(&root, Qt::Key_Backtab, Qt::ShiftModifier);
    pressKey(&root, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(ringed(), controlName(b));
    QWidget cover(&root);
    cover.setAutoFillBackground(true);
    cover.setGeometry(b->geometry().adjusted(-4, -4, 4, 4));
    cover.show();
    cover.raise();
    QCoreApplication::processEvents();
    EXPECT_EQ(ZeriKeyboardRule::shownRing(), nullptr) << "covered, no ring shows";
    pressKey(&root, Qt::Key_Return);
    EXPECT_EQ(bPresses, 0) << "Return pressed a covered control";
    cover.hide();
    QCoreApplication::processEvents();
    EXPECT_EQ(ringed(), controlName(b)) << "uncovered, the ring shows again";
    pressKey(&root, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(bPresses, 1);
}
