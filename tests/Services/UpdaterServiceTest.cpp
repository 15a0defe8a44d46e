/*
 * Drives UpdaterService through a FakeUpdateEngine and an in-memory defaults store, checking how
 * stored settings, engine delegate callbacks and user clicks turn into a presentation state, a
 * footer, replies to the engine and calls to the shell hooks. Rig builds each service and records
 * what the engine factory made and what the shell was asked to do. Parameterized suites tabulate
 * construction, the footer, the primary action, answering or waiting on a found update, and
 * dismissal. The single tests follow byte counting, the remembered update, channel and feed
 * choice, and one whole user-initiated course. They call the delegate methods on the service in
 * the order an engine would.
 */
#include "Services/UpdaterService.h"

#include "Platform/Settings/Defaults.h"
#include "Platform/Log/Log.h"
#include "Platform/Update/FakeUpdateEngine.h"

#include <gtest/gtest.h>

#include <limits>
#include "Platform/Settings/MemoryDefaults.h"

using namespace tavirel;
using S = UpdatePresentationState;
using Choice = FakeUpdateEngine::RecordedChoice;

namespace {

// The display version is always "2.0", whatever version is passed. The default "20" sits above the
// "10" that Rig gives as the running version.
UpdateFeedItem feedItem(std::string version = "20", bool informationOnly = false,
    std::optional<std::string> information = std::nullopt)
{
    UpdateFeedItem item;
    item.version = std::move(version);
    item.displayVersion = "2.0";
    item.informationURL = std::move(information);
    item.isInformationOnly = informationOnly;
    return item;
}

// The stage defaults to notDownloaded. Passing Stage::installing describes an update that is
// already prepared, as PreparedUpdateFoundIsReadyToInstall uses it.
UpdateFoundState found(bool userInitiated, UpdateFoundState::Stage stage = UpdateFoundState::Stage::notDownloaded)
{
    return UpdateFoundState { stage, userInitiated };
}

// A service on a fake engine, with the shell's hooks recorded.
struct Rig {
    // The service works on this store, so tests preload keys before make() and read back what the
    // service wrote.
    MemoryDefaults defaults;
    // Stays null until the service calls makeEngine. The unique_ptr is returned to the service, so
    // this pointer does not own the engine.
    FakeUpdateEngine* engine = nullptr;
    // Counts calls to allowTerminationForUpdate.
    int terminationsAllowed = 0;
    // Addresses passed to openURL, in call order.
    std::vector<std::string> opened;

    // starting decides whether the service makes and starts an engine. update and state are handed
    // to the constructor as initial values. prepare runs on the fresh engine before the service
    // uses it, so fields such as automaticChecks or startError are in place before start.
    std::unique_ptr<UpdaterService> make(bool starting = true, std::optional<AvailableUpdate> update = std::nullopt,
        std::optional<UpdatePresentationState> state = std::nullopt, std::function<void(FakeUpdateEngine&)> prepare = nullptr)
    {
        UpdaterService::Environment environment;
        // Captures this, which is safe here because every test declares the Rig before the
        // service, so the Rig is destroyed after it.
        environment.makeEngine = [this, prepare](UpdateEngineDelegate& delegate) {
            auto made = std::make_unique<FakeUpdateEngine>(delegate);
            engine = made.get();
            if (prepare)
                prepare(*made);
            return made;
        };
        // Only the stable channel gets a feed. The empty second address is what leaves beta
        // without one in the channel test.
        environment.feedAddresses = UpdateFeedAddresses { "https://feeds.example/stable.json", std::nullopt };
        environment.shell.allowTerminationForUpdate = [this] { ++terminationsAllowed; };
        environment.shell.openURL = [this](const std::string& address) { opened.push_back(address); };
        // "10" is the running version that remembered and found versions are compared against.
        return std::make_unique<UpdaterService>(starting, defaults, std::move(environment), update, state, "10");
    }
};

// ---- Construction --------------------------------------------------------------------------------

struct ConstructionCase {
    // Used only as the gtest case name.
    const char* name;
    // An empty optional means the key is never written, which differs from writing an empty string
    // (see "emptyChannel").
    std::optional<QString> storedChannel;
    std::optional<QString> storedVersion;
    std::optional<QString> storedDisplayVersion;
    // Passed to the constructor; the expected fields follow.
    std::optional<AvailableUpdate> initialUpdate;
    std::optional<UpdatePresentationState> initialState;
    UpdateChannel channel;
    std::optional<AvailableUpdate> available;
    UpdatePresentationState state;
};

// Gives gtest the case name instead of a byte dump in failure output.
void PrintTo(const ConstructionCase& c, std::ostream* os) { *os << c.name; }

class Construction : public ::testing::TestWithParam<ConstructionCase> { };

TEST_P(Construction, ReadsChannelAndRememberedUpdateWithoutWriting)
{
    const auto& c = GetParam();
    Rig rig;
    // Only present values are written, so absent keys stay absent for the contains() checks at the
    // end.
    if (c.storedChannel)
        rig.defaults.setString("updateChannel", *c.storedChannel);
    if (c.storedVersion)
        rig.defaults.setString("availableUpdate.version", *c.storedVersion);
    if (c.storedDisplayVersion)
        rig.defaults.setString("availableUpdate.displayVersion", *c.storedDisplayVersion);

    // Not starting, so no engine exists and every result comes from defaults and the initial
    // values.
    auto service = rig.make(false, c.initialUpdate, c.initialState);

    EXPECT_EQ(service->channel(), c.channel);
    EXPECT_EQ(service->availableUpdate(), c.available);
    EXPECT_EQ(service->presentationState(), c.state);
    // Construction writes nothing, and a dropped remembered update keeps its keys.
    EXPECT_EQ(rig.defaults.contains("updateChannel"), c.storedChannel.has_value());
    EXPECT_EQ(rig.defaults.contains("availableUpdate.version"), c.storedVersion.has_value());
}

// The AvailableUpdate that stored "11" and "1.1" are expected to load as: no information address,
// and not information-only.
const AvailableUpdate remembered("11", "1.1", std::nullopt, false);
// Differs from the stored record in every field, so a match proves the initial value won.
const AvailableUpdate given("30", "3.0", "https://example.org/3", true);

// Only the exact string "beta" selects beta; "Beta" and "" fall back to stable. A stored record is
// loaded only when both keys exist and its version is above "10", and then the state is Available.
// An initial update replaces the stored one, and an initial state replaces the Available that a
// record would imply, while the record still loads.
INSTANTIATE_TEST_SUITE_P(Cases, Construction,
    ::testing::Values(
        ConstructionCase { "empty", {}, {}, {}, {}, {}, UpdateChannel::stable, std::nullopt, S::Idle {} },
        ConstructionCase { "beta", QString("beta"), {}, {}, {}, {}, UpdateChannel::beta, std::nullopt, S::Idle {} },
        ConstructionCase { "capitalBeta", QString("Beta"), {}, {}, {}, {}, UpdateChannel::stable, std::nullopt, S::Idle {} },
        ConstructionCase { "emptyChannel", QString(""), {}, {}, {}, {}, UpdateChannel::stable, std::nullopt, S::Idle {} },
        ConstructionCase { "rememberedNewer", {}, QString("11"), QString("1.1"), {}, {}, UpdateChannel::stable, remembered, S::Available {} },
        ConstructionCase { "rememberedSame", {}, QString("10"), QString("1.0"), {}, {}, UpdateChannel::stable, std::nullopt, S::Idle {} },
        ConstructionCase { "rememberedOlder", {}, QString("9"), QString("0.9"), {}, {}, UpdateChannel::stable, std::nullopt, S::Idle {} },
        ConstructionCase { "onlyVersion", {}, QString("11"), {}, {}, {}, UpdateChannel::stable, std::nullopt, S::Idle {} },
        ConstructionCase { "onlyDisplayVersion", {}, {}, QString("1.1"), {}, {}, UpdateChannel::stable, std::nullopt, S::Idle {} },
        ConstructionCase { "initialUpdateWins", {}, QString("11"), QString("1.1"), given, {}, UpdateChannel::stable, given, S::Available {} },
        ConstructionCase { "initialStateWins", {}, QString("11"), QString("1.1"), {}, S(S::UpToDate {}), UpdateChannel::stable, remembered, S::UpToDate {} }));

// Without an engine, checks do nothing, automatic checks read false and the setter is not kept,
// but a click still records the install request.
TEST(UpdaterServiceStart, NeverStartedInstanceHasNoEngineYetActsOnClicks)
{
    Rig rig;
    auto service = rig.make(false, AvailableUpdate("11", "1.1", std::nullopt), S(S::Available {}));

    EXPECT_EQ(rig.engine, nullptr);
    service->checkForUpdates();
    EXPECT_EQ(service->presentationState(), S(S::Available {}));
    EXPECT_FALSE(service->automaticallyChecksForUpdates());
    service->setAutomaticallyChecksForUpdates(true);
    EXPECT_FALSE(service->automaticallyChecksForUpdates());

    // With nothing to answer, a click still sets the flag and starts a check, which does nothing.
    service->performPrimaryAction();
    EXPECT_TRUE(service->installRequested());
    EXPECT_EQ(service->presentationState(), S(S::Available {}));
}

// prepare turns automatic checks on before start, so the start log line reports true. The setter
// then writes through to the engine.
TEST(UpdaterServiceStart, StartsTheEngineAndLogsItsAutomaticChecks)
{
    Rig rig;
    Log::Capture log;
    auto service = rig.make(true, std::nullopt, std::nullopt, [](FakeUpdateEngine& engine) { engine.automaticChecks = true; });

    ASSERT_NE(rig.engine, nullptr);
    EXPECT_EQ(rig.engine->startCount, 1);
    EXPECT_TRUE(log.contains("FakeUpdateEngine updater started (automatic checks: true)"));
    EXPECT_TRUE(service->automaticallyChecksForUpdates());
    service->setAutomaticallyChecksForUpdates(false);
    EXPECT_FALSE(rig.engine->automaticChecks);
}

// A start error shows as Failed with its message. The engine is kept, so a later check reaches it
// (checkCount 1) and the state moves to Checking.
TEST(UpdaterServiceStart, FailedStartShowsTheErrorAndKeepsTheEngine)
{
    Rig rig;
    Log::Capture log;
    auto service = rig.make(true, std::nullopt, std::nullopt, [](FakeUpdateEngine& engine) {
        engine.startError = UpdateError(UpdateError::Code::notConfigured, "The key is broken.");
    });

    EXPECT_EQ(service->presentationState(), S(S::Failed { "The key is broken." }));
    EXPECT_TRUE(log.contains("FakeUpdateEngine updater failed to start: The key is broken."));
    service->checkForUpdates();
    EXPECT_EQ(rig.engine->checkCount, 1);
    EXPECT_EQ(service->presentationState(), S(S::Checking {}));
}

// ---- Footer --------------------------------------------------------------------------------------

struct FooterCase {
    // Used only as the gtest case name.
    const char* name;
    UpdatePresentationState state;
    std::optional<AvailableUpdate> update;
    // Empty when no footer is expected.
    std::optional<UpdateFooterPresentation> expected;
};

void PrintTo(const FooterCase& c, std::ostream* os) { *os << c.name; }

class Footer : public ::testing::TestWithParam<FooterCase> { };

// Not starting keeps engine callbacks out, so the footer depends only on the given state and
// update.
TEST_P(Footer, FollowsTheState)
{
    const auto& c = GetParam();
    Rig rig;
    auto service = rig.make(false, c.update, c.state);
    EXPECT_EQ(service->footerPresentation(), c.expected);
}

// No information address and not information-only, so the footer offers installation.
const AvailableUpdate installable("20", "2.0", std::nullopt);
// Information-only, so the footer offers details instead of installing.
const AvailableUpdate informational("20", "2.0", "https://example.org", true);
using F = UpdateFooterPresentation;
// Fills the last field of every case that carries no failure message.
const std::optional<std::string> none;

// Idle shows no footer even with a record. The fourth field is true only for Available,
// ReadyToInstall and Failed, the states whose click does something. Download progress is received
// over expected: 1 of 8 gives 0.125, shown as 13%. An unknown or zero expected size gives no
// fraction, and 150 of 120 clamps to 1.0 and 100%. Extraction 0.994 shows 99%, a negative value
// clamps to 0, and NaN counts as unknown. Available with no record still offers installation, and
// Failed carries its message in the last field.
INSTANTIATE_TEST_SUITE_P(Cases, Footer,
    ::testing::Values(
        FooterCase { "idle", S::Idle {}, installable, std::nullopt },
        FooterCase { "checking", S::Checking {}, {}, F { "Checking…", "arrow.triangle.2.circlepath", {}, false, none } },
        FooterCase { "availableInformation", S::Available {}, informational, F { "Update details", "arrow.up.right.square", {}, true, none } },
        FooterCase { "availableInstall", S::Available {}, installable, F { "Update available · Install", "arrow.down.circle", {}, true, none } },
        FooterCase { "availableUnrecorded", S::Available {}, {}, F { "Update available · Install", "arrow.down.circle", {}, true, none } },
        FooterCase { "downloadingUnknown", S::Downloading { 5, std::nullopt }, {}, F { "Downloading…", "arrow.down.circle", {}, false, none } },
        FooterCase { "downloadingZeroExpected", S::Downloading { 5, 0 }, {}, F { "Downloading…", "arrow.down.circle", {}, false, none } },
        FooterCase { "downloadingOneOfEight", S::Downloading { 1, 8 }, {}, F { "Downloading 13%", "arrow.down.circle", 0.125, false, none } },
        FooterCase { "downloadingOver", S::Downloading { 150, 120 }, {}, F { "Downloading 100%", "arrow.down.circle", 1.0, false, none } },
        FooterCase { "preparing", S::Extracting { std::nullopt }, {}, F { "Preparing…", "shippingbox", {}, false, none } },
        FooterCase { "preparingAlmost", S::Extracting { 0.994 }, {}, F { "Preparing 99%", "shippingbox", 0.994, false, none } },
        FooterCase { "preparingNegative", S::Extracting { -0.1 }, {}, F { "Preparing 0%", "shippingbox", 0.0, false, none } },
        FooterCase { "preparingNotANumber", S::Extracting { std::numeric_limits<double>::quiet_NaN() }, {}, F { "Preparing…", "shippingbox", {}, false, none } },
        FooterCase { "ready", S::ReadyToInstall {}, {}, F { "Restart to install", "arrow.clockwise", {}, true, none } },
        FooterCase { "installing", S::Installing {}, {}, F { "Installing…", "arrow.clockwise", {}, false, none } },
        FooterCase { "upToDate", S::UpToDate {}, {}, F { "Up to date", "checkmark.circle", {}, false, none } },
        FooterCase { "failed", S::Failed { "No network." }, {}, F { "Update failed · Retry", "exclamationmark.triangle", {}, true, std::string("No network.") } }));

// ---- Primary action ------------------------------------------------------------------------------

struct ActionCase {
    const char* name;
    UpdatePresentationState state;
    std::optional<AvailableUpdate> update;
    // When true, the update reaches the service through updateFound, so an engine reply is held.
    // When false, state and update are given directly and no reply is held.
    bool pending; // a found update waits for the click
    // Expected:
    UpdatePresentationState after;
    // The install flag expected after the click.
    bool installRequested;
    // Replies the engine received because of the click, each tagged with the label of the reply it
    // answered.
    std::vector<Choice> choices;
    // Calls to the engine's check.
    int checks;
    // Calls to the engine's install-downloaded path.
    int installsOfDownloaded;
    // Addresses the shell was asked to open.
    std::vector<std::string> opened;
};

void PrintTo(const ActionCase& c, std::ostream* os) { *os << c.name; }

class PrimaryAction : public ::testing::TestWithParam<ActionCase> { };

TEST_P(PrimaryAction, ActsByState)
{
    const auto& c = GetParam();
    Rig rig;
    // A pending case starts empty, so the only route to its state is through the delegate calls
    // below.
    auto service = rig.make(true, c.pending ? std::nullopt : c.update, c.pending ? std::nullopt : std::optional(c.state));
    if (c.pending) {
        // A user's check found the update and waits for the click.
        service->updateFound(feedItem(c.update->version, c.update->isInformationOnly, c.update->informationURL), found(true),
            rig.engine->recordingReply("found"));
        // A user-initiated find without an install request waits, so a ReadyToInstall case gets
        // its own held reply on top of it.
        if (c.state.is<S::ReadyToInstall>())
            service->readyToInstall(rig.engine->recordingReply("ready"));
        // readyToInstall dismissed the older "found" reply, so the list is cleared to keep only
        // what the click causes.
        rig.engine->choices.clear();
    }
    // Guards the setup, so a failure below points at the click rather than at the rig.
    ASSERT_EQ(service->presentationState(), c.state);
    ASSERT_EQ(service->availableUpdate(), c.update);

    service->performPrimaryAction();

    EXPECT_EQ(service->presentationState(), c.after);
    EXPECT_EQ(service->installRequested(), c.installRequested);
    EXPECT_EQ(rig.engine->choices, c.choices);
    EXPECT_EQ(rig.engine->checkCount, c.checks);
    EXPECT_EQ(rig.engine->installDownloadedCount, c.installsOfDownloaded);
    EXPECT_EQ(rig.opened, c.opened);
}

const AvailableUpdate infoHttps("20", "2.0", "https://example.org/notes", true);
const AvailableUpdate infoHttp("20", "2.0", "http://example.org/notes", true);
const AvailableUpdate infoFile("20", "2.0", "file:///etc/passwd", true);
const AvailableUpdate infoScript("20", "2.0", "javascript:alert(1)", true);
const AvailableUpdate infoNoAddress("20", "2.0", std::nullopt, true);

// Failed retries with one check. Available with a held reply answers install and stays Available;
// without one it sets the flag and checks again, so the next find can be answered install.
// Information-only opens only http and https addresses; file, javascript or no address open
// nothing, and a held reply is dismissed in every information-only case. ReadyToInstall answers
// its held reply with install, or else installs the downloaded update once. Every other state does
// nothing.
INSTANTIATE_TEST_SUITE_P(Cases, PrimaryAction,
    ::testing::Values(
        ActionCase { "failedRetries", S::Failed { "x" }, {}, false, S::Checking {}, false, {}, 1, 0, {} },
        ActionCase { "installWithWait", S::Available {}, installable, true, S::Available {}, true, { { "found", UpdateChoice::install } }, 0, 0, {} },
        ActionCase { "installWithoutWaitChecksAgain", S::Available {}, installable, false, S::Checking {}, true, {}, 1, 0, {} },
        ActionCase { "informationOpensHttps", S::Available {}, infoHttps, true, S::Available {}, false, { { "found", UpdateChoice::dismiss } }, 0, 0, { "https://example.org/notes" } },
        ActionCase { "informationOpensHttp", S::Available {}, infoHttp, false, S::Available {}, false, {}, 0, 0, { "http://example.org/notes" } },
        ActionCase { "informationFileRefused", S::Available {}, infoFile, true, S::Available {}, false, { { "found", UpdateChoice::dismiss } }, 0, 0, {} },
        ActionCase { "informationScriptRefused", S::Available {}, infoScript, false, S::Available {}, false, {}, 0, 0, {} },
        ActionCase { "informationWithoutAddress", S::Available {}, infoNoAddress, true, S::Available {}, false, { { "found", UpdateChoice::dismiss } }, 0, 0, {} },
        ActionCase { "readyWithWait", S::ReadyToInstall {}, installable, true, S::Installing {}, true, { { "ready", UpdateChoice::install } }, 0, 0, {} },
        // Nothing waits (a scheduled check was answered already): the prepared update is installed.
        ActionCase { "readyWithoutWaitInstallsDownloaded", S::ReadyToInstall {}, installable, false, S::Installing {}, true, {}, 0, 1, {} },
        ActionCase { "idleNothing", S::Idle {}, {}, false, S::Idle {}, false, {}, 0, 0, {} },
        ActionCase { "checkingNothing", S::Checking {}, {}, false, S::Checking {}, false, {}, 0, 0, {} },
        ActionCase { "downloadingNothing", S::Downloading { 1, 2 }, {}, false, S::Downloading { 1, 2 }, false, {}, 0, 0, {} },
        ActionCase { "installingNothing", S::Installing {}, {}, false, S::Installing {}, false, {}, 0, 0, {} },
        ActionCase { "upToDateNothing", S::UpToDate {}, {}, false, S::UpToDate {}, false, {}, 0, 0, {} }));

// ---- Update found and the waits ------------------------------------------------------------------

struct AnswerCase {
    // Whether updateFound reports a check the user started.
    bool userInitiated;
    // Set beforehand by a click that had nothing to answer.
    bool installRequested;
    bool informationOnly;
    // The expected immediate reply.
    std::optional<UpdateChoice> answer; // none: waits for the click
};

// Builds a readable name from the flags, since the case has no name field.
void PrintTo(const AnswerCase& c, std::ostream* os)
{
    *os << (c.userInitiated ? "user" : "scheduled") << (c.installRequested ? "_installRequested" : "") << (c.informationOnly ? "_informationOnly" : "");
}

class AnsweringUpdateFound : public ::testing::TestWithParam<AnswerCase> { };

TEST_P(AnsweringUpdateFound, AnswersAtOnceOrWaits)
{
    const auto& c = GetParam();
    Rig rig;
    // Starts with an installable record and Available, so the click below has no held reply and
    // only sets the flag and checks.
    auto service = rig.make(true, AvailableUpdate("20", "2.0", std::nullopt), S(S::Available {}));
    if (c.installRequested)
        service->performPrimaryAction(); // no wait yet: sets the flag and checks
    ASSERT_EQ(service->installRequested(), c.installRequested);

    // The information-only flag comes from the feed item, not from the record.
    service->updateFound(feedItem("20", c.informationOnly), found(c.userInitiated), rig.engine->recordingReply("found"));

    // Every row leaves the state Available, whether the reply was answered or held.
    EXPECT_EQ(service->presentationState(), S(S::Available {}));
    // The static predicate must agree with the table: it is true exactly where no immediate answer
    // is expected.
    EXPECT_EQ(UpdaterService::shouldAwaitPrimaryAction(c.userInitiated, c.installRequested, c.informationOnly), !c.answer.has_value());
    if (c.answer) {
        EXPECT_EQ(rig.engine->choices, (std::vector<Choice> { { "found", *c.answer } }));
    } else {
        EXPECT_TRUE(rig.engine->choices.empty());
        // A held reply is released by dismissing, which answers it dismiss.
        service->dismissUpdateInstallation();
        EXPECT_EQ(rig.engine->choices, (std::vector<Choice> { { "found", UpdateChoice::dismiss } }));
    }
}

// Scheduled checks are answered dismiss at once, whatever the flag. User checks wait, except an
// installable update with the install flag set, which is answered install. An information-only
// update on a user check waits even with the flag set.
INSTANTIATE_TEST_SUITE_P(Table, AnsweringUpdateFound,
    ::testing::Values(AnswerCase { false, false, false, UpdateChoice::dismiss }, AnswerCase { false, true, false, UpdateChoice::dismiss },
        AnswerCase { false, true, true, UpdateChoice::dismiss }, AnswerCase { true, false, false, std::nullopt },
        AnswerCase { true, false, true, std::nullopt }, AnswerCase { true, true, true, std::nullopt },
        AnswerCase { true, true, false, UpdateChoice::install }));

// A find whose stage is installing goes straight to ReadyToInstall. Being scheduled, its reply is
// answered dismiss, as the table gives.
TEST(UpdaterServiceWaits, PreparedUpdateFoundIsReadyToInstall)
{
    Rig rig;
    auto service = rig.make();
    service->updateFound(feedItem(), found(false, UpdateFoundState::Stage::installing), rig.engine->recordingReply("found"));
    EXPECT_EQ(service->presentationState(), S(S::ReadyToInstall {}));
    EXPECT_EQ(rig.engine->choices, (std::vector<Choice> { { "found", UpdateChoice::dismiss } }));
}

// At most one reply is held. A newer wait dismisses the older one, and an error dismisses the held
// ready reply, acknowledges the error once, shows Failed, clears the install flag and logs the
// message.
TEST(UpdaterServiceWaits, NewerWaitAndErrorsAnswerTheOlderWithDismiss)
{
    Rig rig;
    Log::Capture log;
    auto service = rig.make();
    service->updateFound(feedItem(), found(true), rig.engine->recordingReply("first"));
    service->readyToInstall(rig.engine->recordingReply("second"));
    EXPECT_EQ(service->presentationState(), S(S::ReadyToInstall {}));
    EXPECT_EQ(rig.engine->choices, (std::vector<Choice> { { "first", UpdateChoice::dismiss } }));

    service->updaterError(UpdateError(UpdateError::Code::network, "Server gone."), rig.engine->countingAcknowledgement());
    EXPECT_EQ(rig.engine->choices.back(), (Choice { "second", UpdateChoice::dismiss }));
    EXPECT_EQ(service->presentationState(), S(S::Failed { "Server gone." }));
    EXPECT_EQ(rig.engine->acknowledgements, 1);
    EXPECT_FALSE(service->installRequested());
    EXPECT_TRUE(log.contains("FakeUpdateEngine update failed: Server gone."));
    // The recorded update stays after an error.
    EXPECT_TRUE(service->availableUpdate().has_value());
}

struct DismissCase {
    const char* name;
    UpdatePresentationState state;
    // Whether the service starts with the installable record.
    bool recorded;
    UpdatePresentationState after;
};

void PrintTo(const DismissCase& c, std::ostream* os) { *os << c.name; }

class DismissInstallation : public ::testing::TestWithParam<DismissCase> { };

// Failed, Installing and UpToDate stay as they are. Every other state falls back to Available when
// a record exists, else to Idle.
TEST_P(DismissInstallation, KeepsFinalStatesElseShowsTheRecord)
{
    const auto& c = GetParam();
    Rig rig;
    auto service = rig.make(true, c.recorded ? std::optional(installable) : std::nullopt, c.state);
    service->dismissUpdateInstallation();
    EXPECT_EQ(service->presentationState(), c.after);
}

INSTANTIATE_TEST_SUITE_P(Cases, DismissInstallation,
    ::testing::Values(DismissCase { "failed", S::Failed { "x" }, true, S::Failed { "x" } },
        DismissCase { "installing", S::Installing {}, true, S::Installing {} },
        DismissCase { "upToDate", S::UpToDate {}, false, S::UpToDate {} },
        DismissCase { "checkingRecorded", S::Checking {}, true, S::Available {} },
        DismissCase { "checkingUnrecorded", S::Checking {}, false, S::Idle {} },
        DismissCase { "downloading", S::Downloading { 1, 2 }, true, S::Available {} },
        DismissCase { "extracting", S::Extracting { 0.5 }, false, S::Idle {} },
        DismissCase { "ready", S::ReadyToInstall {}, true, S::Available {} },
        DismissCase { "available", S::Available {}, false, S::Idle {} },
        DismissCase { "idleRecorded", S::Idle {}, true, S::Available {} }));

// ---- Progress ------------------------------------------------------------------------------------

TEST(UpdaterServiceProgress, CountsBytesAndKeepsThemWhenTheSizeArrivesLate)
{
    Rig rig;
    auto service = rig.make();
    // Calls go through the delegate interface, the way the engine calls the service.
    UpdateEngineDelegate& engine = *service;

    // Each download start resets the count to zero with an unknown size.
    engine.downloadInitiated();
    EXPECT_EQ(service->presentationState(), S(S::Downloading { 0, std::nullopt }));
    engine.downloadReceivedData(30);
    // Bytes received before the size arrives are kept, giving 30 of 120.
    engine.expectedDownloadLength(120);
    EXPECT_EQ(service->presentationState(), S(S::Downloading { 30, 120 }));
    // A zero size is treated as unknown.
    engine.expectedDownloadLength(0);
    EXPECT_EQ(service->presentationState(), S(S::Downloading { 30, std::nullopt }));

    // The count saturates instead of wrapping: 30 plus max-10 would pass the maximum, so it stays
    // at max, and the further 20 leaves it there.
    engine.downloadReceivedData(std::numeric_limits<uint64_t>::max() - 10);
    engine.downloadReceivedData(20);
    EXPECT_EQ(service->presentationState(), S(S::Downloading { std::numeric_limits<uint64_t>::max(), std::nullopt }));

    // A second download start drops the saturated count back to zero.
    engine.downloadInitiated();
    EXPECT_EQ(service->presentationState(), S(S::Downloading { 0, std::nullopt }));
    // Extraction starts without a fraction until the first progress report.
    engine.extractionStarted();
    EXPECT_EQ(service->presentationState(), S(S::Extracting { std::nullopt }));
    engine.extractionProgress(0.5);
    EXPECT_EQ(service->presentationState(), S(S::Extracting { 0.5 }));
    engine.installingUpdate();
    EXPECT_EQ(service->presentationState(), S(S::Installing {}));
}

// ---- The remembered update -----------------------------------------------------------------------

TEST(UpdaterServiceRecord, FoundUpdatesAreStoredAndForgottenByNotFoundAndSkip)
{
    Rig rig;
    // Preloads a record newer than "10", so the service starts with an update remembered.
    rig.defaults.setString("availableUpdate.version", "11");
    rig.defaults.setString("availableUpdate.displayVersion", "1.1");
    auto service = rig.make();
    ASSERT_TRUE(service->availableUpdate().has_value());

    // Not finding an update forgets the record, removes both keys, shows UpToDate and acknowledges
    // once.
    service->updateNotFound(UpdateError(UpdateError::Code::noUpdate, "none"), rig.engine->countingAcknowledgement());
    EXPECT_EQ(service->availableUpdate(), std::nullopt);
    EXPECT_FALSE(rig.defaults.contains("availableUpdate.version"));
    EXPECT_FALSE(rig.defaults.contains("availableUpdate.displayVersion"));
    EXPECT_EQ(service->presentationState(), S(S::UpToDate {}));
    EXPECT_EQ(rig.engine->acknowledgements, 1);

    const auto item = feedItem("20", false, "https://example.org/2");
    // A valid find is remembered and written to both keys, taking the information address from the
    // feed item.
    service->validUpdateFound(item);
    EXPECT_EQ(service->availableUpdate(), AvailableUpdate("20", "2.0", "https://example.org/2", false));
    EXPECT_EQ(rig.defaults.stringValue("availableUpdate.version"), QString("20"));
    EXPECT_EQ(rig.defaults.stringValue("availableUpdate.displayVersion"), QString("2.0"));

    service->setAutomaticallyChecksForUpdates(true);
    // Dismissing keeps the record; skipping forgets it, removes its keys and shows UpToDate.
    service->userMadeChoice(UpdateChoice::dismiss, item, found(true));
    EXPECT_TRUE(service->availableUpdate().has_value());
    service->userMadeChoice(UpdateChoice::skip, item, found(true));
    EXPECT_EQ(service->availableUpdate(), std::nullopt);
    EXPECT_FALSE(rig.defaults.contains("availableUpdate.version"));
    EXPECT_EQ(service->presentationState(), S(S::UpToDate {}));

    // noUpdateFound also forgets a record that was just remembered.
    service->validUpdateFound(item);
    service->noUpdateFound();
    EXPECT_EQ(service->availableUpdate(), std::nullopt);
}

TEST(UpdaterServiceRecord, InstalledAndRelaunchedGoesIdleAndKeepsTheRecord)
{
    Rig rig;
    auto service = rig.make(true, installable, S(S::Installing {}));
    // Finishing the install goes Idle but keeps the record, and acknowledges once.
    service->updateInstalledAndRelaunched(true, rig.engine->countingAcknowledgement());
    EXPECT_EQ(service->presentationState(), S(S::Idle {}));
    EXPECT_EQ(service->availableUpdate(), installable);
    EXPECT_EQ(rig.engine->acknowledgements, 1);
}

// ---- Channel, feed, permission and termination ---------------------------------------------------

TEST(UpdaterServiceChannel, EveryAssignmentStoresAndLogsAndPicksTheFeed)
{
    Rig rig;
    Log::Capture log;
    auto service = rig.make();
    int announced = 0;
    // Counts channelChanged, to show that assigning the current channel still announces.
    QObject::connect(service.get(), &UpdaterService::channelChanged, [&] { ++announced; });

    EXPECT_EQ(service->feedAddress(), std::optional<std::string>("https://feeds.example/stable.json"));
    // Setting stable while already on stable still writes the key and logs.
    service->setChannel(UpdateChannel::stable);
    EXPECT_EQ(rig.defaults.stringValue("updateChannel"), QString("stable"));
    EXPECT_TRUE(log.contains("Update channel changed to stable"));

    service->setChannel(UpdateChannel::beta);
    EXPECT_EQ(rig.defaults.stringValue("updateChannel"), QString("beta"));
    EXPECT_TRUE(log.contains("Update channel changed to beta"));
    EXPECT_EQ(announced, 2);
    // The beta channel has no feed in this build, and does not borrow the stable one.
    EXPECT_EQ(service->feedAddress(), std::nullopt);
    // There is nothing to check on it: not set up, and no failure to show.
    EXPECT_FALSE(service->updatesSetUp());
    // With no feed, a check neither calls the engine nor leaves Idle.
    service->checkForUpdates();
    EXPECT_EQ(service->presentationState(), S::Idle {});
    EXPECT_EQ(rig.engine->checkCount, 0);
    // Returning to stable makes updates set up again, using the engine made at start.
    service->setChannel(UpdateChannel::stable);
    EXPECT_TRUE(service->updatesSetUp());
}

// A build without any feed (every development build) makes no engine: no automatic check runs, a
// check does nothing, and no "Update failed" ever shows for it.
TEST(UpdaterServiceChannel, ABuildWithoutAFeedNeverStartsItsEngine)
{
    MemoryDefaults defaults;
    int made = 0;
    UpdaterService::Environment environment;
    // The factory is given, but no feedAddresses are set, so it is never called.
    environment.makeEngine = [&](UpdateEngineDelegate& delegate) {
        ++made;
        return std::make_unique<FakeUpdateEngine>(delegate);
    };
    Log::Capture log;
    UpdaterService service(true, defaults, std::move(environment), std::nullopt, std::nullopt, "10");
    EXPECT_EQ(made, 0);
    EXPECT_TRUE(log.contains("Updates are not set up in this build"));
    EXPECT_FALSE(service.updatesSetUp());
    EXPECT_FALSE(service.automaticallyChecksForUpdates());
    service.checkForUpdates();
    EXPECT_EQ(service.presentationState(), S::Idle {});
    // Without an engine there is no footer, even while Idle.
    EXPECT_FALSE(service.footerPresentation());
}

TEST(UpdaterServiceChannel, AnswersPermissionWithAutomaticChecks)
{
    Rig rig;
    auto service = rig.make();
    std::optional<bool> answer;
    // The request is answered by calling the response callback, here asking for automatic checks.
    service->permissionRequest([&](UpdateEngineDelegate::PermissionResponse response) { answer = response.automaticallyChecksForUpdates; });
    EXPECT_EQ(answer, true);
}

TEST(UpdaterServiceTermination, InstallAndRelaunchOpenTheGate)
{
    Rig rig;
    Log::Capture log;
    auto service = rig.make();
    service->willInstallUpdate(feedItem());
    // Each of the two calls opens the termination gate once.
    EXPECT_EQ(rig.terminationsAllowed, 1);
    EXPECT_TRUE(log.contains("FakeUpdateEngine will install update — allowing app termination"));
    service->willRelaunch();
    EXPECT_EQ(rig.terminationsAllowed, 2);
}

// ---- A whole course ------------------------------------------------------------------------------

TEST(UpdaterServiceCourse, UserCheckFindsInstallsAndRelaunches)
{
    Rig rig;
    auto service = rig.make();
    std::vector<std::optional<std::string>> captions;
    // Records the footer title at every state-change signal, or nothing when no footer shows. A
    // signal can fire without the title changing, so repeats appear in the list.
    QObject::connect(service.get(), &UpdaterService::presentationStateChanged, [&] {
        const auto footer = service->footerPresentation();
        captions.push_back(footer ? std::optional(footer->title) : std::nullopt);
    });
    UpdateEngineDelegate& engine = *service;

    service->checkForUpdates();
    engine.userInitiatedCheckBegan();
    EXPECT_EQ(rig.engine->checkCount, 1);
    engine.validUpdateFound(feedItem());
    engine.updateFound(feedItem(), found(true), rig.engine->recordingReply("found"));
    // A user check with no install request holds the reply until the click.
    EXPECT_TRUE(rig.engine->choices.empty());

    service->performPrimaryAction();
    // The click answers the held reply with install and sets the install flag.
    EXPECT_EQ(rig.engine->choices, (std::vector<Choice> { { "found", UpdateChoice::install } }));
    engine.userMadeChoice(UpdateChoice::install, feedItem(), found(true));
    engine.downloadInitiated();
    // With 8 bytes expected, the steps show 0 of 8 as 0%, 1 of 8 as 13% and 8 of 8 as 100%.
    engine.expectedDownloadLength(8);
    engine.downloadReceivedData(1);
    engine.downloadReceivedData(7);
    engine.extractionStarted();
    engine.extractionProgress(0.5);
    engine.readyToInstall(rig.engine->recordingReply("ready"));
    // With the install flag set by the click, the ready reply is answered install at once, without
    // a second click.
    EXPECT_EQ(rig.engine->choices.back(), (Choice { "ready", UpdateChoice::install }));
    engine.willInstallUpdate(feedItem());
    engine.installingUpdate();
    engine.willRelaunch();
    // Both willInstallUpdate and willRelaunch open the termination gate.
    EXPECT_EQ(rig.terminationsAllowed, 2);

    // The expected titles run from checking through download and preparation to installing, in
    // signal order.
    const std::vector<std::optional<std::string>> expected { "Checking…", "Checking…", "Update available · Install",
        "Downloading…", "Downloading 0%", "Downloading 13%", "Downloading 100%", "Preparing…", "Preparing 50%",
        "Restart to install", "Installing…", "Installing…" };
    EXPECT_EQ(captions, expected);
}

} // namespace
