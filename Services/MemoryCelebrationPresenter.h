#pragma once

#include "Services/CelebrationPresenting.h"

#include <vector>

namespace tavirel {

// A celebration that draws nothing and writes down each milestone with the position it would use:
// for tests and the UI lab's model.
class MemoryCelebrationPresenter final : public CelebrationPresenting {
public:
    struct Shown {
        int64_t milestone;
        OverlayPosition position;
        bool operator==(const Shown&) const = default;
    };

    OverlayPosition position() const override { return position_; }
    void setPosition(OverlayPosition position) override { position_ = position; }
    void celebrate(int64_t milestone) override { celebrations.push_back({ milestone, position_ }); }

    std::vector<Shown> celebrations;

private:
    OverlayPosition position_ = OverlayPosition::bottom;
};

} // namespace tavirel
