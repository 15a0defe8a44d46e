#include "Views/Popover/StatusPopover.h"

#include <QDialog>
#include <QHideEvent>

#include <gtest/gtest.h>

using namespace tavirel;

TEST(StatusPopover, ItsOwnDialogsAreItsOwnAndOtherWindowsAreNot)
{
    auto* content = new QWidget;
    content->setFixedSize(460, 716);
    StatusPopover popover(content);
    EXPECT_EQ(popover.size(), QSize(460, 716));
    int closes = 0;
    QObject::connect(&popover, &StatusPopover::closed, [&] { ++closes; });
    popover.presentAt(QPoint(100, 50));
    ASSERT_TRUE(popover.isShown());

    QDialog alert(content);
    alert.setGeometry(700, 400, 200, 100);
    alert.show();
    QWidget stranger;
    stranger.setGeometry(700, 600, 200, 100);
    stranger.show();
    EXPECT_TRUE(popover.ownsWindow(&alert));
    EXPECT_FALSE(popover.ownsWindow(&stranger));
    EXPECT_TRUE(popover.ownsPoint(QPoint(300, 300)));
    EXPECT_TRUE(popover.ownsPoint(alert.frameGeometry().center())) << "a click in its alert is a click inside";
    EXPECT_FALSE(popover.ownsPoint(stranger.frameGeometry().center()));

    // Losing the activation closes it unless the activation went to one of its own windows.
    EXPECT_FALSE(StatusPopover::closesOnDeactivation(true, false));
    EXPECT_FALSE(StatusPopover::closesOnDeactivation(false, true));
    EXPECT_TRUE(StatusPopover::closesOnDeactivation(false, false));

    popover.close();
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(popover.ownsPoint(QPoint(300, 300))) << "closed";
}

// On a short screen the window and its content take the height they are given, never more than the
// content's own; a later opening on a taller screen gives the content its own height back.
TEST(StatusPopover, FitsItsHeightAndGivesItBack)
{
    auto* content = new QWidget;
    content->setFixedSize(460, 716);
    StatusPopover popover(content);
    EXPECT_EQ(popover.preferredSize(), QSize(460, 716));
    EXPECT_EQ(popover.minimumHeight(), 0) << "a content that names no least height";

    popover.fitHeight(574);
    EXPECT_EQ(popover.size(), QSize(460, 574));
    EXPECT_EQ(content->size(), QSize(460, 574));
    EXPECT_EQ(popover.preferredSize(), QSize(460, 716));
    popover.presentAt(QPoint(0, 26));
    EXPECT_EQ(popover.geometry(), QRect(0, 26, 460, 574));
    popover.close();

    popover.fitHeight(900);
    EXPECT_EQ(popover.size(), QSize(460, 716));
    EXPECT_EQ(content->size(), QSize(460, 716));
}
