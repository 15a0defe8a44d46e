#pragma once

#include <cstdint>

namespace tavirel {

// One finger contact of one touchpad frame. Positions are normalised to 0…1 with y pointing up; size and
// major axis are on the scale the palm thresholds of TrackpadContactClassification are given in.
struct TrackpadContact {
    int32_t id = 0; // names the same finger from frame to frame
    int32_t state = 0; // above 0 while the contact touches
    float x = 0;
    float y = 0;
    float size = 0;
    float majorAxis = 0;

    TrackpadContact() = default;
    TrackpadContact(int32_t id, int32_t state, float x, float y, float size, float majorAxis)
        : id(id)
        , state(state)
        , x(x)
        , y(y)
        , size(size)
        , majorAxis(majorAxis)
    {
    }

    // Both coordinates finite and within −0.05…1.05 (ends included).
    bool isUsable() const;
    bool looksActive() const { return state > 0 && size >= 0; }
    // The palm test without hysteresis.
    bool isPalmLike() const;

    bool operator==(const TrackpadContact&) const = default;
};

} // namespace tavirel
