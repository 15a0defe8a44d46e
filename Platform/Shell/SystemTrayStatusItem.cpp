#include "Platform/Shell/SystemTrayStatusItem.h"
#include "Platform/X11/X11Connection.h"

#include <QSystemTrayIcon>

namespace tavirel {

SystemTrayStatusItem::SystemTrayStatusItem(QObject* parent)
    : QObject(parent)
    , icon_(new QSystemTrayIcon(this))
{
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // In the XEmbed tray the second press of a quick pair arrives only as a double click: each
        // press is one click.
        const bool click = reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context
            || reason == QSystemTrayIcon::DoubleClick;
        if (click && action_)
            action_();
    });
}

SystemTrayStatusItem::~SystemTrayStatusItem() = default;

void SystemTrayStatusItem::setImage(const QIcon& image)
{
    icon_->setIcon(image);
}

void SystemTrayStatusItem::setToolTip(const QString& text)
{
    icon_->setToolTip(text);
}

void SystemTrayStatusItem::setVisible(bool visible)
{
    icon_->setVisible(visible);
}

void SystemTrayStatusItem::setAction(std::function<void()> action)
{
    action_ = std::move(action);
}

std::optional<QRect> SystemTrayStatusItem::geometry() const
{
    const QRect frame = icon_->geometry();
    if (frame.isEmpty())
        return std::nullopt;
    return frame;
}

bool SystemTrayStatusItem::isTrayAvailable() const
{
    if (QSystemTrayIcon::isSystemTrayAvailable())
        return true;
    // No tray answers when no display answers either: that is the end of the display, not a desktop
    // without a tray, and the program ends saying so.
    X11Connection::endProcessIfDisplayLost();
    return false;
}

} // namespace tavirel
