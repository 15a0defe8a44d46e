#pragma once

#include "Platform/Session/PrivacyGuide.h"

#include <QPointer>

class QWidget;

namespace tavirel {

// The help panel is the permission's one panel (HelpPanels) holding PrivacyAccess::helpText for the
// state of the moment; the permission states are PrivacyAccess's answers.
class LinuxPrivacyGuide final : public PrivacyGuide {
public:
    explicit LinuxPrivacyGuide(PrivacyAccess& access);
    ~LinuxPrivacyGuide() override;

    void authorize(PrivacyPane pane, const QRectF& sourceFrameInScreen) override;
    void closePanel() override;
    bool isGranted(PrivacyPane pane) override;
    void registerInputMonitoringStatus() override { inputMonitoringRegistered_ = true; }
    bool isPanelOpen() const override;

    // The panel this guide opened last while it is open, for tests.
    QWidget* panel() const { return panel_; }

private:
    PrivacyAccess& access_;
    QPointer<QWidget> panel_;
    PrivacyPane panelPane_ = PrivacyPane::accessibility;
    bool inputMonitoringRegistered_ = false;
};

} // namespace tavirel
