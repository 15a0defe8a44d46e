/*
 * Serves org.freedesktop.login1 on the bus named by DBUS_SYSTEM_BUS_ADDRESS from its own QThread.
 * Connecting, registering, emitting and tearing down all run on that thread through runInThread,
 * which blocks the caller until the work is done. The Manager object answers every session lookup
 * with sessionPath(). The Session object records Lock and SetBrightness calls in the State it
 * shares through shared_ptr; the mutex guards that State because handlers run on the worker thread
 * while the test reads it from its own. setFailing and writeBacklightsUnder change how later calls
 * are answered.
 */
#include "support/FakeLogin1.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QMetaObject>
#include <QMutexLocker>

namespace tavirel::test {

// Its slots run on the worker thread; QDBusContext supplies sendErrorReply for the call being
// handled.
class FakeLogin1Session : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
    Q_PROPERTY(bool Active READ active)
public:
    explicit FakeLogin1Session(std::shared_ptr<FakeLogin1::State> state) : state_(std::move(state)) { }
    bool active() const
    {
        QMutexLocker lock(&state_->mutex);
        return state_->active;
    }

public slots:
    void Lock()
    {
        QMutexLocker lock(&state_->mutex);
        // A refused call gets AccessDenied and is not counted.
        if (state_->failLock) {
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Lock refused by the fake"));
            return;
        }
        ++state_->locks;
    }
    void SetBrightness(const QString& subsystem, const QString& name, uint value)
    {
        QMutexLocker lock(&state_->mutex);
        if (state_->failBrightness) {
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("SetBrightness refused by the fake"));
            return;
        }
        // Recorded before the file write; a file that cannot be opened is skipped and the call
        // still succeeds.
        state_->brightness.push_back({ subsystem, name, value });
        if (subsystem == QLatin1String("backlight") && !state_->sysfsRoot.isEmpty()) {
            // With root "/tmp/s", name "panel" and value 40, "40" is written to
            // /tmp/s/panel/brightness.
            QFile file(state_->sysfsRoot + QLatin1Char('/') + name + QStringLiteral("/brightness"));
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                file.write(QByteArray::number(value));
        }
    }

private:
    std::shared_ptr<FakeLogin1::State> state_;
};

class FakeLogin1Manager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
public slots:
    // Every session id and pid maps to the same session path.
    QDBusObjectPath GetSession(const QString&) { return QDBusObjectPath(FakeLogin1::sessionPath()); }
    QDBusObjectPath GetSessionByPID(uint) { return QDBusObjectPath(FakeLogin1::sessionPath()); }
signals:
    void PrepareForSleep(bool start);
};

FakeLogin1::FakeLogin1()
{
    // With no bus address no thread starts and context_ stays null, so isRunning() is false and
    // the destructor returns at once.
    if (qEnvironmentVariableIsEmpty("DBUS_SYSTEM_BUS_ADDRESS"))
        return;
    // The object's address keeps the connection name unique per instance.
    connectionName_ = QStringLiteral("tavirel-fake-login1-%1").arg(quintptr(this));
    thread_.start();
    context_ = new QObject;
    context_->moveToThread(&thread_);
    runInThread([this] {
        // Connected on the worker thread, so incoming calls are handled there rather than on the
        // test's thread.
        QDBusConnection bus = QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS"), connectionName_);
        if (!bus.isConnected())
            return;
        manager_ = new FakeLogin1Manager;
        session_ = new FakeLogin1Session(state_);
        const auto options = QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals | QDBusConnection::ExportAllProperties;
        // The && chain stops at the first failure; running_ is true only when all three objects
        // and the service name are registered.
        running_ = bus.registerObject(QStringLiteral("/org/freedesktop/login1"), manager_, options)
            && bus.registerObject(sessionPath(), session_, options)
            && bus.registerObject(QStringLiteral("/org/freedesktop/login1/session/_31"), session_, options)
            && bus.registerService(QStringLiteral("org.freedesktop.login1"));
    });
}

FakeLogin1::~FakeLogin1()
{
    if (!context_)
        return;
    // Teardown runs on the thread where the objects live, before that thread is stopped.
    runInThread([this] {
        QDBusConnection bus(connectionName_);
        bus.unregisterService(QStringLiteral("org.freedesktop.login1"));
        delete manager_;
        delete session_;
        QDBusConnection::disconnectFromBus(connectionName_);
        delete context_;
    });
    thread_.quit();
    thread_.wait();
}

void FakeLogin1::runInThread(const std::function<void()>& work)
{
    // The work runs on thread_ while the caller waits, so this must not be called from thread_
    // itself, or it deadlocks.
    QMetaObject::invokeMethod(context_, work, Qt::BlockingQueuedConnection);
}

int FakeLogin1::lockCount() const
{
    QMutexLocker lock(&state_->mutex);
    return state_->locks;
}

std::vector<FakeLogin1::BrightnessCall> FakeLogin1::brightnessCalls() const
{
    QMutexLocker lock(&state_->mutex);
    return state_->brightness;
}

void FakeLogin1::setFailing(bool lockFails, bool brightnessFails)
{
    QMutexLocker lock(&state_->mutex);
    state_->failLock = lockFails;
    state_->failBrightness = brightnessFails;
}

void FakeLogin1::writeBacklightsUnder(const QString& sysfsRoot)
{
    QMutexLocker lock(&state_->mutex);
    state_->sysfsRoot = sysfsRoot;
}

void FakeLogin1::emitPrepareForSleep(bool goingToSleep)
{
    // The cast holds because manager_ is only ever set to a FakeLogin1Manager.
    runInThread([this, goingToSleep] { emit static_cast<FakeLogin1Manager*>(manager_)->PrepareForSleep(goingToSleep); });
}

void FakeLogin1::setSessionActive(bool active)
{
    {
        QMutexLocker lock(&state_->mutex);
        // The state changes before the signal goes out, so a client that reads Active on receiving
        // it sees the new value.
        state_->active = active;
    }
    runInThread([this, active] {
        QDBusMessage signal = QDBusMessage::createSignal(sessionPath(), QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("PropertiesChanged"));
        // PropertiesChanged carries the interface name, the changed properties and an empty list
        // of invalidated ones.
        signal << QStringLiteral("org.freedesktop.login1.Session")
               << QVariantMap { { QStringLiteral("Active"), active } } << QStringList { };
        QDBusConnection(connectionName_).send(signal);
    });
}

} // namespace tavirel::test

#include "FakeLogin1.moc"
