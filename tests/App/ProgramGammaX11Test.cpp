#include "Platform/Display/LinuxDisplayGamma.h"
#include "Platform/Display/LinuxDisplays.h"
#include "Platform/Shell/TerminationSignals.h"
#include "support/ProgramRun.h"
#include "support/ProgramWindows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

using namespace tavirel;
using namespace tavirel::test;

namespace {

// How the program ends: 0 is Quit in the popup, anything else that signal.
std::vector<int> endings()
{
    std::vector<int> all { 0 };
    all.insert(all.end(), std::begin(TerminationSignals::handledSignals), std::end(TerminationSignals::handledSignals));
    return all;
}

void pressKeys(const QStringList& keys)
{
    commandOutput("xdotool", QStringList { "key" } + keys);
}

// The real program dims the test display through its gamma table (Xvfb's output has no backlight) with
// the popup's brightness card, as a person does with the keys; the table is the server's, so each test
// leaves the identity table behind.
class ProgramGammaX11Test : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        const auto screens = LinuxDisplays().screens();
        ASSERT_FALSE(screens.empty());
        ASSERT_TRUE(screens[0].id) << "the X server names no output";
        output = *screens[0].id;
        if (gamma.gammaSize(output) <= 0)
            GTEST_SKIP() << "the X server exposes no gamma table for output " << output.toStdString();
        // The desktop's own table before the start: a colour profile's curve, at full brightness.
        const GammaRamp::Formula curve { 0.0f, 1.0f, 2.2f }, warm { 0.0f, 0.9f, 1.8f };
        ASSERT_EQ(gamma.setTransferByFormula(output, curve, curve, warm), DisplayGamma::success);
        profile = *gamma.transferTable(output);
    }
    void TearDown() override
    {
        if (!output.isEmpty())
            gamma.setTransferByFormula(output, identity, identity, identity);
    }

    // Started on the test display with its tour done and rotation on the brightness, so the popup's
    // card is the brightness card.
    QProcess& start(ProgramRun& run)
    {
        QDir().mkpath(QFileInfo(run.settingsPath()).path());
        QFile settings(run.settingsPath());
        EXPECT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(R"({"hasCompletedOnboarding": {"bool": true}, "controlTarget": {"string": "brightness"}})");
        settings.close();
        run.useDisplay();
        QProcess& program = run.start();
        EXPECT_TRUE(run.waitForError(program, "Created visible system tray status item")) << run.errors(program).toStdString();
        return program;
    }
    // Opens the popup from the tray; the first key goes to it.
    void openPopup()
    {
        const std::optional<QRect> icon = settledTrayIcon();
        ASSERT_TRUE(icon) << "the icon shows in the tray";
        clickAt(icon->center());
        ASSERT_TRUE(pollUntil([] { return windowOfSize(popupSize).has_value(); }, 10)) << "a click opens the popup";
    }
    float shownTop() { return gamma.transferTable(output)->maximum(); }

    static constexpr GammaRamp::Formula identity { 0.0f, 1.0f, 1.0f };
    LinuxDisplayGamma gamma;
    DisplayID output;
    GammaRamp profile;
};

// Quit, and every signal that ends the program, put the table back as the desktop had it; the stored
// level stays for the next start to hold against what the screen then shows.
TEST_P(ProgramGammaX11Test, TheDimmingEndsWithTheProgram)
{
    ProgramRun run;
    QProcess& program = start(run);
    openPopup();
    // Tab rings the header's switch, a second Tab the card's slider; from 100 % three steps down.
    pressKeys({ "Tab", "Tab", "Left", "Left", "Left" });
    ASSERT_TRUE(pollUntil([&] { return std::abs(shownTop() - 0.97f) < 1e-3f; }, 10))
        << "the card dimmed the screen to " << shownTop();

    if (GetParam() == 0) {
        // Quit is the last item of the footer's menu, whose button is the last control of the page.
        pressKeys({ "Escape" });
        ASSERT_TRUE(pollUntil([] { return !windowOfSize(popupSize); }, 10));
        openPopup();
        const size_t shown = visibleTavirelWindows().size();
        pressKeys({ "shift+Tab", "Return" });
        ASSERT_TRUE(pollUntil([&] { return visibleTavirelWindows().size() > shown; }, 10)) << "the menu opens";
        pressKeys({ "Down", "Down", "Return" });
    } else {
        ProgramRun::signal(program, GetParam());
    }
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(*gamma.transferTable(output) == profile) << "the screen stays at " << shownTop();
    EXPECT_TRUE(run.settings().contains("\"gammaBrightness_" + output.toUtf8() + "\":{\"double\":0.97"))
        << run.settings().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Endings, ProgramGammaX11Test, ::testing::ValuesIn(endings()),
    [](const ::testing::TestParamInfo<int>& info) {
        return info.param == 0 ? std::string("Quit") : "Signal" + std::to_string(info.param);
    });

} // namespace
