/*
 * Keeps the panel and permission states in public fields that tests set and read; authorize and
 * closePanel only record the call and toggle panelOpen.
 */
#pragma once

#include "Platform/Session/PrivacyGuide.h"

#include <optional>
#include <vector>

namespace tavirel {

// A guide whose panel and permission states are set by hand; records every request. For tests.
class MemoryPrivacyGuide final : public PrivacyGuide {
public:
    struct Request {
        PrivacyPane pane;
        QRectF sourceFrame;
    };
    void authorize(PrivacyPane pane, const QRectF& sourceFrameInScreen) override
    {
        requests.push_back({ pane, sourceFrameInScreen });
        // A request for either pane opens the one panel; the pane itself is kept only in
        // `requests`.
        panelOpen = true;
    }
    void closePanel() override
    {
        ++closeCalls;
        panelOpen = false;
    }
    bool isGranted(PrivacyPane pane) override
    {
        // Input Monitoring counts as granted only after registerInputMonitoringStatus has been
        // called and while inputMonitoringGranted is set.
        if (pane == PrivacyPane::inputMonitoring)
            return inputMonitoringRegistered && inputMonitoringGranted;
        return accessibilityGranted;
    }
    void registerInputMonitoringStatus() override { inputMonitoringRegistered = true; }
    bool isPanelOpen() const override { return panelOpen; }

    std::vector<Request> requests;
    int closeCalls = 0;
    bool panelOpen = false;
    bool accessibilityGranted = false;
    bool inputMonitoringGranted = false;
    bool inputMonitoringRegistered = false;
};

} // namespace tavirel
