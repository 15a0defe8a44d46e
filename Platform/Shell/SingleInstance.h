#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <memory>

namespace tavirel {

// One running program per session, through a well-known name on the session bus. The first start owns
// the name and answers org.freedesktop.Application.Activate on its object; a later start, finding the
// name taken, calls Activate on the owner (which then presents its window) and ends. Main thread only.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    enum class Role {
        primary,     // this process owns the name: run, and answer later starts
        secondary,   // the owner answered: this start has done its work
        unanswered,  // the owner could not be asked to present (unanswered() says why)
        unavailable, // no session bus: run alone, without answering later starts
    };
    // Why a start was left unanswered.
    enum class Unanswered {
        timedOut,    // the owner stayed on the bus and gave no answer within the bound
        refused,     // the owner answered with an error
        ownersEnded, // every owner asked ended (or gave the name up) before it answered, claimAttempts in turn
    };

    static constexpr const char* serviceName = "com.kestrune.tavirel";
    static constexpr const char* objectPath = "/com/kestrune/tavirel";
    static constexpr const char* interfaceName = "org.freedesktop.Application";
    static constexpr int defaultReplyTimeoutMs = 5000;
    // How many owners in turn may end under a start's question before it gives up: as many as other
    // starts made at once may take the name and end with it (at a settings folder held elsewhere).
    static constexpr int claimAttempts = 16;

    // `connection` is the session bus (or a private bus in tests); `service` the name to own.
    explicit SingleInstance(QDBusConnection connection, QString service = QString::fromLatin1(serviceName),
                            int replyTimeoutMs = defaultReplyTimeoutMs, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Owns the name, or asks its owner to present. The owner is asked by its own address on the bus,
    // so that whether it has gone meanwhile can be told: a name whose owner leaves the bus, or gives the
    // name up, before it answers (a crashed or ending program) is claimed again, claimAttempts times
    // at most. Waits at most the reply bound for each owner, processing this thread's events meanwhile.
    Role claim();
    // What went wrong, for unanswered and unavailable; empty otherwise (and for ownersEnded).
    QString problem() const { return problem_; }
    // Why the last claim() was unanswered; meaningful only then.
    Unanswered unanswered() const { return unanswered_; }
    // The one line a start prints for the role its claim() found (nothing for primary).
    QString message(Role role) const;

signals:
    // A later start asked this one to present its window. Emitted on the main thread.
    void activationRequested();

private:
    class Adaptor;
    enum class AskResult { answered, ownerGone, timedOut, refused };
    AskResult askOwnerToActivate();

    QDBusConnection connection_;
    QString service_;
    int replyTimeoutMs_;
    std::unique_ptr<Adaptor> adaptor_;
    bool objectRegistered_ = false;
    bool ownsName_ = false;
    QString problem_;
    Unanswered unanswered_ = Unanswered::timedOut;
};

} // namespace tavirel
