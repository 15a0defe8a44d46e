#pragma once

#include "Platform/Touchpad/Haptics.h"

namespace tavirel {

// Force feedback (EV_FF) on the first touchpad that offers a rumble or periodic effect; a quiet
// no-op where none does or its node cannot be opened for writing. The device is looked for at the
// first performance and kept.
class EvdevHaptics final : public Haptics {
public:
    explicit EvdevHaptics(std::function<QStringList()> nodes = { });
    ~EvdevHaptics() override;

    void perform(HapticPattern pattern, HapticPerformanceTime time) override;
    bool hasDevice();

private:
    void open();
    bool openNode(const QString& node);

    std::function<QStringList()> nodes_;
    bool searched_ = false;
    int fd_ = -1;
    int strongEffect_ = -1;
    int subtleEffect_ = -1;
};

} // namespace tavirel
