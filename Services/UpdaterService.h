#pragma once

#include "Core/AvailableUpdate.h"
#include "Core/StoredKeys.h"
#include "Core/UpdateChannel.h"
#include "Core/UpdateFooterPresentation.h"
#include "Core/UpdatePresentationState.h"
#include "Platform/Update/UpdateEngine.h"
#include "Platform/Update/UpdateEngineDelegate.h"
#include "Services/UpdateFeedAddresses.h"
#include "Services/UpdateShellHooks.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tavirel {

class Defaults;

// The program's only link to its update engine. It answers the engine's questions itself (the engine
// shows nothing), turns the engine's reports into one presentation state for the popover footer,
// keeps an engine request waiting for the user's click when the user started the check, remembers the
// last update found across relaunches and keeps the chosen channel. Main thread only.
class UpdaterService final : public QObject, public UpdateEngineDelegate {
    Q_OBJECT

public:
    using EngineFactory = std::function<std::unique_ptr<UpdateEngine>(UpdateEngineDelegate& delegate)>;

    // What the service is built on besides its settings: how to make the engine (used only when the
    // service starts one), the build's feed addresses and the shell's hooks.
    struct Environment {
        EngineFactory makeEngine;
        UpdateFeedAddresses feedAddresses;
        UpdateShellHooks shell;
    };

    struct DefaultsKey {
        static constexpr const char* availableVersion = StoredKeys::availableUpdateVersion;
        static constexpr const char* availableDisplayVersion = StoredKeys::availableUpdateDisplayVersion;
    };

    // Reads the channel and the remembered update from `defaults` (kept for the service's lifetime) and
    // writes nothing. Only when `startingUpdater` holds is the engine made and started; a failed
    // start shows as the failed state. `currentVersion` is the running build's version.
    UpdaterService(bool startingUpdater, Defaults& defaults, Environment environment,
        std::optional<AvailableUpdate> initialAvailableUpdate = std::nullopt,
        std::optional<UpdatePresentationState> initialPresentationState = std::nullopt,
        std::string currentVersion = defaultCurrentVersion(), QObject* parent = nullptr);
    ~UpdaterService() override;

    // The process-wide service, made on first use by the factory the composition root installed
    // (without one: a service without an engine on the standard settings).
    static UpdaterService& shared();
    static void setSharedFactory(std::function<std::unique_ptr<UpdaterService>()> factory);
    // The build version this program was made as, else "0".
    static std::string defaultCurrentVersion();

    const std::optional<AvailableUpdate>& availableUpdate() const { return availableUpdate_; }
    const UpdatePresentationState& presentationState() const { return presentationState_; }
    UpdateChannel channel() const { return channel_; }
    // The build names a feed for the chosen channel. A build that names none for either channel
    // (every development build) never makes its engine: no check runs, and the controls say so.
    bool updatesSetUp() const;
    // Every assignment, of the same channel too, stores and logs it; the next check uses it.
    void setChannel(UpdateChannel channel);

    // How the footer draws the update button; none exactly in the idle state.
    std::optional<UpdateFooterPresentation> footerPresentation() const;
    bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool enabled);
    bool hasUpdater() const { return updater_ != nullptr; }
    // The user asked to install the update found.
    bool installRequested() const { return installRequested_; }

    // A check on the user's behalf; nothing without an engine.
    void checkForUpdates();
    // The footer button's action.
    void performPrimaryAction();

    // Whether an update found should wait for the user's click rather than be answered at once.
    static bool shouldAwaitPrimaryAction(bool userInitiated, bool installRequested, bool informationOnly);

    // UpdateEngineDelegate: the engine's questions and reports.
    void permissionRequest(PermissionReply reply) override;
    void userInitiatedCheckBegan() override;
    void updateFound(const UpdateFeedItem& item, const UpdateFoundState& state, ChoiceReply reply) override;
    void updateNotFound(const UpdateError& error, Acknowledgement done) override;
    void updaterError(const UpdateError& error, Acknowledgement done) override;
    void downloadInitiated() override;
    void expectedDownloadLength(uint64_t bytes) override;
    void downloadReceivedData(uint64_t bytes) override;
    void extractionStarted() override;
    void extractionProgress(double fraction) override;
    void readyToInstall(ChoiceReply reply) override;
    void installingUpdate() override;
    void updateInstalledAndRelaunched(bool relaunched, Acknowledgement done) override;
    void dismissUpdateInstallation() override;
    std::optional<std::string> feedAddress() override;
    void validUpdateFound(const UpdateFeedItem& item) override;
    void noUpdateFound() override;
    void userMadeChoice(UpdateChoice choice, const UpdateFeedItem& item, const UpdateFoundState& state) override;
    void willInstallUpdate(const UpdateFeedItem& item) override;
    void willRelaunch() override;

signals:
    // After each assignment of the published values, the same value included.
    void availableUpdateChanged();
    void presentationStateChanged();
    void channelChanged();

private:
    void setPresentationState(UpdatePresentationState state);
    void setAvailableUpdate(std::optional<AvailableUpdate> update);
    void record(const UpdateFeedItem& item);
    void clearRecordedUpdate();
    // Makes `reply` the one waiting for the user's choice; an older waiting reply gets dismiss first.
    void awaitPrimaryAction(ChoiceReply reply);
    // Delivers `choice` to the waiting reply; false when none waits.
    bool resumePendingChoice(UpdateChoice choice);
    void allowTermination();
    void showDownloadProgress();
    std::string engineName() const;

    Defaults& defaults_;
    Environment environment_;
    std::unique_ptr<UpdateEngine> updater_;
    ChoiceReply pendingChoice_;
    bool installRequested_ = false;
    uint64_t receivedBytes_ = 0;
    std::optional<uint64_t> expectedBytes_;
    std::optional<AvailableUpdate> availableUpdate_;
    UpdatePresentationState presentationState_;
    UpdateChannel channel_ = UpdateChannel::stable;
};

} // namespace tavirel
