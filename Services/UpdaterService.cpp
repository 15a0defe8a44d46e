/*
 * Connects an update engine to the footer and the settings: the engine's callbacks below move
 * presentationState_ and emit change signals, and the footer reads footerPresentation(). The
 * channel and the last found update are kept in Defaults, so a banner comes back after a restart.
 * An engine reply that must wait for the user is parked in pendingChoice_ and resumed by
 * performPrimaryAction or dismissUpdateInstallation; installRequested_ remembers an install press
 * so later engine questions are answered at once.
 */
#include "Services/UpdaterService.h"

#include "Core/UpdateBannerPolicy.h"
#include "Platform/Locale/TextFromUtf8.h"
#include "Platform/Log/Log.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Update/UpdateBuildConfiguration.h"

#include <QUrl>

#include <cmath>
#include <limits>

namespace tavirel {

namespace {

constexpr const char* updaterLog = "Updater";

// A function-local static, so a factory set before the first shared() call is seen whatever the
// static initialisation order.
std::function<std::unique_ptr<UpdaterService>()>& sharedFactory()
{
    static std::function<std::unique_ptr<UpdaterService>()> factory;
    return factory;
}

std::optional<std::string> storedText(const Defaults& defaults, const char* key)
{
    // An absent key gives nullopt, distinct from a stored empty string.
    const auto text = defaults.stringValue(QString::fromUtf8(key));
    if (!text)
        return std::nullopt;
    return text->toStdString();
}

// "Downloading 13%": the fraction in whole percent, halves away from zero.
std::string withPercent(const char* head, double fraction)
{
    return std::string(head) + std::to_string(static_cast<long long>(std::round(fraction * 100))) + "%";
}

// Only web pages are handed to the desktop: a feed could otherwise name a file, a script or another
// program's scheme.
bool isWebAddress(const std::string& address)
{
    // StrictMode leaves a malformed address invalid instead of repairing it; an address without a
    // host is refused too.
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http")) && !url.host().isEmpty();
}

} // namespace

UpdaterService::UpdaterService(bool startingUpdater, Defaults& defaults, Environment environment,
    std::optional<AvailableUpdate> initialAvailableUpdate, std::optional<UpdatePresentationState> initialPresentationState,
    std::string currentVersion, QObject* parent)
    : QObject(parent)
    , defaults_(defaults)
    , environment_(std::move(environment))
{
    // An unknown stored name falls back to stable; with no stored name the member's initial value
    // stands.
    if (const auto stored = storedText(defaults_, updateChannelDefaultsKey.data()))
        channel_ = updateChannelFromStoredName(*stored).value_or(UpdateChannel::stable);

    std::optional<AvailableUpdate> remembered;
    const auto version = storedText(defaults_, DefaultsKey::availableVersion);
    const auto displayVersion = storedText(defaults_, DefaultsKey::availableDisplayVersion);
    // Restored only when both strings are stored and the version is newer than the running one, so
    // an installed update leaves no banner; it carries no information address and is not
    // information-only.
    if (version && displayVersion && UpdateBannerPolicy::isNewer(*version, currentVersion))
        remembered = AvailableUpdate(*version, *displayVersion, std::nullopt, false);

    // An update passed in wins over the remembered one; without an explicit state, a known update
    // shows Available.
    availableUpdate_ = initialAvailableUpdate ? initialAvailableUpdate : remembered;
    if (initialPresentationState)
        presentationState_ = *initialPresentationState;
    else if (availableUpdate_)
        presentationState_ = UpdatePresentationState::Available {};

    // Without startingUpdater or an engine factory the service only presents stored state and
    // never checks.
    if (!startingUpdater || !environment_.makeEngine)
        return;
    // One feed is enough to make an engine; a channel without its feed then reports false from
    // updatesSetUp().
    if (!environment_.feedAddresses.stable && !environment_.feedAddresses.beta) {
        Log::info(updaterLog, QStringLiteral("Updates are not set up in this build: it names no update feed"));
        return;
    }
    updater_ = environment_.makeEngine(*this);
    if (!updater_)
        return;
    // A start failure shows Failed with the error's text instead of propagating; the engine is
    // kept.
    try {
        updater_->start();
        Log::info(updaterLog, QStringLiteral("%1 updater started (automatic checks: %2)")
                                   .arg(QString::fromStdString(engineName()),
                                       updater_->automaticallyChecksForUpdates() ? QStringLiteral("true") : QStringLiteral("false")));
    } catch (const UpdateError& error) {
        presentationState_ = UpdatePresentationState::Failed { error.localizedDescription() };
        Log::error(updaterLog, QStringLiteral("%1 updater failed to start: %2")
                                    .arg(QString::fromStdString(engineName()), QString::fromStdString(error.localizedDescription())));
    }
}

UpdaterService::~UpdaterService() = default;

UpdaterService& UpdaterService::shared()
{
    // Made once, on first use, so a factory set later has no effect.
    static std::unique_ptr<UpdaterService> instance = [] {
        if (auto& factory = sharedFactory())
            return factory();
        return std::make_unique<UpdaterService>(true, Defaults::standard(), Environment {});
    }();
    return *instance;
}

void UpdaterService::setSharedFactory(std::function<std::unique_ptr<UpdaterService>()> factory)
{
    sharedFactory() = std::move(factory);
}

std::string UpdaterService::defaultCurrentVersion()
{
    const std::string version = UpdateBuildConfiguration::buildVersion;
    return version.empty() ? "0" : version;
}

bool UpdaterService::updatesSetUp() const
{
    // Looks only at the current channel: beta never falls back to the stable feed.
    return (channel_ == UpdateChannel::beta ? environment_.feedAddresses.beta : environment_.feedAddresses.stable)
        .has_value();
}

std::string UpdaterService::engineName() const
{
    return updater_ ? updater_->name() : std::string("UpdateEngine");
}

void UpdaterService::setChannel(UpdateChannel channel)
{
    channel_ = channel;
    // Saved at once so the constructor restores it on the next launch; the engine is not told
    // here.
    const QString name = textFromUtf8(storedName(channel));
    defaults_.setString(QString::fromUtf8(updateChannelDefaultsKey.data()), name);
    Log::info(updaterLog, QStringLiteral("Update channel changed to %1").arg(name));
    emit channelChanged();
}

void UpdaterService::setPresentationState(UpdatePresentationState state)
{
    presentationState_ = std::move(state);
    emit presentationStateChanged();
}

void UpdaterService::setAvailableUpdate(std::optional<AvailableUpdate> update)
{
    availableUpdate_ = std::move(update);
    emit availableUpdateChanged();
}

std::optional<UpdateFooterPresentation> UpdaterService::footerPresentation() const
{
    using S = UpdatePresentationState;
    const S& state = presentationState_;
    // States are tested in order, and whatever matches none of them is taken as Failed, with its
    // message shown under the retry entry.
    const std::optional<double> progress = state.progress();
    if (state.is<S::Idle>())
        return std::nullopt;
    if (state.is<S::Checking>())
        return UpdateFooterPresentation { "Checking…", "arrow.triangle.2.circlepath", std::nullopt, false, std::nullopt };
    if (state.is<S::Available>()) {
        // An information-only update opens its page rather than installing, hence its own label.
        if (availableUpdate_ && availableUpdate_->isInformationOnly)
            return UpdateFooterPresentation { "Update details", "arrow.up.right.square", std::nullopt, true, std::nullopt };
        return UpdateFooterPresentation { "Update available · Install", "arrow.down.circle", std::nullopt, true, std::nullopt };
    }
    if (state.is<S::Downloading>())
        return UpdateFooterPresentation { progress ? withPercent("Downloading ", *progress) : "Downloading…",
            "arrow.down.circle", progress, false, std::nullopt };
    if (state.is<S::Extracting>())
        return UpdateFooterPresentation { progress ? withPercent("Preparing ", *progress) : "Preparing…", "shippingbox",
            progress, false, std::nullopt };
    if (state.is<S::ReadyToInstall>())
        return UpdateFooterPresentation { "Restart to install", "arrow.clockwise", std::nullopt, true, std::nullopt };
    if (state.is<S::Installing>())
        return UpdateFooterPresentation { "Installing…", "arrow.clockwise", std::nullopt, false, std::nullopt };
    if (state.is<S::UpToDate>())
        return UpdateFooterPresentation { "Up to date", "checkmark.circle", std::nullopt, false, std::nullopt };
    const auto* failed = state.get<S::Failed>();
    return UpdateFooterPresentation { "Update failed · Retry", "exclamationmark.triangle", std::nullopt, true, failed->message };
}

bool UpdaterService::automaticallyChecksForUpdates() const
{
    return updater_ && updater_->automaticallyChecksForUpdates();
}

void UpdaterService::setAutomaticallyChecksForUpdates(bool enabled)
{
    if (updater_)
        updater_->setAutomaticallyChecksForUpdates(enabled);
}

void UpdaterService::checkForUpdates()
{
    // A channel without a feed has nothing to ask: that is no failure to report.
    if (!updater_ || !updatesSetUp())
        return;
    // Checking is shown only once a check will really be asked for.
    setPresentationState(UpdatePresentationState::Checking {});
    updater_->checkForUpdates();
}

void UpdaterService::performPrimaryAction()
{
    using S = UpdatePresentationState;
    // Retrying clears the install request, so a found update is not installed without another
    // press.
    if (presentationState_.is<S::Failed>()) {
        installRequested_ = false;
        checkForUpdates();
    } else if (presentationState_.is<S::Available>() && availableUpdate_ && availableUpdate_->isInformationOnly) {
        const auto& address = availableUpdate_->informationURL;
        // The page opens only for an http or https address with a host and a bound hook; the
        // waiting reply is dismissed either way.
        if (address && isWebAddress(*address) && environment_.shell.openURL)
            environment_.shell.openURL(*address);
        resumePendingChoice(UpdateChoice::dismiss);
    } else if (presentationState_.is<S::Available>()) {
        installRequested_ = true;
        // With no reply waiting, e.g. for a banner remembered across a restart, a new check
        // starts, and installRequested_ keeps updateFound from waiting for another press unless
        // the update is information-only.
        if (!resumePendingChoice(UpdateChoice::install))
            checkForUpdates();
    } else if (presentationState_.is<S::ReadyToInstall>()) {
        installRequested_ = true;
        setPresentationState(S::Installing {});
        // The engine was already answered (a scheduled check offered an update it had prepared): it
        // keeps the prepared update, so install that rather than wait for a reply that never comes.
        if (!resumePendingChoice(UpdateChoice::install) && updater_)
            updater_->installDownloadedUpdate();
    }
}

bool UpdaterService::shouldAwaitPrimaryAction(bool userInitiated, bool installRequested, bool informationOnly)
{
    // e.g. (true, false, false) waits, (true, true, false) answers at once, (true, true, true)
    // waits, and a check the user did not start never waits.
    return userInitiated && (!installRequested || informationOnly);
}

void UpdaterService::record(const UpdateFeedItem& item)
{
    setAvailableUpdate(AvailableUpdate(item.version, item.displayVersion, item.informationURL, item.isInformationOnly));
    // The versions are saved so the constructor can bring the banner back; the information address
    // is not saved.
    defaults_.setString(DefaultsKey::availableVersion, QString::fromStdString(item.version));
    defaults_.setString(DefaultsKey::availableDisplayVersion, QString::fromStdString(item.displayVersion));
}

void UpdaterService::clearRecordedUpdate()
{
    setAvailableUpdate(std::nullopt);
    defaults_.remove(DefaultsKey::availableVersion);
    defaults_.remove(DefaultsKey::availableDisplayVersion);
}

void UpdaterService::awaitPrimaryAction(ChoiceReply reply)
{
    // A reply already waiting is dismissed first, so at most one is held and none is dropped
    // unanswered.
    resumePendingChoice(UpdateChoice::dismiss);
    pendingChoice_ = std::move(reply);
}

bool UpdaterService::resumePendingChoice(UpdateChoice choice)
{
    if (!pendingChoice_)
        return false;
    // Emptied before the reply runs: the engine may call back into the service from it.
    ChoiceReply reply = std::move(pendingChoice_);
    // Set to null explicitly because a moved-from std::function is left in an unspecified state.
    pendingChoice_ = nullptr;
    reply(choice);
    return true;
}

void UpdaterService::allowTermination()
{
    if (environment_.shell.allowTerminationForUpdate)
        environment_.shell.allowTerminationForUpdate();
}

void UpdaterService::showDownloadProgress()
{
    setPresentationState(UpdatePresentationState::Downloading { receivedBytes_, expectedBytes_ });
}

void UpdaterService::permissionRequest(PermissionReply reply)
{
    reply(PermissionResponse { true });
}

void UpdaterService::userInitiatedCheckBegan()
{
    setPresentationState(UpdatePresentationState::Checking {});
}

void UpdaterService::updateFound(const UpdateFeedItem& item, const UpdateFoundState& state, ChoiceReply reply)
{
    record(item);
    // An update the engine has already prepared goes straight to ReadyToInstall.
    if (state.stage == UpdateFoundState::Stage::installing)
        setPresentationState(UpdatePresentationState::ReadyToInstall {});
    else
        setPresentationState(UpdatePresentationState::Available {});
    // Otherwise the engine is answered now: a user-started check installs, a background one
    // dismisses and leaves the banner on Available.
    if (shouldAwaitPrimaryAction(state.userInitiated, installRequested_, item.isInformationOnly))
        awaitPrimaryAction(std::move(reply));
    else
        reply(state.userInitiated ? UpdateChoice::install : UpdateChoice::dismiss);
}

void UpdaterService::updateNotFound(const UpdateError&, Acknowledgement done)
{
    // A check that found nothing newer ends any install request and removes the remembered banner.
    installRequested_ = false;
    clearRecordedUpdate();
    setPresentationState(UpdatePresentationState::UpToDate {});
    if (done)
        done();
}

void UpdaterService::updaterError(const UpdateError& error, Acknowledgement done)
{
    installRequested_ = false;
    // A reply the engine still waits on is dismissed before the error is shown.
    resumePendingChoice(UpdateChoice::dismiss);
    setPresentationState(UpdatePresentationState::Failed { error.localizedDescription() });
    Log::error(updaterLog, QStringLiteral("%1 update failed: %2")
                                .arg(QString::fromStdString(engineName()), QString::fromStdString(error.localizedDescription())));
    if (done)
        done();
}

void UpdaterService::downloadInitiated()
{
    // Each download starts at zero bytes with an unknown length until expectedDownloadLength
    // reports one.
    receivedBytes_ = 0;
    expectedBytes_ = std::nullopt;
    showDownloadProgress();
}

void UpdaterService::expectedDownloadLength(uint64_t bytes)
{
    // A length of 0 is stored as unknown.
    expectedBytes_ = bytes == 0 ? std::nullopt : std::optional<uint64_t>(bytes);
    showDownloadProgress();
}

void UpdaterService::downloadReceivedData(uint64_t bytes)
{
    // The counter saturates at the largest uint64_t instead of wrapping; e.g. max minus 10 plus 20
    // stays max.
    if (__builtin_add_overflow(receivedBytes_, bytes, &receivedBytes_))
        receivedBytes_ = std::numeric_limits<uint64_t>::max();
    showDownloadProgress();
}

void UpdaterService::extractionStarted()
{
    setPresentationState(UpdatePresentationState::Extracting { std::nullopt });
}

void UpdaterService::extractionProgress(double fraction)
{
    setPresentationState(UpdatePresentationState::Extracting { fraction });
}

void UpdaterService::readyToInstall(ChoiceReply reply)
{
    setPresentationState(UpdatePresentationState::ReadyToInstall {});
    // After an install press the engine is told to install at once; otherwise its reply waits for
    // the footer's button.
    if (installRequested_) {
        setPresentationState(UpdatePresentationState::Installing {});
        reply(UpdateChoice::install);
    } else {
        awaitPrimaryAction(std::move(reply));
    }
}

void UpdaterService::installingUpdate()
{
    setPresentationState(UpdatePresentationState::Installing {});
}

void UpdaterService::updateInstalledAndRelaunched(bool, Acknowledgement done)
{
    setPresentationState(UpdatePresentationState::Idle {});
    if (done)
        done();
}

void UpdaterService::dismissUpdateInstallation()
{
    using S = UpdatePresentationState;
    resumePendingChoice(UpdateChoice::dismiss);
    // Failed, Installing and UpToDate stay as they are; any other state falls back to Available
    // while an update is known, else Idle.
    if (presentationState_.is<S::Failed>() || presentationState_.is<S::Installing>() || presentationState_.is<S::UpToDate>())
        return;
    if (availableUpdate_)
        setPresentationState(S::Available {});
    else
        setPresentationState(S::Idle {});
}

std::optional<std::string> UpdaterService::feedAddress()
{
    const auto& address = channel_ == UpdateChannel::beta ? environment_.feedAddresses.beta : environment_.feedAddresses.stable;
    // An empty string counts as no feed, so the engine is given none.
    if (!address || address->empty())
        return std::nullopt;
    return address;
}

void UpdaterService::validUpdateFound(const UpdateFeedItem& item)
{
    record(item);
}

void UpdaterService::noUpdateFound()
{
    clearRecordedUpdate();
}

void UpdaterService::userMadeChoice(UpdateChoice choice, const UpdateFeedItem&, const UpdateFoundState&)
{
    // Only a skip forgets the recorded update; install or dismiss keep the banner.
    if (choice == UpdateChoice::skip)
        clearRecordedUpdate();
}

void UpdaterService::willInstallUpdate(const UpdateFeedItem&)
{
    Log::info(updaterLog, QStringLiteral("%1 will install update — allowing app termination").arg(QString::fromStdString(engineName())));
    // Also called from willRelaunch, so termination is allowed whichever of the two the engine
    // reports first.
    allowTermination();
}

void UpdaterService::willRelaunch()
{
    allowTermination();
}

} // namespace tavirel
