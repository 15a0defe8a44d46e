#pragma once

#include "Platform/Shell/StatusItem.h"

#include <QObject>

class QSystemTrayIcon;

namespace tavirel {

// The tray icon through QSystemTrayIcon: a StatusNotifierItem where the session bus has a watcher,
// the XEmbed tray otherwise. Qt shows the icon again by itself when a tray appears later.
class SystemTrayStatusItem final : public QObject, public StatusItem {
    Q_OBJECT

public:
    explicit SystemTrayStatusItem(QObject* parent = nullptr);
    ~SystemTrayStatusItem() override;

    void setImage(const QIcon& image) override;
    void setToolTip(const QString& text) override;
    void setVisible(bool visible) override;
    void setAction(std::function<void()> action) override;
    std::optional<QRect> geometry() const override;
    bool isTrayAvailable() const override;

private:
    QSystemTrayIcon* icon_;
    std::function<void()> action_;
};

} // namespace tavirel
