#pragma once

#include "Platform/Update/UpdateChoice.h"
#include "Platform/Update/UpdateError.h"
#include "Platform/Update/UpdateFeedItem.h"
#include "Platform/Update/UpdateFoundState.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tavirel {

// What an update engine asks of, and tells, the program around it. The engine shows nothing itself:
// wherever it would ask the user, it asks here. Every call arrives on the main thread. A reply or an
// acknowledgement may be given later, at most once; the engine ignores one given after it moved on.
class UpdateEngineDelegate {
public:
    using ChoiceReply = std::function<void(UpdateChoice)>;
    using Acknowledgement = std::function<void()>;
    struct PermissionResponse {
        bool automaticallyChecksForUpdates = false;
    };
    using PermissionReply = std::function<void(PermissionResponse)>;

    virtual ~UpdateEngineDelegate() = default;

    // Asked once, while no automatic-check setting has been stored yet.
    virtual void permissionRequest(PermissionReply reply) = 0;
    virtual void userInitiatedCheckBegan() = 0;
    // A newer release was found; the reply says whether to fetch and prepare it (or, when it is
    // already prepared, install it).
    virtual void updateFound(const UpdateFeedItem& item, const UpdateFoundState& state, ChoiceReply reply) = 0;
    virtual void updateNotFound(const UpdateError& error, Acknowledgement done) = 0;
    virtual void updaterError(const UpdateError& error, Acknowledgement done) = 0;
    virtual void downloadInitiated() = 0;
    virtual void expectedDownloadLength(uint64_t bytes) = 0;
    virtual void downloadReceivedData(uint64_t bytes) = 0;
    // Checking the signature and unpacking.
    virtual void extractionStarted() = 0;
    virtual void extractionProgress(double fraction) = 0;
    // The update is prepared; the reply says whether to install it now.
    virtual void readyToInstall(ChoiceReply reply) = 0;
    virtual void installingUpdate() = 0;
    // Told by the engine of the new version, on its first start after an install.
    virtual void updateInstalledAndRelaunched(bool relaunched, Acknowledgement done) = 0;
    // The update session ended without an install (dismissed, skipped, failed or nothing found).
    virtual void dismissUpdateInstallation() = 0;

    // The feed address of the chosen channel, asked before every check; none means no feed.
    virtual std::optional<std::string> feedAddress() = 0;
    virtual void validUpdateFound(const UpdateFeedItem& item) = 0;
    virtual void noUpdateFound() = 0;
    virtual void userMadeChoice(UpdateChoice choice, const UpdateFeedItem& item, const UpdateFoundState& state) = 0;
    // Just before the installed version is swapped.
    virtual void willInstallUpdate(const UpdateFeedItem& item) = 0;
    // Just before the program is relaunched into the new version.
    virtual void willRelaunch() = 0;
};

} // namespace tavirel
