#include "Platform/Display/LinuxDisplayGamma.h"

#include "Platform/Settings/Defaults.h"
#include "Platform/Display/LinuxDisplays.h"
#include "Platform/Log/Log.h"
#include "Services/BrightnessService.h"

#include <gtest/gtest.h>

#include <cmath>
#include "Platform/Settings/MemoryDefaults.h"

using namespace tavirel;

namespace {

// Gamma on the test X server (Xvfb with RandR: one output driving one CRTC). The table is one for
// the whole server, so each test puts the identity table back for the tests that come after.
class LinuxDisplayGammaX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto screens = displays->screens();
        ASSERT_FALSE(screens.empty());
        ASSERT_TRUE(screens[0].id) << "the X server names no output";
        output = *screens[0].id;
        if (gamma->gammaSize(output) <= 0)
            GTEST_SKIP() << "the X server exposes no gamma table for output " << output.toStdString();
    }
    void TearDown() override
    {
        if (!output.isEmpty())
            gamma->setTransferByFormula(output, identity, identity, identity);
    }

    static constexpr GammaRamp::Formula identity { 0.0f, 1.0f, 1.0f };
    std::shared_ptr<LinuxDisplays> displays = std::make_shared<LinuxDisplays>();
    std::shared_ptr<LinuxDisplayGamma> gamma = std::make_shared<LinuxDisplayGamma>();
    DisplayID output;
};

TEST_F(LinuxDisplayGammaX11Test, FormulaRampReadsBack)
{
    const GammaRamp::Formula red { 0.0f, 0.4f, 1.0f }, green { 0.1f, 0.9f, 2.0f }, blue { 0.0f, 0.15f, 1.0f };
    ASSERT_EQ(gamma->setTransferByFormula(output, red, green, blue), DisplayGamma::success);

    // A second connection sees what the server holds, not what this one remembers.
    LinuxDisplayGamma other;
    const auto ramp = other.transferTable(output);
    ASSERT_TRUE(ramp);
    const size_t n = ramp->size();
    ASSERT_EQ(int(n), gamma->gammaSize(output));
    EXPECT_EQ(ramp->red.front(), 0);
    EXPECT_NEAR(ramp->red.back(), 0.4 * 65535, 1);
    EXPECT_NEAR(ramp->red[n / 2], 0.4 * 65535 * double(n / 2) / double(n - 1), 1);
    EXPECT_NEAR(ramp->green.front(), 0.1 * 65535, 1);
    EXPECT_NEAR(ramp->green[n / 2], (0.1 + 0.8 * std::pow(double(n / 2) / double(n - 1), 2.0)) * 65535, 1);
    EXPECT_NEAR(ramp->blue.back(), 0.15 * 65535, 1);
    EXPECT_NEAR(ramp->maximum(), 0.9f, 1e-4);
}

TEST_F(LinuxDisplayGammaX11Test, ServiceDimsTheScreenUnderThePointerAndReadsWhatItShows)
{
    MemoryDefaults defaults;
    BrightnessService service(defaults, { displays, nullptr, gamma });
    ASSERT_EQ(service.activeDisplayID(), output);
    EXPECT_FLOAT_EQ(service.currentLevel(), 1.0f);

    service.setLevel(0.4f);
    EXPECT_NEAR(gamma->transferTable(output)->maximum(), 0.4f, 1e-4);
    EXPECT_FLOAT_EQ(service.currentLevel(), 0.4f);
    EXPECT_DOUBLE_EQ(*defaults.doubleValue("gammaBrightness_" + output), double(0.4f));

    service.setLevel(0.05f);
    EXPECT_NEAR(gamma->transferTable(output)->maximum(), 0.15f, 1e-4);
    EXPECT_FLOAT_EQ(service.currentLevel(), 0.05f);

    // Another client (or a restarted server) loads a full table: the stored 0.05 no longer holds.
    LinuxDisplayGamma().setTransferByFormula(output, identity, identity, identity);
    BrightnessService restarted(defaults, { displays, nullptr, gamma });
    EXPECT_FLOAT_EQ(restarted.currentLevel(), 1.0f);
}

// The X server keeps a table after its client ends. What was changed here goes back as it was before
// the first change, exactly (a colour profile's curve, not a plain ramp), however often it was changed
// since; a table loaded by someone else after the last change is theirs and stays.
TEST_F(LinuxDisplayGammaX11Test, ChangedTablesGoBackAsTheyWereUnlessAnotherWasLoadedSince)
{
    LinuxDisplayGamma other;
    const GammaRamp::Formula curve { 0.02f, 0.97f, 2.2f }, warm { 0.0f, 0.8f, 1.8f };
    ASSERT_EQ(other.setTransferByFormula(output, curve, curve, warm), DisplayGamma::success);
    const GammaRamp profile = *other.transferTable(output);

    const GammaRamp::Formula dim { 0.0f, 0.4f, 1.0f }, dimmer { 0.0f, 0.2f, 1.0f };
    ASSERT_EQ(gamma->setTransferByFormula(output, dim, dim, dim), DisplayGamma::success);
    ASSERT_EQ(gamma->setTransferByFormula(output, dimmer, dimmer, dimmer), DisplayGamma::success);
    ASSERT_FALSE(*other.transferTable(output) == profile);
    gamma->restoreChangedTables();
    EXPECT_TRUE(*other.transferTable(output) == profile) << "the top stays at " << other.transferTable(output)->maximum();

    // Once put back, nothing is left to put back: a later change of someone else's stays too.
    ASSERT_EQ(other.setTransferByFormula(output, warm, warm, warm), DisplayGamma::success);
    const GammaRamp warmTable = *other.transferTable(output);
    gamma->restoreChangedTables();
    EXPECT_TRUE(*other.transferTable(output) == warmTable) << "the top went to " << other.transferTable(output)->maximum();

    ASSERT_EQ(gamma->setTransferByFormula(output, dim, dim, dim), DisplayGamma::success);
    ASSERT_EQ(other.setTransferByFormula(output, curve, curve, curve), DisplayGamma::success);
    const GammaRamp loadedSince = *other.transferTable(output);
    Log::Capture capture;
    gamma->restoreChangedTables();
    EXPECT_TRUE(*other.transferTable(output) == loadedSince) << "the top went to " << other.transferTable(output)->maximum();
    EXPECT_EQ(capture.lines().filter("was changed since Tavirel set it: it stays").size(), 1)
        << capture.lines().join('|').toStdString();
}

TEST_F(LinuxDisplayGammaX11Test, UnknownOutputFailsAndLogsOnce)
{
    Log::Capture capture;
    EXPECT_EQ(gamma->setTransferByFormula("HDMI-9", identity, identity, identity), DisplayGamma::noDisplay);
    EXPECT_FALSE(gamma->transferTable("HDMI-9"));
    EXPECT_EQ(capture.lines().filter("No active X output named \"HDMI-9\"").size(), 1);
}

} // namespace
