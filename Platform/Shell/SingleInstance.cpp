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
    for (int attempt = 0; attempt < claimAttempts; ++attempt) {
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
        case AskResult::timedOut:
            unanswered_ = Unanswered::timedOut;
            return Role::unanswered;
        case AskResult::refused:
            unanswered_ = Unanswered::refused;
            return Role::unanswered;
        case AskResult::ownerGone:
            break; // the owner ended before it answered: claim again
        }
    }
    unanswered_ = Unanswered::ownersEnded;
    return Role::unanswered;
}

SingleInstance::AskResult SingleInstance::askOwnerToActivate()
{
    // The owner by its own address, which names that one program for as long as it is on the bus.
    const QDBusReply<QString> owner = connection_.interface()->serviceOwner(service_);
    if (!owner.isValid())
        return AskResult::ownerGone;
    QDBusMessage call = QDBusMessage::createMethodCall(owner.value(), QString::fromLatin1(objectPath),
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
    // A program that has left the bus, or given the name up, was ending (one that found the settings
    // folder held, say): its error, or its silence, says nothing of the program that runs now, if any.
    const QDBusReply<QString> ownerNow = connection_.interface()->serviceOwner(service_);
    if (!ownerNow.isValid() || ownerNow.value() != owner.value())
        return AskResult::ownerGone;
    const QDBusError error = watcher.error();
    problem_ = error.message().isEmpty() ? error.name() : error.message();
    // The bound is ours and shorter than the bus's own: a NoReply from a program still there is it.
    return error.type() == QDBusError::NoReply ? AskResult::timedOut : AskResult::refused;
}

QString SingleInstance::message(Role role) const
{
    switch (role) {
    case Role::primary:
        return { };
    case Role::secondary:
        return QStringLiteral("Tavirel is already running; it was asked to come forward: its Statistics window where that is open on this desktop and not minimised, else its popup.");
    case Role::unanswered:
        switch (unanswered_) {
        case Unanswered::timedOut:
            return QStringLiteral("Tavirel is already running but did not answer within %1 s (%2). If it is stuck, end "
                                  "it and start Tavirel again.")
                .arg(replyTimeoutMs_ / 1000.0)
                .arg(problem_);
        case Unanswered::refused:
            return QStringLiteral("Tavirel is already running but answered the request to come forward with an error "
                                  "(%1).")
                .arg(problem_);
        case Unanswered::ownersEnded:
            return QStringLiteral("Tavirel did not start: %1 times in turn, the Tavirel that held its name on the "
                                  "session bus ended before it answered this start. Start Tavirel again once the "
                                  "other starts have ended.")
                .arg(claimAttempts);
        }
        break;
    case Role::unavailable:
        return QStringLiteral("Tavirel could not reach the session bus (%1); a second start cannot open its popup.")
            .arg(problem_);
    }
    return { };
}

} // namespace tavirel

#include "SingleInstance.moc"
