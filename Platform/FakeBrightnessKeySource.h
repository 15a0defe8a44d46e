#pragma once

#include "Platform/BrightnessKeySource.h"

namespace tavirel {

// Events sent by hand; for tests and the UI lab.
class FakeBrightnessKeySource final : public BrightnessKeySource {
public:
    MonitorToken addGlobalMonitor(uint64_t mask, Handler handler) override
    {
        return global_.add(mask, std::move(handler));
    }
    MonitorToken addLocalMonitor(uint64_t mask, Handler handler) override
    {
        return local_.add(mask, std::move(handler));
    }

    // An event of another application, and one of this application's own windows.
    void sendGlobal(const Event& event) const { global_.dispatch(event); }
    void sendLocal(const Event& event) const { local_.dispatch(event); }
    bool hasMonitors() const { return !global_.empty() || !local_.empty(); }

private:
    MonitorList global_;
    MonitorList local_;
};

} // namespace tavirel
