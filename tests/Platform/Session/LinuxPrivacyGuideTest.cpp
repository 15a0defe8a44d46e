#include "Platform/Session/LinuxPrivacyGuide.h"
#include "Platform/Session/MemoryPrivacyAccess.h"

#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

using namespace tavirel;

TEST(LinuxPrivacyGuide, OpensOnePanelWithThePanesCommandsAndClosesIt)
{
    MemoryPrivacyAccess access;
    LinuxPrivacyGuide guide(access);
    EXPECT_FALSE(guide.isPanelOpen());
    guide.authorize(PrivacyPane::accessibility, QRectF(484, 284, 32, 32));
    ASSERT_TRUE(guide.isPanelOpen());
    QWidget* first = guide.panel();
    auto* text = first->findChild<QLabel*>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), PrivacyAccess::helpText(PrivacyPane::accessibility));
    EXPECT_EQ(text->textFormat(), Qt::PlainText);

    // Another pane has a panel of its own; the first stays open beside it.
    guide.authorize(PrivacyPane::inputMonitoring, QRectF(0, 0, 32, 32));
    EXPECT_NE(guide.panel(), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(guide.panel()->findChild<QLabel*>()->text(), PrivacyAccess::helpText(PrivacyPane::inputMonitoring));
    // The panel says what fits the touchpad now: with none connected there is no command to run.
    access.touchpadWithoutAccess = TouchpadAccess::noTouchpad;
    // Asked for again, the open panel is raised rather than a second one made.
    QWidget* second = guide.panel();
    guide.authorize(PrivacyPane::inputMonitoring, QRectF(0, 0, 32, 32));
    EXPECT_EQ(guide.panel(), second);
    EXPECT_EQ(guide.panel()->findChild<QLabel*>()->text(),
        PrivacyAccess::helpText(PrivacyPane::inputMonitoring, TouchpadAccess::noTouchpad));
    guide.closePanel();
    EXPECT_FALSE(guide.isPanelOpen());
    EXPECT_TRUE(first->isVisible()) << "closing the followed pane's panel leaves the other";
    first->close();
}

TEST(LinuxPrivacyGuide, InputMonitoringCountsOnlyOnceItsStatusIsRegistered)
{
    MemoryPrivacyAccess access;
    access.inputMonitoringTrusted = true;
    access.accessibilityTrusted = true;
    LinuxPrivacyGuide guide(access);
    EXPECT_TRUE(guide.isGranted(PrivacyPane::accessibility));
    EXPECT_FALSE(guide.isGranted(PrivacyPane::inputMonitoring));
    guide.registerInputMonitoringStatus();
    EXPECT_TRUE(guide.isGranted(PrivacyPane::inputMonitoring));
}
