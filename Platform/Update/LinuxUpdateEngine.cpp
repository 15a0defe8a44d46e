/*
 * Runs the update cycle on Linux. A check downloads the feed into a memory buffer, picks the
 * newest item newer than the running version and offers it to the delegate. Installing checks the
 * signature's key and version, downloads the archive to the staging folder, hashes it in slices,
 * verifies the signature, unpacks it in slices and installs the unpacked folder. `phase_` names
 * the step under way, and `session_` is bumped whenever an offer or error is superseded, so
 * replies and dismissals from an older session are dropped. Slow steps and delegate calls go
 * through later, which runs work on the scheduler's next turn only while the engine lives.
 */
#include "Platform/Update/LinuxUpdateEngine.h"

#include "Core/Clock.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Log/Log.h"
#include "Platform/Update/UpdateArchiveUnpacker.h"
#include "Platform/Update/UpdateDownload.h"
#include "Platform/Update/UpdateFeed.h"

#include <QFileInfo>

#include <algorithm>

namespace tavirel {

namespace {

constexpr const char* updateEngineLog = "Updater";

UpdateError notConfigured(const char* message)
{
    return UpdateError(UpdateError::Code::notConfigured, message);
}

UpdateError signatureError(const char* message)
{
    return UpdateError(UpdateError::Code::signature, message);
}

} // namespace

// Without `installPrefix` no install is set up: checks still run, but beginDownload and rollBack
// refuse.
LinuxUpdateEngine::LinuxUpdateEngine(UpdateEngineDelegate& delegate, Configuration configuration, Scheduler& scheduler,
    const Clock& clock, Defaults& defaults)
    : delegate_(delegate)
    , configuration_(std::move(configuration))
    , scheduler_(scheduler)
    , clock_(clock)
    , defaults_(defaults)
    , transfers_(scheduler)
{
    if (configuration_.installPrefix)
        install_.emplace(*configuration_.installPrefix);
}

// `alive_` is cleared first so work queued by later, and replies still held, see the engine as
// gone while its parts are released.
LinuxUpdateEngine::~LinuxUpdateEngine()
{
    *alive_ = false;
    unpacker_.reset();
    download_.reset();
}

void LinuxUpdateEngine::later(std::function<void()> work)
{
    // Both the lock and the flag are tested: during destruction the flag is already false while
    // the shared bool still exists.
    scheduler_.nextTurn([alive = std::weak_ptr<bool>(alive_), work = std::move(work)] {
        if (auto flag = alive.lock(); flag && *flag)
            work();
    });
}

void LinuxUpdateEngine::start()
{
    // An empty key is accepted here; only downloading refuses then. A key that does not parse
    // makes start throw.
    if (!configuration_.publicKey.empty()) {
        key_ = MinisignPublicKey::parse(configuration_.publicKey);
        if (!key_)
            throw notConfigured("The update key of this build is not a minisign public key.");
    }

    if (install_) {
        try {
            // Staging is cleared at each start; a failure is only logged.
            install_->resetStaging();
        } catch (const UpdateError& error) {
            // A prefix the user cannot write still runs; only installing will fail, and say so then.
            Log::warning(updateEngineLog, QString::fromStdString(error.localizedDescription()));
        }
        // When the marker names the running version, the delegate hears on the next turn that the
        // update was installed and relaunched.
        if (const auto installed = install_->takeInstalledMarker(); installed && *installed == configuration_.currentVersion)
            later([this] { delegate_.updateInstalledAndRelaunched(true, [] { }); });
    }

    // Permission is asked only while the setting was never stored; the answer stores it and
    // reschedules.
    if (!defaults_.contains(automaticChecksKey)) {
        delegate_.permissionRequest([this, alive = std::weak_ptr<bool>(alive_)](UpdateEngineDelegate::PermissionResponse response) {
            if (alive.lock())
                setAutomaticallyChecksForUpdates(response.automaticallyChecksForUpdates);
        });
    }
    scheduleNextCheck();
}

bool LinuxUpdateEngine::automaticallyChecksForUpdates() const
{
    // An unset preference counts as no automatic checks.
    return defaults_.boolValue(automaticChecksKey).value_or(false);
}

void LinuxUpdateEngine::setAutomaticallyChecksForUpdates(bool enabled)
{
    defaults_.setBool(automaticChecksKey, enabled);
    // Every change reschedules; disabling cancels the pending check.
    scheduleNextCheck();
}

void LinuxUpdateEngine::scheduleNextCheck()
{
    // Dropping the token cancels any pending check before a new one is set.
    scheduledCheck_.reset();
    if (!automaticallyChecksForUpdates())
        return;
    double delay = configuration_.firstCheckDelay;
    // E.g. first delay 60, interval 86400, last 1000, now 50000 → 37400; now 200000 gives a
    // negative that is raised to 60; a clock set back is capped at the interval. The max keeps the
    // upper bound at least the lower, which std::clamp requires.
    if (const auto last = defaults_.doubleValue(lastCheckTimeKey))
        delay = std::clamp(*last + configuration_.checkInterval - clock_.now(), configuration_.firstCheckDelay,
            std::max(configuration_.firstCheckDelay, configuration_.checkInterval));
    scheduledCheck_ = scheduler_.after(delay, [this] { beginCheck(false); });
}

void LinuxUpdateEngine::checkForUpdates()
{
    beginCheck(true);
}

void LinuxUpdateEngine::beginCheck(bool userInitiated)
{
    // A scheduled check that meets work under way reschedules itself; a user's check is simply
    // dropped.
    switch (phase_) {
    case Phase::checking:
    case Phase::downloading:
    case Phase::verifying:
    case Phase::extracting:
    case Phase::installing:
        Log::info(updateEngineLog, QStringLiteral("Update check skipped: an update is already under way"));
        if (!userInitiated)
            scheduleNextCheck();
        return;
    case Phase::awaitingChoice:
    case Phase::awaitingInstall:
        // A fresh check replaces the offer nobody answered; its reply is ignored from now on.
    case Phase::idle:
        break;
    }

    // Every attempt counts, so a check that cannot reach a feed waits a whole interval like any other.
    defaults_.setDouble(lastCheckTimeKey, clock_.now());
    // Bumping the session voids any reply to an earlier offer.
    ++session_;
    phase_ = Phase::checking;
    foundState_ = UpdateFoundState { UpdateFoundState::Stage::notDownloaded, userInitiated };
    if (userInitiated)
        delegate_.userInitiatedCheckBegan();

    const auto address = delegate_.feedAddress();
    // With no feed a user's check reports an error, while a scheduled one goes idle quietly and
    // waits for the next.
    if (!address) {
        if (userInitiated) {
            fail(notConfigured("This build names no update feed for the chosen channel."));
        } else {
            phase_ = Phase::idle;
            Log::info(updateEngineLog, QStringLiteral("Scheduled update check skipped: no feed for the chosen channel"));
            scheduleNextCheck();
        }
        return;
    }

    const QUrl url(QString::fromStdString(*address), QUrl::StrictMode);
    // The buffer is reused: closed, emptied and reopened for writing before the feed is downloaded
    // into it.
    feedBuffer_.close();
    feedBuffer_.setData(QByteArray());
    feedBuffer_.open(QIODevice::WriteOnly);
    // The feed is capped at UpdateFeed::maximumSize with no exact length, and reports no progress.
    download_ = std::make_unique<UpdateDownload>(transfers_, scheduler_, url, configuration_.certificateAuthorities, feedBuffer_,
        downloadLimits(uint64_t(UpdateFeed::maximumSize), std::nullopt),
        UpdateDownload::Callbacks { nullptr, [this, url](std::optional<UpdateError> error) { feedArrived(std::move(error), url); } });
}

void LinuxUpdateEngine::feedArrived(std::optional<UpdateError> error, const QUrl& address)
{
    download_.reset();
    feedBuffer_.close();
    // The next check is scheduled whatever the outcome.
    scheduleNextCheck();
    if (error) {
        fail(*error);
        return;
    }

    std::optional<UpdateFeedItem> newest;
    try {
        // Parse errors arrive as thrown UpdateErrors and end the check like a download error.
        newest = UpdateFeed::newestNewerThan(UpdateFeed::parse(feedBuffer_.data(), address), configuration_.currentVersion);
    } catch (const UpdateError& feedError) {
        fail(feedError);
        return;
    }
    if (!newest) {
        phase_ = Phase::idle;
        delegate_.noUpdateFound();
        const uint64_t session = session_;
        delegate_.updateNotFound(UpdateError(UpdateError::Code::noUpdate, "You have the newest version."),
            [this, session, alive = std::weak_ptr<bool>(alive_)] {
                // The dismissal follows the acknowledgement only if no newer check or error began
                // since.
                if (alive.lock() && session == session_)
                    later([this] { delegate_.dismissUpdateInstallation(); });
            });
        return;
    }
    offer(*newest);
}

void LinuxUpdateEngine::offer(const UpdateFeedItem& item)
{
    item_ = item;
    // A prepared folder for another version is deleted before the new offer.
    if (prepared_ && prepared_->item.version != item.version) {
        VersionedInstall::removeTree(prepared_->folder);
        prepared_.reset();
    }
    // A matching folder still on disk makes the offer ready to install, so choosing install skips
    // the download.
    const bool ready = prepared_ && QFileInfo(prepared_->folder).isDir();
    foundState_.stage = ready ? UpdateFoundState::Stage::installing : UpdateFoundState::Stage::notDownloaded;
    phase_ = Phase::awaitingChoice;
    delegate_.validUpdateFound(item_);
    delegate_.updateFound(item_, foundState_, replyFor(Phase::awaitingChoice, &LinuxUpdateEngine::foundChoice));
}

UpdateEngineDelegate::ChoiceReply LinuxUpdateEngine::replyFor(Phase phase, void (LinuxUpdateEngine::*handler)(UpdateChoice))
{
    // Replies land on the next turn and run their handler only if the session and phase are still
    // those of the offer; e.g. a new check started before answering bumps the session and the
    // answer is dropped.
    return [this, phase, handler, session = session_, alive = std::weak_ptr<bool>(alive_)](UpdateChoice choice) {
        if (!alive.lock())
            return;
        later([this, phase, handler, session, choice] {
            if (session == session_ && phase == phase_)
                (this->*handler)(choice);
        });
    };
}

void LinuxUpdateEngine::foundChoice(UpdateChoice choice)
{
    delegate_.userMadeChoice(choice, item_, foundState_);
    // Any choice but install, or an item that is information only, ends the cycle.
    if (choice != UpdateChoice::install || item_.isInformationOnly) {
        endWithoutInstall();
        return;
    }
    if (foundState_.stage == UpdateFoundState::Stage::installing)
        installPrepared();
    else
        beginDownload();
}

UpdateDownload::Limits LinuxUpdateEngine::downloadLimits(uint64_t maximumBytes, std::optional<uint64_t> exactBytes) const
{
    return { maximumBytes, exactBytes, configuration_.stallTimeout, configuration_.downloadDeadlineFloor,
        configuration_.downloadMinimumRate };
}

const MinisignPublicKey& LinuxUpdateEngine::trustedKey() const
{
    // Callers reach this only after `key_` was found set.
    return *key_;
}

void LinuxUpdateEngine::beginDownload()
{
    // Everything that can be refused without the archive is refused before fetching it.
    if (!install_) {
        fail(notConfigured("This copy of Tavirel was not installed in a folder it can update, so it cannot update itself."));
        return;
    }
    if (!key_) {
        fail(notConfigured("This build has no key to check updates with, so it installs none."));
        return;
    }
    signature_ = MinisignSignature::parse(item_.signature);
    if (!signature_) {
        fail(signatureError("The update is not signed."));
        return;
    }
    if (!signature_->isFrom(trustedKey())) {
        fail(signatureError("The update was signed with a key this build does not trust."));
        return;
    }
    if (signature_->trustedVersion() != item_.version) {
        fail(signatureError("The update's signature is for another version than the feed announces."));
        return;
    }

    // The prepared folder lives in staging, which is cleared next, so it is forgotten first.
    prepared_.reset();
    try {
        install_->resetStaging();
    } catch (const UpdateError& error) {
        fail(error);
        return;
    }
    archive_ = std::make_unique<QFile>(install_->stagingFolder() + QStringLiteral("/download"));
    // Unbuffered, so a full disk is reported by the write that meets it, with the system's reason.
    if (!archive_->open(QIODevice::ReadWrite | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        fail(UpdateError(UpdateError::Code::disk,
            QStringLiteral("The update could not be saved: %1").arg(archive_->errorString()).toStdString()));
        return;
    }

    phase_ = Phase::downloading;
    delegate_.downloadInitiated();
    delegate_.expectedDownloadLength(item_.archiveLength);
    // The archive length is both the limit and the exact size required.
    download_ = std::make_unique<UpdateDownload>(transfers_, scheduler_, QUrl(QString::fromStdString(item_.archiveURL)),
        configuration_.certificateAuthorities, *archive_, downloadLimits(item_.archiveLength, item_.archiveLength),
        UpdateDownload::Callbacks {
            [this](uint64_t bytes) { delegate_.downloadReceivedData(bytes); },
            [this](std::optional<UpdateError> error) { downloadFinished(std::move(error)); },
        });
}

void LinuxUpdateEngine::downloadFinished(std::optional<UpdateError> error)
{
    download_.reset();
    // A download that succeeded still fails if its bytes cannot be flushed to disk.
    if (!error && !archive_->flush())
        error = UpdateError(UpdateError::Code::disk, QStringLiteral("The update could not be saved: %1").arg(archive_->errorString()).toStdString());
    if (error) {
        fail(*error);
        return;
    }
    phase_ = Phase::verifying;
    delegate_.extractionStarted();
    // Starts an unkeyed hash with the signature's hash size as output length.
    crypto_generichash_init(&hash_, nullptr, 0, MinisignSignature::hashSize);
    // Rewinds to read back the archive just written.
    archive_->seek(0);
    // One slice per turn keeps the main thread free between slices.
    later([this] { hashSlice(); });
}

void LinuxUpdateEngine::hashSlice()
{
    // After a failure the phase is idle, so a slice still queued stops the chain.
    if (phase_ != Phase::verifying)
        return;
    const QByteArray slice = archive_->read(qint64(configuration_.sliceBytes));
    // An empty read is the end or an error, which the next check tells apart.
    if (!slice.isEmpty()) {
        crypto_generichash_update(&hash_, reinterpret_cast<const unsigned char*>(slice.constData()), size_t(slice.size()));
        later([this] { hashSlice(); });
        return;
    }
    if (archive_->error() != QFileDevice::NoError) {
        fail(UpdateError(UpdateError::Code::disk, QStringLiteral("The update could not be read back: %1").arg(archive_->errorString()).toStdString()));
        return;
    }
    MinisignSignature::FileHash hash {};
    crypto_generichash_final(&hash_, hash.data(), hash.size());
    // The hash of the whole archive is checked against the signature and the trusted key.
    if (signature_->verify(trustedKey(), hash) != MinisignSignature::Verdict::valid) {
        fail(signatureError("The update does not match its signature."));
        return;
    }
    beginExtraction();
}

void LinuxUpdateEngine::beginExtraction()
{
    phase_ = Phase::extracting;
    unpackFolder_ = install_->stagingFolder() + QStringLiteral("/release");
    try {
        // The unpacker reads the archive through its open handle and the size written.
        unpacker_ = std::make_unique<UpdateArchiveUnpacker>(archive_->handle(), uint64_t(archive_->size()), unpackFolder_,
            UpdateArchiveUnpacker::Limits {});
    } catch (const UpdateError& error) {
        fail(error);
        return;
    }
    later([this] { extractSlice(); });
}

void LinuxUpdateEngine::extractSlice()
{
    if (phase_ != Phase::extracting)
        return;
    UpdateArchiveUnpacker::Status status;
    try {
        status = unpacker_->step(configuration_.sliceBytes);
    } catch (const UpdateError& error) {
        fail(error);
        return;
    }
    // Progress is reported after every step, the last included.
    delegate_.extractionProgress(unpacker_->progress());
    if (status == UpdateArchiveUnpacker::Status::unfinished) {
        later([this] { extractSlice(); });
        return;
    }
    // The unpacker is released before the archive file it reads is removed.
    unpacker_.reset();
    archive_->remove();
    archive_.reset();
    if (!VersionedInstall::holdsProgram(unpackFolder_, configuration_.programPath)) {
        // Reached through a link (`bin` → `.`, say) the program would be where the launcher looks,
        // but the release's own layout is a real folder holding the file.
        fail(UpdateError(UpdateError::Code::archive,
            QStringLiteral("The update archive was refused: it does not hold the program as an executable file at %1, reached through no link.")
                .arg(configuration_.programPath)
                .toStdString()));
        return;
    }
    // The folder is kept so a later offer of the same version can install without downloading.
    prepared_ = Prepared { item_, unpackFolder_ };
    phase_ = Phase::awaitingInstall;
    delegate_.readyToInstall(replyFor(Phase::awaitingInstall, &LinuxUpdateEngine::installChoice));
}

void LinuxUpdateEngine::installChoice(UpdateChoice choice)
{
    if (choice == UpdateChoice::install)
        installPrepared();
    else
        endWithoutInstall();
}

void LinuxUpdateEngine::installDownloadedUpdate()
{
    // Installing is allowed while awaiting install or when idle with a prepared folder; during the
    // busy phases the call is ignored.
    if (phase_ == Phase::awaitingInstall || (phase_ == Phase::idle && prepared_)) {
        ++session_; // a reply still held elsewhere is void now
        installPrepared();
    } else if (phase_ == Phase::idle || phase_ == Phase::awaitingChoice) {
        ++session_;
        fail(notConfigured("There is no downloaded update to install."));
    }
}

void LinuxUpdateEngine::installPrepared()
{
    phase_ = Phase::installing;
    // The folder may have been deleted since it was prepared.
    if (!prepared_ || !QFileInfo(prepared_->folder).isDir()) {
        prepared_.reset();
        fail(notConfigured("The downloaded update is no longer there."));
        return;
    }
    // Copied because `prepared_` is reset below.
    const Prepared prepared = *prepared_;
    delegate_.willInstallUpdate(prepared.item);
    delegate_.installingUpdate();
    try {
        // On failure `prepared_` is still set, so fail keeps the staging folder.
        install_->install(prepared.folder, prepared.item.version);
    } catch (const UpdateError& error) {
        fail(error);
        return;
    }
    prepared_.reset();
    // The marker is read by start on the next launch to report the install.
    install_->writeInstalledMarker(prepared.item.version);
    Log::info(updateEngineLog, QStringLiteral("Installed version %1; relaunching").arg(QString::fromStdString(prepared.item.version)));
    phase_ = Phase::idle;
    delegate_.willRelaunch();
    // The relaunch hook is optional; without it the engine stays idle.
    if (configuration_.relaunch)
        configuration_.relaunch();
}

void LinuxUpdateEngine::rollBack()
{
    if (!install_)
        throw notConfigured("This copy of Tavirel was not installed in a folder it can update, so it cannot update itself.");
    // Rolling back throws, not fail, so the caller handles its error.
    install_->rollBack();
}

void LinuxUpdateEngine::fail(const UpdateError& error)
{
    // Work in progress is discarded first, then the session is bumped so older replies die.
    discardWork();
    phase_ = Phase::idle;
    const uint64_t session = ++session_;
    // Acknowledging the error dismisses the installation only if no newer session began.
    delegate_.updaterError(error, [this, session, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.lock() && session == session_)
            later([this] { delegate_.dismissUpdateInstallation(); });
    });
}

void LinuxUpdateEngine::endWithoutInstall()
{
    phase_ = Phase::idle;
    // The dismissal waits for the next turn, outside the delegate call that led here.
    later([this] { delegate_.dismissUpdateInstallation(); });
}

void LinuxUpdateEngine::discardWork()
{
    // Unpacker and download are released before the archive file they use is removed.
    unpacker_.reset();
    download_.reset();
    if (archive_) {
        archive_->remove();
        archive_.reset();
    }
    // Staging is removed only when no prepared folder in it is kept.
    if (install_ && !prepared_)
        VersionedInstall::removeTree(install_->stagingFolder());
}

} // namespace tavirel
