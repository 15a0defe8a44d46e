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
        unanswered,  // the owner did not answer within the bound, or answered with an error
        unavailable, // no session bus: run alone, without answering later starts
    };

    static constexpr const char* serviceName = "com.kestrune.tavirel";
    static constexpr const char* objectPath = "/com/kestrune/tavirel";
    static constexpr const char* interfaceName = "org.freedesktop.Application";
    static constexpr int defaultReplyTimeoutMs = 5000;

    // `connection` is the session bus (or a private bus in tests); `service` the name to own.
    explicit SingleInstance(QDBusConnection connection, QString service = QString::fromLatin1(serviceName),
                            int replyTimeoutMs = defaultReplyTimeoutMs, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Owns the name, or asks its owner to present. A name whose owner leaves the bus between the two
    // steps (a crashed or ending program) is claimed again, a few times at most. Waits at most the
    // reply bound for the owner, processing this thread's events meanwhile.
    Role claim();
    // What went wrong, for unanswered and unavailable; empty otherwise.
    QString problem() const { return problem_; }
    // The one line a start prints for its role (nothing for primary).
    static QString message(Role role, const QString& problem, int replyTimeoutMs);

signals:
    // A later start asked this one to present its window. Emitted on the main thread.
    void activationRequested();

private:
    class Adaptor;
    enum class AskResult { answered, ownerGone, failed };
    AskResult askOwnerToActivate();

    QDBusConnection connection_;
    QString service_;
    int replyTimeoutMs_;
    std::unique_ptr<Adaptor> adaptor_;
    bool objectRegistered_ = false;
    bool ownsName_ = false;
    QString problem_;
};

} // namespace tavirel
