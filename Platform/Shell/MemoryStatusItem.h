/*
 * A status item kept in memory: each setter stores its value in a public field a test reads,
 * geometry() and isTrayAvailable() answer from fields the test sets, and click() runs the last
 * action given, as a tray click would.
 */
#pragma once

#include "Platform/Shell/StatusItem.h"

namespace tavirel {

// A status item that records what it is given and clicks when told; for tests.
class MemoryStatusItem final : public StatusItem {
public:
    void setImage(const QIcon& image) override
    {
        this->image = image;
        // Counts every call, even with the same icon, so a test can tell how often the image was
        // set.
        ++imageChanges;
    }
    void setToolTip(const QString& text) override { toolTip = text; }
    void setVisible(bool visible) override { this->visible = visible; }
    void setAction(std::function<void()> action) override { action_ = std::move(action); }
    std::optional<QRect> geometry() const override { return frame; }
    bool isTrayAvailable() const override { return trayAvailable; }

    void click()
    {
        if (action_)
            action_();
    }
    bool hasAction() const { return static_cast<bool>(action_); }

    QIcon image;
    int imageChanges = 0;
    QString toolTip;
    bool visible = false;
    std::optional<QRect> frame;
    bool trayAvailable = true;

private:
    std::function<void()> action_;
};

} // namespace tavirel
