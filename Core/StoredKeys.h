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

    // Of two keys of the kept-aside statistics family, whether `a` was kept before `b`: by the UTC time
    // in the key, then by the "-2", "-3" … that a second copy of the same second gets (so "-10" comes
    // after "-9", which plain text order would not give). A key of the family in another shape counts as
    // older than every key of ours, and such keys among themselves go by plain text order.
    static constexpr bool keptAsideEarlier(std::string_view a, std::string_view b)
    {
        const KeptAsideStamp x = keptAsideStamp(a);
        const KeptAsideStamp y = keptAsideStamp(b);
        if (x.ours != y.ours)
            return !x.ours;
        if (!x.ours || x.time != y.time)
            return x.ours ? x.time < y.time : a < b;
        return x.copy < y.copy;
    }

private:
    struct KeptAsideStamp {
        bool ours = false;
        std::string_view time; // "yyyyMMddTHHmmssZ"
        unsigned long long copy = 1;
    };
    static constexpr KeptAsideStamp keptAsideStamp(std::string_view key)
    {
        constexpr std::string_view prefix = usageStatsKeptAsidePrefix;
        constexpr size_t timeLength = 16;
        if (key.size() < prefix.size() + timeLength || key.substr(0, prefix.size()) != prefix)
            return { };
        const std::string_view time = key.substr(prefix.size(), timeLength);
        for (size_t i = 0; i < timeLength; ++i) {
            const char c = time[i];
            const bool expected = i == 8 ? c == 'T' : i == 15 ? c == 'Z' : c >= '0' && c <= '9';
            if (!expected)
                return { };
        }
        std::string_view rest = key.substr(prefix.size() + timeLength);
        if (rest.empty())
            return { true, time, 1 };
        if (rest.size() < 2 || rest.size() > 10 || rest[0] != '-')
            return { };
        unsigned long long copy = 0;
        for (const char c : rest.substr(1)) {
            if (c < '0' || c > '9')
                return { };
            copy = copy * 10 + static_cast<unsigned long long>(c - '0');
        }
        return { true, time, copy };
    }
};

} // namespace tavirel
