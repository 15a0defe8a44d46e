#pragma once

#include <QIcon>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

namespace tavirel {

// The program's icon in the desktop's system tray. Main thread only.
class StatusItem {
public:
    virtual ~StatusItem() = default;

    virtual void setImage(const QIcon& image) = 0;
    virtual void setToolTip(const QString& text) = 0;
    virtual void setVisible(bool visible) = 0;
    // Runs on the main thread for a left click and for the context click (right button) on the icon.
    virtual void setAction(std::function<void()> action) = 0;
    // Where the icon sits on screen, when the desktop tells it (the XEmbed tray does; most
    // StatusNotifierItem hosts do not).
    virtual std::optional<QRect> geometry() const = 0;
    // Whether the desktop has a tray that can show the icon now.
    virtual bool isTrayAvailable() const = 0;
};

} // namespace tavirel
