#pragma once

namespace tavirel::TrackpadContactClassification {

// Size and major axis are in the units of the contact record's fields of those names.
inline constexpr float palmSizeThreshold = 3.0f;
inline constexpr float palmMajorAxisThreshold = 15.0f;
inline constexpr float palmExitSizeThreshold = 2.5f;
inline constexpr float palmExitMajorAxisThreshold = 12.0f;

// A resting palm rather than a finger.
bool isPalmLike(float size, float majorAxis);

// The same with hysteresis: a contact that was a palm stays one until it is below both exit thresholds.
bool isPalmLike(float size, float majorAxis, bool wasPalmLike);

} // namespace tavirel::TrackpadContactClassification
