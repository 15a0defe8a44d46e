/*
 * Checks how UILabConfiguration reads its settings from environment variables. Each row sets one
 * variable through ScopedEnvironment, calls one reader, and renders the result as a word, so every
 * kind of setting compares as a string. The rows cover exact-"1" switches, a snapshot path taken
 * verbatim, comma-separated playback lists, enumerations by exact stored name with their
 * fallbacks, a case-insensitive glass word and strict integer onboarding steps. Further tests show
 * the environment is read on every call, and that each update preview maps to a presentation state
 * and one placeholder update.
 */
#include "Core/UILabConfiguration.h"

#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace tavirel;
using tavirel::test::ScopedEnvironment;

namespace {

std::string onOff(bool value)
{
    return value ? "on" : "off";
}

// Gives "none" for an absent value, which separates readers that return nothing from those that
// fall back to a default case.
template <typename E>
std::string name(std::optional<E> value)
{
    return value ? std::string(storedName(*value)) : "none";
}

// Joins targets with commas and no leading comma, so an empty list gives "", as the empty and
// absent rows expect.
std::string playback()
{
    std::string out;
    for (ControlTarget target : UILabConfiguration::targetPlayback())
        out += (out.empty() ? "" : ",") + std::string(storedName(target));
    return out;
}

// Three outcomes, so a word the reader does not recognise ("opaque", or the empty text) shows as
// "none" rather than "off".
std::string glass()
{
    const auto value = UILabConfiguration::liquidGlassEnabled();
    return value ? onOff(*value) : "none";
}

// Prints the raw value in decimal. A leading plus is accepted ("+5" gives 5). A leading space, a
// word, the out-of-range 6 and an overflowing number all give "none".
std::string step()
{
    const auto value = UILabConfiguration::onboardingStep();
    return value ? std::to_string(rawValue(*value)) : "none";
}

// A nullopt value means the variable is left unset. read must be a captureless lambda or plain
// function so it converts to the function pointer.
struct VariableRow {
    const char* variable;
    std::optional<std::string> value;
    std::string (*read)();
    std::string expected;
};

// Each property, read with its variable set to one text (or absent), shown as a word.
const VariableRow rows[] = {
    // On-off switches take exactly "1".
    { "TAVIREL_UI_LAB", "1", [] { return onOff(UILabConfiguration::isEnabled()); }, "on" },
    { "TAVIREL_UI_LAB", "true", [] { return onOff(UILabConfiguration::isEnabled()); }, "off" },
    { "TAVIREL_UI_LAB", " 1", [] { return onOff(UILabConfiguration::isEnabled()); }, "off" },
    { "TAVIREL_UI_LAB", std::nullopt, [] { return onOff(UILabConfiguration::isEnabled()); }, "off" },
    { "TAVIREL_UI_LAB_SMOKE", "1", [] { return onOff(UILabConfiguration::runsSmokeTest()); }, "on" },
    { "TAVIREL_UI_LAB_SMOKE", "yes", [] { return onOff(UILabConfiguration::runsSmokeTest()); }, "off" },
    { "TAVIREL_UI_LAB_HUD_PREVIEW", "1 ", [] { return onOff(UILabConfiguration::rendersHUDPreview()); }, "off" },
    { "TAVIREL_UI_LAB_FORCE_CLEAR_FALLBACK", "1", [] { return onOff(UILabConfiguration::forcesHUDClearFallback()); }, "on" },
    { "TAVIREL_UI_LAB_ONBOARDING_WINDOWED", "1", [] { return onOff(UILabConfiguration::rendersWindowedOnboarding()); }, "on" },
    { "TAVIREL_UI_LAB_ONBOARDING_FULLSCREEN_PREVIEW", "0",
        [] { return onOff(UILabConfiguration::rendersFullScreenOnboardingPreview()); }, "off" },
    // The snapshot path is taken unchanged; the empty text is still a request.
    { "TAVIREL_UI_LAB_SNAPSHOT", " /tmp/a b.png", [] { return UILabConfiguration::snapshotPath().value_or("none"); }, " /tmp/a b.png" },
    { "TAVIREL_UI_LAB_SNAPSHOT", "", [] { return UILabConfiguration::snapshotPath().value_or("none") + "|" + onOff(UILabConfiguration::isSnapshot()); }, "|on" },
    { "TAVIREL_UI_LAB_SNAPSHOT", std::nullopt, [] { return UILabConfiguration::snapshotPath().value_or("none") + "|" + onOff(UILabConfiguration::isSnapshot()); }, "none|off" },
    // Playback lists: pieces trimmed, empty and unknown pieces dropped, letter case kept.
    { "TAVIREL_UI_LAB_TARGET_PLAYBACK", " volume ,  ,brightness,loudness,\nactions\t", playback, "volume,brightness,actions" },
    { "TAVIREL_UI_LAB_TARGET_PLAYBACK", "Volume,brightness,,", playback, "brightness" },
    { "TAVIREL_UI_LAB_TARGET_PLAYBACK", "", playback, "" },
    { "TAVIREL_UI_LAB_TARGET_PLAYBACK", std::nullopt, playback, "" },
    // Enumerations by exact raw value, with their fallbacks.
    { "TAVIREL_UI_LAB_HUD_APPEARANCE", "solid", [] { return std::string(storedName(UILabConfiguration::hudAppearance())); }, "solid" },
    { "TAVIREL_UI_LAB_HUD_APPEARANCE", "Solid", [] { return std::string(storedName(UILabConfiguration::hudAppearance())); }, "clearLiquidGlass" },
    { "TAVIREL_UI_LAB_HUD_BACKGROUND", "light", [] { return std::string(storedName(UILabConfiguration::hudPreviewBackground())); }, "light" },
    { "TAVIREL_UI_LAB_HUD_BACKGROUND", "white", [] { return std::string(storedName(UILabConfiguration::hudPreviewBackground())); }, "dark" },
    { "TAVIREL_UI_LAB_HUD_POSITION", "topLeading", [] { return name(UILabConfiguration::hudPreviewPosition()); }, "topLeading" },
    { "TAVIREL_UI_LAB_HUD_POSITION", "top-left", [] { return name(UILabConfiguration::hudPreviewPosition()); }, "none" },
    { "TAVIREL_UI_LAB_PAGE", "shortcuts", [] { return std::string(storedName(UILabConfiguration::menuPage())); }, "shortcuts" },
    { "TAVIREL_UI_LAB_PAGE", "home", [] { return std::string(storedName(UILabConfiguration::menuPage())); }, "main" },
    { "TAVIREL_UI_LAB_THREE_FINGER_ACTION", "lockComputer", [] { return name(UILabConfiguration::threeFingerAction()); }, "lockComputer" },
    { "TAVIREL_UI_LAB_THREE_FINGER_ACTION", "playpause", [] { return name(UILabConfiguration::threeFingerAction()); }, "none" },
    { "TAVIREL_UI_LAB_THREE_FINGER_ACTIVATION", "tap", [] { return name(UILabConfiguration::threeFingerActivation()); }, "tap" },
    { "TAVIREL_UI_LAB_UPDATE_STATE", "extracting", [] { return name(UILabConfiguration::updatePreview()); }, "extracting" },
    { "TAVIREL_UI_LAB_UPDATE_STATE", "installing", [] { return name(UILabConfiguration::updatePreview()); }, "none" },
    // Glass takes words in any letter case.
    { "TAVIREL_UI_LAB_LIQUID_GLASS", "GlAsS", glass, "on" },
    { "TAVIREL_UI_LAB_LIQUID_GLASS", "True", glass, "on" },
    { "TAVIREL_UI_LAB_LIQUID_GLASS", "SOLID", glass, "off" },
    { "TAVIREL_UI_LAB_LIQUID_GLASS", "0", glass, "off" },
    { "TAVIREL_UI_LAB_LIQUID_GLASS", "opaque", glass, "none" },
    { "TAVIREL_UI_LAB_LIQUID_GLASS", "", glass, "none" },
    // Steps: a strict base-10 integer that is a step's raw value.
    { "TAVIREL_UI_LAB_ONBOARDING_STEP", "2", step, "2" },
    { "TAVIREL_UI_LAB_ONBOARDING_STEP", "+5", step, "5" },
    { "TAVIREL_UI_LAB_ONBOARDING_STEP", " 2", step, "none" },
    { "TAVIREL_UI_LAB_ONBOARDING_STEP", "two", step, "none" },
    { "TAVIREL_UI_LAB_ONBOARDING_STEP", "6", step, "none" },
    { "TAVIREL_UI_LAB_ONBOARDING_STEP", "99999999999999999999", step, "none" },
};

} // namespace


TEST(UILabConfiguration, ReadsEachVariableWithItsParseAndFallback)
{
    // Rows run in order, each with only its own variable set for the length of one iteration.
    for (const VariableRow& row : rows) {
        const ScopedEnvironment guard(row.variable, row.value);
        // The failure message shows the variable and its text, or "(absent)".
        EXPECT_EQ(row.read(), row.expected) << row.variable << "=" << row.value.value_or("(absent)");
    }
}

// Read afresh at every call: a change to the environment shows at once.
TEST(UILabConfiguration, ReadsTheEnvironmentAtEveryUse)
{
    // The second guard is created inside the first's scope, and the reader sees the new value
    // immediately.
    const ScopedEnvironment off("TAVIREL_UI_LAB_SMOKE", std::nullopt);
    EXPECT_FALSE(UILabConfiguration::runsSmokeTest());
    const ScopedEnvironment on("TAVIREL_UI_LAB_SMOKE", "1");
    EXPECT_TRUE(UILabConfiguration::runsSmokeTest());
}

TEST(UILabConfiguration, UpdatePreviewsStartTheServiceInTheirState)
{
    // Each progress-bearing preview carries a fixed progress value.
    EXPECT_EQ(state(UIUpdatePreview::downloading).progress(), 0.42);
    EXPECT_EQ(state(UIUpdatePreview::extracting).progress(), 0.73);
    EXPECT_TRUE(state(UIUpdatePreview::available).is<UpdatePresentationState::Available>());
    ASSERT_TRUE(state(UIUpdatePreview::failed).is<UpdatePresentationState::Failed>());
    EXPECT_EQ(state(UIUpdatePreview::failed).get<UpdatePresentationState::Failed>()->message,
        "The update could not be downloaded.");
    // Every preview uses the same placeholder update, so only the presentation state tells
    // previews apart.
    for (UIUpdatePreview preview : allCases<UIUpdatePreview>())
        EXPECT_EQ(update(preview), AvailableUpdate("999", "9.9.9", std::nullopt, false));
}

// The lab takes the run only for exactly "1".
TEST(UILabConfiguration, EnabledOnlyForExactlyOne)
{
    // Rejecting "01" and " 1" shows there is neither numeric parsing nor trimming.
    const std::pair<const char*, bool> cases[] = { { "1", true }, { "0", false }, { "true", false }, { "01", false },
        { " 1", false }, { "", false } };
    for (const auto& [value, enabled] : cases) {
        // Set directly rather than through a guard, with overwrite enabled. The loop uses EXPECT,
        // not ASSERT, so it always reaches the unsetenv that clears the variable afterwards.
        setenv("TAVIREL_UI_LAB", value, 1);
        EXPECT_EQ(UILabConfiguration::isEnabled(), enabled) << value;
    }
    unsetenv("TAVIREL_UI_LAB");
    EXPECT_FALSE(UILabConfiguration::isEnabled());
}
