#include "Platform/Shell/SingleInstance.h"

#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QEventLoop>
#include <QVariantMap>

#include <unistd.h>

namespace tavirel {

// The object a later start calls. Only a caller of the same user may ask (the session bus is the
// user's own, but a bus that lets others in must not let them drive this program).
class SingleInstance::Adaptor final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    explicit Adaptor(SingleInstance& owner) : owner_(owner) { }

public slots:
    Q_SCRIPTABLE void Activate(const QVariantMap& platformData)
    {
        Q_UNUSED(platformData);
        if (!callerIsThisUser())
            return;
        emit owner_.activationRequested();
    }
    Q_SCRIPTABLE void Open(const QStringList& uris, const QVariantMap& platformData)
    {
        Q_UNUSED(uris);
        Activate(platformData);
    }
    Q_SCRIPTABLE void ActivateAction(const QString& name, const QVariantList& parameter, const QVariantMap& platformData)
    {
        Q_UNUSED(name);
        Q_UNUSED(parameter);
        Q_UNUSED(platformData);
        if (callerIsThisUser())
            sendErrorReply(QDBusError::NotSupported, QStringLiteral("Tavirel has no actions"));
    }

private:
    bool callerIsThisUser()
    {
        if (!calledFromDBus())
            return true;
        const QDBusReply<uint> uid = connection().interface()->serviceUid(message().service());
        if (uid.isValid() && uid.value() == static_cast<uint>(::getuid()))
            return true;
        sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Only the user running Tavirel may ask it to present"));
        return false;
    }

    SingleInstance& owner_;
};

SingleInstance::SingleInstance(QDBusConnection connection, QString service, int replyTimeoutMs, QObject* parent)
    : QObject(parent)
    , connection_(std::move(connection))
    , service_(std::move(service))
    , replyTimeoutMs_(replyTimeoutMs)
    , adaptor_(std::make_unique<Adaptor>(*this))
{
}

SingleInstance::~SingleInstance()
{
    if (ownsName_ && connection_.isConnected())
        connection_.interface()->unregisterService(service_);
    if (objectRegistered_)
        connection_.unregisterObject(QString::fromLatin1(objectPath));
}

SingleInstance::Role SingleInstance::claim()
{
    problem_.clear();
    if (!connection_.isConnected() || !connection_.interface()) {
        problem_ = connection_.lastError().isValid() ? connection_.lastError().message() : QStringLiteral("no session bus");
        return Role::unavailable;
    }
    // The object first, so that a caller who finds the name also finds what to call.
    if (!objectRegistered_) {
        objectRegistered_ = connection_.registerObject(QString::fromLatin1(objectPath), adaptor_.get(),
                                                       QDBusConnection::ExportScriptableSlots);
    }
    constexpr int attempts = 3;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = connection_.interface()->registerService(
            service_, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
        if (!reply.isValid()) {
            problem_ = reply.error().message();
            return Role::unavailable;
        }
        if (reply.value() == QDBusConnectionInterface::ServiceRegistered) {
            ownsName_ = objectRegistered_;
            if (!objectRegistered_) {
                // Owning the name without the object would make every later start fail: give it back.
                connection_.interface()->unregisterService(service_);
                problem_ = QStringLiteral("the object %1 could not be registered").arg(QString::fromLatin1(objectPath));
                return Role::unavailable;
            }
            return Role::primary;
        }
        switch (askOwnerToActivate()) {
        case AskResult::answered:
            return Role::secondary;
        case AskResult::failed:
            return Role::unanswered;
        case AskResult::ownerGone:
            break; // the owner left between the two steps: claim again
        }
    }
    return Role::unanswered;
}

SingleInstance::AskResult SingleInstance::askOwnerToActivate()
{
    QDBusMessage call = QDBusMessage::createMethodCall(service_, QString::fromLatin1(objectPath),
                                                       QString::fromLatin1(interfaceName), QStringLiteral("Activate"));
    call << QVariantMap {};
    // The bus ends the wait with a NoReply error once the bound has passed.
    QDBusPendingCallWatcher watcher(connection_.asyncCall(call, replyTimeoutMs_));
    if (!watcher.isFinished()) {
        QEventLoop loop;
        connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!watcher.isError())
        return AskResult::answered;
    const QDBusError error = watcher.error();
    if (error.type() == QDBusError::ServiceUnknown || error.name() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
        return AskResult::ownerGone;
    problem_ = error.message().isEmpty() ? error.name() : error.message();
    return AskResult::failed;
}

QString SingleInstance::message(Role role, const QString& problem, int replyTimeoutMs)
{
    switch (role) {
    case Role::primary:
        return { };
    case Role::secondary:
        return QStringLiteral("Tavirel is already running; it was asked to come forward: its Statistics window where that is open on this desktop and not minimised, else its popup.");
    case Role::unanswered:
        return QStringLiteral("Tavirel is already running but did not answer within %1 s (%2). If it is stuck, end it "
                              "and start Tavirel again.")
            .arg(replyTimeoutMs / 1000.0)
            .arg(problem);
    case Role::unavailable:
        return QStringLiteral("Tavirel could not reach the session bus (%1); a second start cannot open its popup.")
            .arg(problem);
    }
    return { };
}

} // namespace tavirel

#include "SingleInstance.moc"
