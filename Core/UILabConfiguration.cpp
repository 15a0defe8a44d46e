/*
 * Reads the UI lab's environment variables through a few local helpers: a raw getenv lookup, an
 * exact "1" test for switches, and a stored-name lookup for enumerations. Every accessor calls
 * getenv again, so a variable changed during the run is seen at the next call. The two parse
 * functions take the text directly and do not touch the environment.
 */
#include "Core/UILabConfiguration.h"

#include "Core/OnboardingVisualConfiguration.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace tavirel {

namespace {

// Nothing when the variable is unset; a set but empty variable gives an empty view, not nothing.
// The view points at the text getenv returned.
std::optional<std::string_view> variable(const char* name)
{
    const char* value = std::getenv(name);
    if (!value)
        return std::nullopt;
    return std::string_view(value);
}

bool flag(const char* name)
{
    // Compares with an engaged "1", so unset, empty, "true" and " 1" are all off.
    return variable(name) == std::optional<std::string_view>("1");
}

template <typename E>
std::optional<E> enumeration(const char* name)
{
    const auto text = variable(name);
    // An unset variable and a name that matches no case both give nothing.
    return text ? caseFromStoredName<E>(*text) : std::nullopt;
}

std::string_view trimmedText(std::string_view text)
{
    // The same six characters std::isspace counts as blanks in the C locale.
    constexpr std::string_view blanks = " \t\n\r\v\f";
    const size_t first = text.find_first_not_of(blanks);
    // Empty or all-blank text gives the empty view, which then names no target.
    if (first == std::string_view::npos)
        return { };
    // Example: "  volume " has its first non-blank at 2 and its last at 7, so substr(2, 6) gives
    // "volume".
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

} // namespace

bool UILabConfiguration::isEnabled()
{
    return flag("TAVIREL_UI_LAB");
}

std::optional<std::string> UILabConfiguration::snapshotPath()
{
    const auto text = variable("TAVIREL_UI_LAB_SNAPSHOT");
    // Copies the text into an owned string, so the result no longer depends on the environment's
    // storage.
    return text ? std::optional<std::string>(std::string(*text)) : std::nullopt;
}

bool UILabConfiguration::isSnapshot()
{
    return variable("TAVIREL_UI_LAB_SNAPSHOT").has_value();
}

bool UILabConfiguration::runsSmokeTest()
{
    return flag("TAVIREL_UI_LAB_SMOKE");
}

std::vector<ControlTarget> UILabConfiguration::targetPlayback()
{
    // An unset variable parses as the empty text and gives an empty list.
    return parseTargetPlayback(variable("TAVIREL_UI_LAB_TARGET_PLAYBACK").value_or(std::string_view()));
}

std::vector<ControlTarget> UILabConfiguration::parseTargetPlayback(std::string_view text)
{
    std::vector<ControlTarget> targets;
    // Each pass cuts off the text up to the next comma; the last piece runs to the end.
    while (!text.empty()) {
        const size_t comma = text.find(',');
        const std::string_view piece = text.substr(0, comma);
        // After the last piece the rest is empty and the loop ends; a trailing comma also leaves
        // an empty rest, so "a," yields only the piece "a".
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        // A piece that names no target is skipped, and a target named twice is kept twice, in list
        // order.
        if (const auto target = caseFromStoredName<ControlTarget>(trimmedText(piece)))
            targets.push_back(*target);
    }
    return targets;
}

bool UILabConfiguration::rendersHUDPreview()
{
    return flag("TAVIREL_UI_LAB_HUD_PREVIEW");
}

HUDAppearanceMode UILabConfiguration::hudAppearance()
{
    return enumeration<HUDAppearanceMode>("TAVIREL_UI_LAB_HUD_APPEARANCE").value_or(HUDAppearanceMode::clearLiquidGlass);
}

HUDPreviewBackground UILabConfiguration::hudPreviewBackground()
{
    return enumeration<HUDPreviewBackground>("TAVIREL_UI_LAB_HUD_BACKGROUND").value_or(HUDPreviewBackground::dark);
}

std::optional<OverlayPosition> UILabConfiguration::hudPreviewPosition()
{
    return enumeration<OverlayPosition>("TAVIREL_UI_LAB_HUD_POSITION");
}

bool UILabConfiguration::forcesHUDClearFallback()
{
    return flag("TAVIREL_UI_LAB_FORCE_CLEAR_FALLBACK");
}

std::optional<OnboardingStep> UILabConfiguration::onboardingStep()
{
    const auto text = variable("TAVIREL_UI_LAB_ONBOARDING_STEP");
    // An unparsable text and a number that is no step's raw value both give nothing.
    const auto raw = text ? OnboardingVisualConfiguration::parseInteger(*text) : std::nullopt;
    return raw ? onboardingStepFromRawValue(*raw) : std::nullopt;
}

bool UILabConfiguration::rendersWindowedOnboarding()
{
    return flag("TAVIREL_UI_LAB_ONBOARDING_WINDOWED");
}

bool UILabConfiguration::rendersFullScreenOnboardingPreview()
{
    return flag("TAVIREL_UI_LAB_ONBOARDING_FULLSCREEN_PREVIEW");
}

MenuBarPage UILabConfiguration::menuPage()
{
    return enumeration<MenuBarPage>("TAVIREL_UI_LAB_PAGE").value_or(MenuBarPage::main);
}

std::optional<bool> UILabConfiguration::liquidGlassEnabled()
{
    const auto text = variable("TAVIREL_UI_LAB_LIQUID_GLASS");
    return text ? parseLiquidGlass(*text) : std::nullopt;
}

std::optional<bool> UILabConfiguration::parseLiquidGlass(std::string_view text)
{
    std::string lower(text);
    // The cast to unsigned char keeps std::tolower defined for bytes above 127.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    // Only whole words match after lowering: "TRUE" is on, while " true" or "yes" gives no
    // override.
    if (lower == "1" || lower == "true" || lower == "glass")
        return true;
    if (lower == "0" || lower == "false" || lower == "solid")
        return false;
    return std::nullopt;
}

std::optional<ThreeFingerAction> UILabConfiguration::threeFingerAction()
{
    return enumeration<ThreeFingerAction>("TAVIREL_UI_LAB_THREE_FINGER_ACTION");
}

std::optional<ThreeFingerActivation> UILabConfiguration::threeFingerActivation()
{
    return enumeration<ThreeFingerActivation>("TAVIREL_UI_LAB_THREE_FINGER_ACTIVATION");
}

std::optional<UIUpdatePreview> UILabConfiguration::updatePreview()
{
    return enumeration<UIUpdatePreview>("TAVIREL_UI_LAB_UPDATE_STATE");
}

} // namespace tavirel
