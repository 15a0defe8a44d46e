#pragma once

#include <array>
#include <string_view>

namespace tavirel {

// Every key this version stores in its settings file, in one place. Whatever writes a setting names its
// key from here, so a key cannot be stored without being listed. A family is a prefix that a key is
// made from (`gammaBrightnessPrefix` + a display's connector name).
//
// The list decides what gives way when a write would make the file larger than a start reads: only
// entries under keys outside it (another version's). An entry of this version's own stays whether this
// run has read it or not: a display not connected this session still has its level, and the update
// check's settings are read only when a check is due.
struct StoredKeys {
    // The application model's settings, each under its property name, and the tour's two keys.
    static constexpr const char* isEnabled = "isEnabled";
    static constexpr const char* showOverlay = "showOverlay";
    static constexpr const char* showSystemControlOverlays = "showSystemControlOverlays";
    static constexpr const char* overlayPosition = "overlayPosition";
    static constexpr const char* hudAppearance = "hudAppearance";
    static constexpr const char* sensitivity = "sensitivity";
    static constexpr const char* controlTarget = "controlTarget";
    static constexpr const char* modifierEnabled = "modifierEnabled";
    static constexpr const char* modifierKey = "modifierKey";
    static constexpr const char* modifierTarget = "modifierTarget";
    static constexpr const char* leftAction = "leftAction";
    static constexpr const char* rightAction = "rightAction";
    static constexpr const char* leftCustomShortcut = "leftCustomShortcut";
    static constexpr const char* rightCustomShortcut = "rightCustomShortcut";
    static constexpr const char* modifierLeftAction = "modifierLeftAction";
    static constexpr const char* modifierRightAction = "modifierRightAction";
    static constexpr const char* modifierLeftCustomShortcut = "modifierLeftCustomShortcut";
    static constexpr const char* modifierRightCustomShortcut = "modifierRightCustomShortcut";
    static constexpr const char* playPauseEnabled = "playPauseEnabled";
    static constexpr const char* threeFingerActivation = "threeFingerActivation";
    static constexpr const char* threeFingerAction = "threeFingerAction";
    static constexpr const char* threeFingerCustomShortcut = "threeFingerCustomShortcut";
    static constexpr const char* launchAtLogin = "launchAtLogin";
    static constexpr const char* hasCompletedOnboarding = "hasCompletedOnboarding";
    static constexpr const char* onboardingStep = "onboardingStep";

    // Which words the stored shortcut texts are in.
    static constexpr const char* shortcutWords = "shortcutWords";
    // The glass preference.
    static constexpr const char* liquidGlassEnabled = "liquidGlassEnabled";
    // The update service: the channel, and the update found and not yet installed.
    static constexpr const char* updateChannel = "updateChannel";
    static constexpr const char* availableUpdateVersion = "availableUpdate.version";
    static constexpr const char* availableUpdateDisplayVersion = "availableUpdate.displayVersion";
    // The update engine's own.
    static constexpr const char* automaticallyChecksForUpdates = "automaticallyChecksForUpdates";
    static constexpr const char* lastUpdateCheckTime = "lastUpdateCheckTime";
    // The usage statistics record.
    static constexpr const char* usageStats = "usageStats.v1";

    // Families.
    // A display's gamma level, by connector name.
    static constexpr const char* gammaBrightnessPrefix = "gammaBrightness_";
    // A stored statistics value that could not be read as a record, kept aside with its UTC time.
    static constexpr const char* usageStatsKeptAsidePrefix = "usageStats.v1.corrupt-";

    static constexpr std::array<std::string_view, 33> keys { isEnabled, showOverlay, showSystemControlOverlays,
        overlayPosition, hudAppearance, sensitivity, controlTarget, modifierEnabled, modifierKey, modifierTarget,
        leftAction, rightAction, leftCustomShortcut, rightCustomShortcut, modifierLeftAction, modifierRightAction,
        modifierLeftCustomShortcut, modifierRightCustomShortcut, playPauseEnabled, threeFingerActivation,
        threeFingerAction, threeFingerCustomShortcut, launchAtLogin, hasCompletedOnboarding, onboardingStep,
        shortcutWords, liquidGlassEnabled, updateChannel, availableUpdateVersion, availableUpdateDisplayVersion,
        automaticallyChecksForUpdates, lastUpdateCheckTime, usageStats };
    static constexpr std::array<std::string_view, 2> families { gammaBrightnessPrefix, usageStatsKeptAsidePrefix };

    // Whether `key` (UTF-8) is one of this version's: listed, or made from a listed family's prefix.
    static constexpr bool isOwn(std::string_view key)
    {
        for (std::string_view own : keys)
            if (key == own)
                return true;
        for (std::string_view prefix : families)
            if (key.size() > prefix.size() && key.substr(0, prefix.size()) == prefix)
                return true;
        return false;
    }
};

} // namespace tavirel
