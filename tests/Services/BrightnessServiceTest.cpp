/*
 * Tests BrightnessService and the Displays helpers over the LaptopDisplays support fixture. That
 * fixture records the calls made to its backlight, gamma and display layers and lets a test move
 * the pointer. The service is built lazily, so a test can adjust the layers or replace `made`
 * first. The cases cover when the builtin panel uses its backlight and when gamma dims it instead,
 * the clamping and 0.15 floor of the gamma ramp, the unfloored level stored under
 * "gammaBrightness_<display>", the level a gesture holds until endGesture, choosing the active
 * display, and reading the level back from the gamma table being shown.
 */
#include "Services/BrightnessService.h"

#include "Platform/Settings/Defaults.h"
#include "Platform/Display/LinuxDisplayGamma.h"
#include "Platform/Log/Log.h"
#include "support/LaptopDisplays.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include "Platform/Settings/MemoryDefaults.h"

using namespace tavirel;

namespace {

class BrightnessServiceTest : public ::testing::Test, protected test::LaptopDisplays {
protected:
    // Built on the first call, after the test has set the pointer or the backlight state. A test
    // may also assign `made` itself first to choose other layers.
    BrightnessService& service()
    {
        if (!made)
            made = std::make_unique<BrightnessService>(defaults, layers());
        return *made;
    }
    // This point lies on the external display "HDMI-1".
    void pointAtExternal() { displays->pointer = QPoint(2000, 500); }
    // The top of the display's current transfer table, which the service sets to the dimmed level.
    float rampTop(const DisplayID& display) { return gamma->transferTable(display)->maximum(); }

    MemoryDefaults defaults;
    std::unique_ptr<BrightnessService> made;
};

TEST(DisplaysTest, BuiltinConnectorsAreEmbeddedPanels)
{
    // The embedded-panel prefixes match without regard to case ("edp-1-1"). The empty name and
    // external connectors do not match.
    const struct {
        const char* name;
        bool builtin;
    } cases[] = {
        { "eDP-1", true }, { "eDP1", true }, { "LVDS-1", true }, { "DSI-1", true }, { "edp-1-1", true },
        { "HDMI-1", false }, { "DP-1", false }, { "screen", false }, { "", false }, { "VGA-1", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Displays::isBuiltinConnector(c.name), c.builtin) << c.name;
}

TEST(DisplaysTest, FrameHoldsItsLeftAndTopEdgesOnly)
{
    // The frame covers x 1440 to 3359 and y 0 to 1079. A point on the right or bottom edge falls
    // outside it.
    const QRect frame(1440, 0, 1920, 1080);
    EXPECT_TRUE(Displays::frameContains(frame, { 1440, 0 }));
    EXPECT_TRUE(Displays::frameContains(frame, { 3359, 1079 }));
    EXPECT_FALSE(Displays::frameContains(frame, { 3360, 500 }));
    EXPECT_FALSE(Displays::frameContains(frame, { 2000, 1080 }));
    EXPECT_FALSE(Displays::frameContains(frame, { 1439, 500 }));
}

TEST_F(BrightnessServiceTest, BuiltinPanelUsesItsBacklight)
{
    EXPECT_FLOAT_EQ(service().currentLevel(), 0.5f);
    service().setLevel(0.7f);
    ASSERT_EQ(backlight->setCalls.size(), 1u);
    EXPECT_EQ(backlight->setCalls[0].display, "eDP-1");
    EXPECT_FLOAT_EQ(backlight->setCalls[0].level, 0.7f);
    EXPECT_TRUE(gamma->formulaCalls.empty());
    EXPECT_FALSE(defaults.contains("gammaBrightness_eDP-1"));
    EXPECT_FLOAT_EQ(service().currentLevel(), 0.7f);
}

TEST_F(BrightnessServiceTest, WithoutBacklightLayerThePanelIsDimmedThroughGamma)
{
    // `made` is set before service() is first called, so this backlight-less service is the one
    // the test uses.
    made = std::make_unique<BrightnessService>(defaults, BrightnessService::Layers { displays, nullptr, gamma });
    service().setLevel(0.4f);
    ASSERT_EQ(gamma->formulaCalls.size(), 1u);
    const auto& call = gamma->formulaCalls[0];
    EXPECT_EQ(call.display, "eDP-1");
    // Dimming through gamma uses a linear ramp on every channel, from 0 up to the level, with
    // gamma 1.
    for (const auto& channel : { call.red, call.green, call.blue }) {
        EXPECT_FLOAT_EQ(channel.minimum, 0.0f);
        EXPECT_FLOAT_EQ(channel.maximum, 0.4f);
        EXPECT_FLOAT_EQ(channel.gamma, 1.0f);
    }
    // The float 0.4f is stored widened to double, so the comparison uses double(0.4f), not 0.4.
    EXPECT_DOUBLE_EQ(*defaults.doubleValue("gammaBrightness_eDP-1"), double(0.4f));
    EXPECT_FLOAT_EQ(service().currentLevel(), 0.4f);
}

TEST_F(BrightnessServiceTest, GammaLevelsAreClampedFlooredAndStoredBeforeTheFloor)
{
    // Every case targets HDMI-1, which has no backlight, so all of them take the gamma path.
    pointAtExternal();
    const struct {
        float level;
        float top;
        double stored;
    } cases[] = {
        { 0.05f, 0.15f, double(0.05f) }, { 1.3f, 1.0f, 1.0 }, { -1.0f, 0.15f, 0.0 }, { 0.6f, 0.6f, double(0.6f) },
    };
    for (const auto& c : cases) {
        service().setLevel(c.level);
        EXPECT_NEAR(rampTop("HDMI-1"), c.top, 1e-4) << c.level;
        EXPECT_DOUBLE_EQ(*defaults.doubleValue("gammaBrightness_HDMI-1"), c.stored) << c.level;
        EXPECT_FLOAT_EQ(service().currentLevel(), float(c.stored)) << c.level;
    }
    EXPECT_TRUE(backlight->setCalls.empty());
}

TEST_F(BrightnessServiceTest, ExternalDisplayNeverDimmedReadsFull)
{
    pointAtExternal();
    // No stored level and an identity table give full brightness.
    EXPECT_FLOAT_EQ(service().currentLevel(), 1.0f);
}

TEST_F(BrightnessServiceTest, UnusableBacklightReadingTreatsThePanelAsExternal)
{
    const struct {
        int32_t status;
        float level;
    } cases[] = { { DisplayServices::unreadable, 0.5f }, { DisplayServices::success, 1.5f },
        { DisplayServices::success, -0.1f }, { DisplayServices::success, std::numeric_limits<float>::quiet_NaN() } };
    for (const auto& c : cases) {
        backlight->getStatus = c.status;
        backlight->levels["eDP-1"] = c.level;
        backlight->setCalls.clear();
        // Restores an identity table and removes the stored level, so each case starts at full
        // brightness.
        gamma->addDisplay("eDP-1");
        defaults.remove("gammaBrightness_eDP-1");
        BrightnessService fresh(defaults, { displays, backlight, gamma });
        EXPECT_FLOAT_EQ(fresh.currentLevel(), 1.0f) << c.status << " " << c.level;
        fresh.setLevel(0.3f);
        EXPECT_TRUE(backlight->setCalls.empty());
        EXPECT_NEAR(rampTop("eDP-1"), 0.3f, 1e-4);
        EXPECT_FLOAT_EQ(fresh.currentLevel(), 0.3f);
        // The gesture starts from 0.3 on the gamma side: 0.3 + 0.1 × 0.45 = 0.345.
        EXPECT_FLOAT_EQ(fresh.apply(0.1f), 0.345f);
        EXPECT_TRUE(backlight->setCalls.empty()) << "the gesture must stay on the gamma path";
    }
}

TEST_F(BrightnessServiceTest, GestureAddsToItsCachedLevelOnItsFirstDisplay)
{
    // 0.5 + 0.1 × 0.45 = 0.545.
    EXPECT_FLOAT_EQ(service().apply(0.1f), 0.545f);
    const int readsAfterFirstStep = backlight->getCount;
    backlight->levels["eDP-1"] = 0.9f; // moved by someone else mid-gesture: the gesture does not look
    pointAtExternal();                 // nor does the pointer moving to another screen change its display
    // The step continues from the cached 0.545, giving 0.545 + 0.045 = 0.59. It stays on eDP-1 and
    // reads nothing new.
    EXPECT_FLOAT_EQ(service().apply(0.1f), 0.59f);
    EXPECT_EQ(backlight->getCount, readsAfterFirstStep);
    ASSERT_EQ(backlight->setCalls.size(), 2u);
    EXPECT_EQ(backlight->setCalls[1].display, "eDP-1");
    EXPECT_FLOAT_EQ(backlight->setCalls[1].level, 0.59f);
    EXPECT_TRUE(gamma->formulaCalls.empty());

    // Ends the gesture, so the next apply picks the display under the pointer and reads its level
    // afresh.
    service().endGesture();
    EXPECT_FLOAT_EQ(service().apply(-0.2f), 0.91f); // the external display, read afresh: 1.0 − 0.09
    EXPECT_EQ(gamma->formulaCalls.back().display, "HDMI-1");
}

TEST_F(BrightnessServiceTest, GestureStopsAtTheEnds)
{
    backlight->levels["eDP-1"] = 0.99f;
    // 0.99 + 0.045 is clamped to 1.0, and the −5 step is clamped to 0, which is still written.
    EXPECT_FLOAT_EQ(service().apply(0.1f), 1.0f);
    EXPECT_FLOAT_EQ(service().apply(-5.0f), 0.0f);
    EXPECT_FLOAT_EQ(backlight->setCalls.back().level, 0.0f);
}

TEST_F(BrightnessServiceTest, SystemLevelIsTheBuiltinPanelsWherever)
{
    pointAtExternal();
    // The pointer is on the external display, yet the value comes from the panel's backlight.
    EXPECT_FLOAT_EQ(service().currentSystemLevel(), 0.5f);
    backlight->getStatus = DisplayServices::unreadable;
    // With the backlight unreadable, the value reported next is the gamma level set on the display
    // under the pointer.
    service().setLevel(0.25f); // external, through gamma
    EXPECT_FLOAT_EQ(service().currentSystemLevel(), 0.25f);
}

TEST_F(BrightnessServiceTest, PointerOffEveryScreenUsesTheMainDisplay)
{
    // A point outside every screen's frame.
    displays->pointer = QPoint(-50, 5000);
    EXPECT_EQ(service().activeDisplayID(), "eDP-1");
    displays->mainDisplay = "HDMI-1";
    EXPECT_EQ(service().activeDisplayID(), "HDMI-1");
    // A screen the toolkit gives no connector name counts as the main display too.
    displays->screenList[0].id.reset();
    displays->pointer = QPoint(10, 10);
    EXPECT_EQ(service().activeDisplayID(), "HDMI-1");
}

// The stored level must not outlive the ramp it describes: a restarted display server shows a full
// table, and another program may load its own.
TEST_F(BrightnessServiceTest, GammaLevelFollowsTheTableTheDisplayShows)
{
    pointAtExternal();
    service().setLevel(0.4f);
    // Resetting the table to identity models a restarted display server. The stored 0.4 remains,
    // but the new service reads 1.0 from the table.
    gamma->addDisplay("HDMI-1"); // the display server restarted: identity table again
    BrightnessService restarted(defaults, { displays, backlight, gamma });
    EXPECT_FLOAT_EQ(restarted.currentLevel(), 1.0f);
    // 1.0 − 0.2 × 0.45 = 0.91.
    EXPECT_FLOAT_EQ(restarted.apply(-0.2f), 0.91f) << "a gesture starts from what the screen shows";

    const GammaRamp::Formula other { 0.0f, 0.6f, 1.0f };
    // Another program loads a ramp with a top of 0.6, and the level now reads 0.6.
    gamma->setTransferByFormula("HDMI-1", other, other, other);
    EXPECT_NEAR(restarted.currentLevel(), 0.6f, 1e-4);

    // Below the floor the table cannot tell 0.05 from 0.15: the stored level stands.
    restarted.setLevel(0.05f);
    EXPECT_FLOAT_EQ(restarted.currentLevel(), 0.05f);

    // A display whose table cannot be read cannot have been dimmed.
    gamma->tables.erase("HDMI-1");
    EXPECT_FLOAT_EQ(restarted.currentLevel(), 1.0f);
}

// With no X server, gamma can neither be set nor read: the service goes on with full brightness.
TEST_F(BrightnessServiceTest, NoXDisplayGivesFullBrightnessAndOneLogLine)
{
    Log::Capture capture;
    // The display name points at an X server that is absent, so this gamma layer can neither set
    // nor read a table.
    BrightnessService noX(defaults, { displays, backlight, std::make_shared<LinuxDisplayGamma>(":987") });
    pointAtExternal();
    noX.setLevel(0.3f);
    EXPECT_FLOAT_EQ(noX.currentLevel(), 1.0f);
    // The gesture starts from full brightness: 1.0 − 0.5 × 0.45 = 0.775.
    EXPECT_FLOAT_EQ(noX.apply(-0.5f), 0.775f);
    // The service tried gamma several times, yet the failure is logged once.
    EXPECT_EQ(capture.lines().filter("DisplayGamma: No X display for gamma (display \":987\")").size(), 1)
        << capture.lines().join('|').toStdString();
}

} // namespace
