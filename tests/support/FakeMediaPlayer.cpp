/*
 * Owns "org.mpris.MediaPlayer2.<name>" on the private bus from its own thread and connection. The
 * constructor and destructor set up and tear down everything through runInThread. The exported
 * object answers only PlaybackStatus, fixed at construction. For a silent player the constructor
 * also queues a task that blocks the worker thread on release_, so calls wait unanswered until the
 * destructor releases it.
 */
#include "support/FakeMediaPlayer.h"

#include <QDBusConnection>

namespace tavirel::test {

namespace {

class FakeMediaPlayerObject final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)

public:
    explicit FakeMediaPlayerObject(QString status) : status_(std::move(status)) { }
    QString playbackStatus() const { return status_; }

private:
    const QString status_;
};

} // namespace

QString FakeMediaPlayer::busAddress()
{
    return qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
}

FakeMediaPlayer::FakeMediaPlayer(const QString& name, const QString& playbackStatus, Behaviour behaviour)
    : name_(QStringLiteral("org.mpris.MediaPlayer2.") + name)
    , silent_(behaviour == Behaviour::silent)
{
    // Without a bus address no thread starts and context_ stays null, so isRunning() is false and
    // the destructor does nothing.
    if (busAddress().isEmpty())
        return;
    connectionName_ = QStringLiteral("tavirel-fake-player-%1").arg(quintptr(this));
    thread_.start();
    context_ = new QObject;
    context_->moveToThread(&thread_);
    // playbackStatus is captured by value for the object built on the worker thread.
    runInThread([this, playbackStatus] {
        QDBusConnection bus = QDBusConnection::connectToBus(busAddress(), connectionName_);
        if (!bus.isConnected())
            return;
        player_ = new FakeMediaPlayerObject(playbackStatus);
        // running_ is true only when both the object and the name are registered.
        running_ = bus.registerObject(QStringLiteral("/org/mpris/MediaPlayer2"), player_, QDBusConnection::ExportAllProperties)
            && bus.registerService(name_);
    });
    // A silent player's thread is kept busy, so every call to it waits in its queue unanswered.
    if (silent_)
        QMetaObject::invokeMethod(context_, [this] { release_.acquire(); }, Qt::QueuedConnection);
}

FakeMediaPlayer::~FakeMediaPlayer()
{
    if (!context_)
        return;
    // Released first; otherwise the blocking teardown below would wait forever behind the task
    // holding the thread.
    if (silent_)
        release_.release();
    runInThread([this] {
        QDBusConnection bus(connectionName_);
        bus.unregisterService(name_);
        delete player_;
        QDBusConnection::disconnectFromBus(connectionName_);
        delete context_;
    });
    thread_.quit();
    thread_.wait();
}

void FakeMediaPlayer::runInThread(const std::function<void()>& work)
{
    // The caller waits until `work` has finished on thread_.
    QMetaObject::invokeMethod(context_, work, Qt::BlockingQueuedConnection);
}

} // namespace tavirel::test

#include "FakeMediaPlayer.moc"
