#pragma once

namespace tavirel {

// What the application model tells the first-run tour while it shows: posted on the notification
// center with no sender. The tour counts the user's practice from them.
namespace OnboardingNotificationNames {
// A level step changed the whole percent, or a rotation action fired (always 10); "percentDelta".
inline constexpr const char* tavirelDialTick = "tavirelDialTick";
// A rotation step moved the level by a whole percent or more; "percentDelta", "target", "viaModifier".
inline constexpr const char* tavirelAdjustment = "tavirelAdjustment";
// A three-finger action fired (any action, not only play/pause); no user info.
inline constexpr const char* tavirelPlayPause = "tavirelPlayPause";
} // namespace OnboardingNotificationNames

namespace OnboardingNotificationKeys {
// A whole number above 0.
inline constexpr const char* percentDelta = "percentDelta";
// The control target's stored name: "volume", "brightness" or "actions".
inline constexpr const char* target = "target";
// Whether the held modifier key chose the target.
inline constexpr const char* viaModifier = "viaModifier";
} // namespace OnboardingNotificationKeys

} // namespace tavirel
