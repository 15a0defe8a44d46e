#pragma once

#include "Platform/Session/Workspace.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

typedef struct _XDisplay Display;

namespace tavirel {
class X11Connection;
}
class QScreen;
class QSocketNotifier;

namespace tavirel {

// The workspace notifications of a Linux session:
// - wake: logind's Manager.PrepareForSleep(false) on the system bus;
// - session became active: the Active property of our logind session turning true;
// - active space change: _NET_CURRENT_DESKTOP changing on the X root window;
// - screen parameters: the application's screens being added, removed or changing geometry.
// Displays have no wake notice of their own here, so screensDidWake is never posted. A source that
// is missing (no system bus, no X display) simply stays silent.
class LinuxWorkspace final : public QObject, public Workspace {
    Q_OBJECT

public:
    explicit LinuxWorkspace(const QDBusConnection& systemBus = QDBusConnection::systemBus());
    ~LinuxWorkspace() override;

    // The logind session object whose Active property is watched; empty when none was found.
    QString sessionPath() const { return sessionPath_; }

private slots:
    void onPrepareForSleep(bool goingToSleep);
    void onSessionPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

private:
    void watchLogin(QDBusConnection bus);
    void watchDesktops();
    void watchScreens();
    void watchScreen(QScreen* screen);
    void drainX();

    QString sessionPath_;
    std::optional<bool> sessionActive_;
    std::unique_ptr<X11Connection> x11_;
    Display* display_ = nullptr;
    unsigned long currentDesktopAtom_ = 0;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace tavirel
