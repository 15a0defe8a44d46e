/*
 * Turns three session sources into WorkspaceEvent posts: logind signals on the system bus (waking
 * from sleep, and the session's Active property), X root-window property changes for the current
 * desktop, and the application's screen signals. The constructor wires each source in turn. Each
 * watcher returns quietly when its source is unavailable, and the other sources keep running. X
 * events arrive through a socket notifier on the display connection, which drainX empties in one
 * pass, posting at most one desktop change per wake-up. Workspace::system hands out one instance,
 * created on first use.
 */
#include "Platform/Session/LinuxWorkspace.h"

#include "Platform/X11/X11Connection.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QGuiApplication>
#include <QScreen>
#include <QSocketNotifier>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <unistd.h>

namespace tavirel {

namespace {
const QString login1Service = QStringLiteral("org.freedesktop.login1");
const QString login1Path = QStringLiteral("/org/freedesktop/login1");
const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
constexpr int callTimeoutMs = 2000;

// Asks the logind Manager for a session object path, calling `method` with one argument and
// blocking for up to callTimeoutMs; an error reply, a reply with no arguments, or an empty path
// all give nothing.
std::optional<QString> sessionObject(QDBusConnection& bus, const QString& method, const QVariant& argument)
{
    QDBusMessage call = QDBusMessage::createMethodCall(login1Service, login1Path, managerInterface, method);
    call << argument;
    const QDBusMessage reply = bus.call(call, QDBus::Block, callTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    const QString path = reply.arguments().constFirst().value<QDBusObjectPath>().path();
    if (path.isEmpty())
        return std::nullopt;
    return path;
}
} // namespace

LinuxWorkspace::LinuxWorkspace(const QDBusConnection& systemBus)
{
    watchLogin(systemBus);
    watchDesktops();
    watchScreens();
}

LinuxWorkspace::~LinuxWorkspace()
{
    // notifier_ is deleted in this body, so it stops watching the display socket before x11_,
    // which is destroyed after this body, closes the connection.
    delete notifier_;
}

void LinuxWorkspace::watchLogin(QDBusConnection bus)
{
    if (!bus.isConnected())
        return;
    bus.connect(login1Service, login1Path, managerInterface, QStringLiteral("PrepareForSleep"), this,
        SLOT(onPrepareForSleep(bool)));
    // Our own session: the one this process belongs to, else the caller's session as logind sees it.
    std::optional<QString> path = sessionObject(bus, QStringLiteral("GetSessionByPID"), QVariant::fromValue(uint(getpid())));
    if (!path)
        path = sessionObject(bus, QStringLiteral("GetSession"), QStringLiteral("auto"));
    if (!path)
        return;
    // sessionPath_ is set only once a path is found; otherwise it stays empty and no
    // PropertiesChanged signal is subscribed.
    sessionPath_ = *path;
    bus.connect(login1Service, sessionPath_, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("PropertiesChanged"), this,
        SLOT(onSessionPropertiesChanged(QString, QVariantMap, QStringList)));
}

void LinuxWorkspace::onPrepareForSleep(bool goingToSleep)
{
    // Only the wake half of the signal (false) is posted; the notice of going to sleep is dropped.
    if (!goingToSleep)
        post(WorkspaceEvent::didWake);
}

void LinuxWorkspace::onSessionPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&)
{
    if (interface != sessionInterface)
        return;
    const auto it = changed.find(QStringLiteral("Active"));
    if (it == changed.end())
        return;
    const bool active = it->toBool();
    // sessionActive_ starts empty, so the first Active=true seen posts, and so does each turn from
    // false to true; repeated true values post nothing. Example: true, true, false, true posts
    // twice.
    const bool became = active && sessionActive_ != true;
    sessionActive_ = active;
    if (became)
        post(WorkspaceEvent::sessionDidBecomeActive);
}

void LinuxWorkspace::watchDesktops()
{
    x11_ = X11Connection::open();
    if (!x11_)
        return;
    display_ = x11_->display();
    // Selecting PropertyChangeMask on the root window is what delivers _NET_CURRENT_DESKTOP
    // changes, and the flush sends that request before the notifier starts waiting on the socket.
    currentDesktopAtom_ = XInternAtom(display_, "_NET_CURRENT_DESKTOP", False);
    XSelectInput(display_, DefaultRootWindow(display_), PropertyChangeMask);
    XFlush(display_);
    notifier_ = new QSocketNotifier(ConnectionNumber(display_), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &LinuxWorkspace::drainX);
}

void LinuxWorkspace::drainX()
{
    bool changed = false;
    // The loop empties the whole queue, because events Xlib has already buffered would not make
    // the socket readable again.
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        changed = changed || (event.type == PropertyNotify && event.xproperty.atom == currentDesktopAtom_);
    }
    if (changed)
        post(WorkspaceEvent::activeSpaceDidChange);
}

void LinuxWorkspace::watchScreens()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    const auto changed = [this] { post(WorkspaceEvent::screenParametersDidChange); };
    // A new screen gets its own geometry connection before the change is posted.
    connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watchScreen(screen);
        post(WorkspaceEvent::screenParametersDidChange);
    });
    connect(app, &QGuiApplication::screenRemoved, this, changed);
    connect(app, &QGuiApplication::primaryScreenChanged, this, changed);
    // Screens present at startup are watched here, since they never announce screenAdded.
    for (QScreen* screen : QGuiApplication::screens())
        watchScreen(screen);
}

void LinuxWorkspace::watchScreen(QScreen* screen)
{
    connect(screen, &QScreen::geometryChanged, this, [this] { post(WorkspaceEvent::screenParametersDidChange); });
}

Workspace& Workspace::system()
{
    static LinuxWorkspace* workspace = new LinuxWorkspace; // lives for the process, like the session
    return *workspace;
}

} // namespace tavirel
