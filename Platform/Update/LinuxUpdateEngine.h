#pragma once

#include "Core/StoredKeys.h"
#include "Platform/Time/Scheduler.h"
#include "Platform/Update/CurlMultiDriver.h"
#include "Platform/Update/MinisignPublicKey.h"
#include "Platform/Update/MinisignSignature.h"
#include "Platform/Update/UpdateDownload.h"
#include "Platform/Update/UpdateEngine.h"
#include "Platform/Update/UpdateEngineDelegate.h"
#include "Platform/Update/VersionedInstall.h"

#include <QBuffer>
#include <QFile>

#include <sodium.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tavirel {

class Clock;
class Defaults;
class UpdateArchiveUnpacker;

// The program's own update engine. A check fetches the channel's feed over HTTPS and offers its newest
// release when that is newer than the running build. On the delegate's go it downloads the archive
// into the install's work folder (HTTPS only, exactly the announced length), checks its minisign
// signature against the build's key, and its trusted comment against the feed's version, before a
// byte of it is unpacked; then it unpacks it into a new version folder, switches `current` to it
// (the release it replaces stays as `previous`) and relaunches. Hashing and unpacking run in slices on
// the main loop's turns. Scheduled checks run on the scheduler while automatic checks are on.
class LinuxUpdateEngine final : public UpdateEngine {
public:
    struct Configuration {
        // The running build's version.
        std::string currentVersion;
        // The prefix of the versioned install the program runs from; none: it cannot install updates.
        std::optional<QString> installPrefix;
        // The minisign public key releases must be signed with; empty: it installs nothing.
        std::string publicKey;
        // The program inside a release folder; an archive without it is refused.
        QString programPath = QStringLiteral("bin/tavirel");
        // A PEM file of authorities that replaces the system's trusted ones when given (tests trust
        // only their own).
        std::optional<QString> certificateAuthorities;
        // Starts the new version once this process ends, and ends it.
        std::function<void()> relaunch;
        double stallTimeout = 60;
        // A feed or archive download must end within the larger of this floor and its size at the
        // minimum rate (bytes per second), however steadily the server trickles.
        double downloadDeadlineFloor = 30;
        double downloadMinimumRate = 32 * 1024;
        double checkInterval = 86400;
        // The soonest a scheduled check runs after start.
        double firstCheckDelay = 60;
        // Bytes hashed or unpacked per turn of the main loop.
        uint64_t sliceBytes = 4 * 1024 * 1024;
    };

    // The engine's own settings in `defaults`.
    static constexpr const char* automaticChecksKey = StoredKeys::automaticallyChecksForUpdates;
    static constexpr const char* lastCheckTimeKey = StoredKeys::lastUpdateCheckTime;

    LinuxUpdateEngine(UpdateEngineDelegate& delegate, Configuration configuration, Scheduler& scheduler,
        const Clock& clock, Defaults& defaults);
    ~LinuxUpdateEngine() override;

    std::string name() const override { return "UpdateEngine"; }
    void start() override;
    bool automaticallyChecksForUpdates() const override;
    void setAutomaticallyChecksForUpdates(bool enabled) override;
    void checkForUpdates() override;
    void installDownloadedUpdate() override;

    // Points `current` back at the release the last install replaced. Throws UpdateError.
    void rollBack();

private:
    enum class Phase { idle, checking, awaitingChoice, downloading, verifying, extracting, awaitingInstall, installing };
    struct Prepared {
        UpdateFeedItem item;
        QString folder;
    };

    void beginCheck(bool userInitiated);
    void feedArrived(std::optional<UpdateError> error, const QUrl& address);
    void offer(const UpdateFeedItem& item);
    void foundChoice(UpdateChoice choice);
    void beginDownload();
    void downloadFinished(std::optional<UpdateError> error);
    void hashSlice();
    void beginExtraction();
    void extractSlice();
    void installChoice(UpdateChoice choice);
    void installPrepared();
    void fail(const UpdateError& error);
    void endWithoutInstall();
    void discardWork();
    void scheduleNextCheck();
    // A reply valid for the current session and phase only; runs on the next turn.
    UpdateEngineDelegate::ChoiceReply replyFor(Phase phase, void (LinuxUpdateEngine::*handler)(UpdateChoice));
    // Runs `work` on the next turn unless the engine is gone by then.
    void later(std::function<void()> work);
    const MinisignPublicKey& trustedKey() const;
    UpdateDownload::Limits downloadLimits(uint64_t maximumBytes, std::optional<uint64_t> exactBytes) const;

    UpdateEngineDelegate& delegate_;
    Configuration configuration_;
    Scheduler& scheduler_;
    const Clock& clock_;
    Defaults& defaults_;
    std::optional<VersionedInstall> install_;
    std::optional<MinisignPublicKey> key_;
    CurlMultiDriver transfers_;

    Phase phase_ = Phase::idle;
    uint64_t session_ = 0;
    UpdateFeedItem item_;
    UpdateFoundState foundState_;
    std::optional<MinisignSignature> signature_;
    std::optional<Prepared> prepared_;
    std::unique_ptr<UpdateDownload> download_;
    QBuffer feedBuffer_;
    std::unique_ptr<QFile> archive_;
    crypto_generichash_state hash_ {};
    std::unique_ptr<UpdateArchiveUnpacker> unpacker_;
    QString unpackFolder_;
    ScheduledToken scheduledCheck_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace tavirel
