#include "Platform/Update/LinuxUpdateEngine.h"

#include "Core/Clock.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Time/Scheduler.h"
#include "Services/UpdaterService.h"
#include "support/MinisignTestKey.h"
#include "support/PollUntil.h"
#include "support/ScopedEnvironment.h"
#include "support/TestArchive.h"
#include "support/UpdateTestServer.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sodium.h>
#include <sys/resource.h>
#include <csignal>
#include <unistd.h>
#include "Platform/Settings/MemoryDefaults.h"
#include "Platform/Time/QtScheduler.h"
#include "Platform/Time/VirtualScheduler.h"
#include "Platform/Update/UpdateDownload.h"
#include "Platform/Update/UpdateFeed.h"

using namespace tavirel;
using namespace tavirel::test;
using S = UpdatePresentationState;
using T = TestArchiveEntry::Type;

namespace {

// How one release is published; every field starts as a good release of version 20.
struct Publication {
    std::string feedVersion = "20";
    std::string signedComment = "version:20";
    enum class Signer { releaseKey, otherKey, nobody } signer = Signer::releaseKey;
    std::vector<TestArchiveEntry> entries = releaseEntries("20");
    bool tamperAfterSigning = false;
    int64_t announcedLengthDelta = 0;
    // A sidecar next to the archive that changes how it is served, with its text.
    QString sidecar;
    QString sidecarText;
    // Replaces the whole feed text when set.
    std::optional<QByteArray> feedText;
    // A sidecar next to the feed, as for the archive, with its text.
    QString feedSidecar;
    QByteArray feedSidecarText;
    // Redirects in front of a file, the last answering with `end` (an address, absolute or relative to
    // the file's folder) when given, else with the file itself.
    struct Redirects {
        int hops = 0;
        QString end;
    };
    Redirects feedRedirects;
    Redirects archiveRedirects;
};

// The link's own text, as the launcher sees it.
std::string readLink(const QString& path)
{
    char buffer[4096];
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), buffer, sizeof buffer);
    return length < 0 ? std::string() : std::string(buffer, size_t(length));
}

// A good release with an extra file of random bytes, which no compression shrinks.
Publication withNoise(size_t bytes)
{
    Publication publication;
    std::string noise(bytes, '\0');
    randombytes_buf(noise.data(), noise.size());
    publication.entries.push_back({ T::file, "share/tavirel/noise", noise, 0644 });
    return publication;
}

class UpdateEngineNet : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new UpdateTestServer; }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(server->isRunning()) << server->problem().toStdString();
        prefix = prefixFolder.path() + "/tavirel";
        installed = std::make_unique<VersionedInstall>(prefix);
        QDir().mkpath(prefix + "/versions/10/bin");
        QFile program(prefix + "/versions/10/bin/tavirel");
        program.open(QIODevice::WriteOnly);
        program.write("#!/bin/sh\necho 10\n");
        program.setPermissions(program.permissions() | QFileDevice::ExeOwner);
        program.close();
        QFile::link("versions/10", prefix + "/current");
        defaults.setBool(LinuxUpdateEngine::automaticChecksKey, false);
        folder = QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()).replace('/', '_');
    }

    // Publishes the release under this test's own folder on the server and returns the feed address.
    std::string publish(const Publication& p)
    {
        const QByteArray archive = makeTestArchive(p.entries);
        server->put(folder + "/release.tar.xz", archive);
        std::string signature;
        if (p.signer == Publication::Signer::releaseKey)
            signature = server->sign(server->root() + "/" + folder + "/release.tar.xz", p.signedComment);
        else if (p.signer == Publication::Signer::otherKey)
            signature = MinisignTestKey().sign(archive, p.signedComment);
        if (p.tamperAfterSigning) {
            QByteArray tampered = archive;
            tampered[tampered.size() / 2] = char(tampered[tampered.size() / 2] ^ 0x20);
            server->put(folder + "/release.tar.xz", tampered);
        }
        if (!p.sidecar.isEmpty())
            server->put(folder + "/release.tar.xz" + p.sidecar, p.sidecarText.toUtf8());

        const QString archivePath
            = server->redirectChain(folder + "/release.tar.xz", p.archiveRedirects.hops, p.archiveRedirects.end);
        QJsonObject release {
            { "version", QString::fromStdString(p.feedVersion) },
            { "displayVersion", "2.0" },
            { "informationURL", "https://example.org/tavirel/2.0" },
            { "archiveURL", QFileInfo(archivePath).fileName() },
            { "length", double(archive.size() + p.announcedLengthDelta) },
        };
        if (!signature.empty())
            release.insert("signature", QString::fromStdString(signature));
        const QByteArray feed = p.feedText ? *p.feedText
                                           : QJsonDocument(QJsonObject { { "releases", QJsonArray { release } } }).toJson();
        server->put(folder + "/feed.json", feed);
        if (!p.feedSidecar.isEmpty())
            server->put(folder + "/feed.json" + p.feedSidecar, p.feedSidecarText);
        return server->address(server->redirectChain(folder + "/feed.json", p.feedRedirects.hops, p.feedRedirects.end));
    }

    std::unique_ptr<UpdaterService> makeService(const std::string& feed, std::string currentVersion = "10",
        std::optional<UpdatePresentationState> initialState = std::nullopt, bool trustTestAuthority = true, bool installed = true,
        bool withKey = true)
    {
        UpdaterService::Environment environment;
        environment.makeEngine = [=, this](UpdateEngineDelegate& delegate) {
            LinuxUpdateEngine::Configuration configuration;
            configuration.currentVersion = currentVersion;
            if (installed)
                configuration.installPrefix = prefix;
            if (withKey)
                configuration.publicKey = server->publicKey();
            if (trustTestAuthority)
                configuration.certificateAuthorities = server->authorities();
            configuration.relaunch = [this] { ++relaunches; };
            configuration.stallTimeout = 1.0;
            configuration.downloadDeadlineFloor = deadlineFloor;
            configuration.sliceBytes = 64 * 1024;
            auto made = std::make_unique<LinuxUpdateEngine>(delegate, configuration, QtScheduler::shared(), clock, defaults);
            engine = made.get();
            return made;
        };
        environment.feedAddresses.stable = feed;
        environment.shell.allowTerminationForUpdate = [this] { ++terminationsAllowed; };
        return std::make_unique<UpdaterService>(true, defaults, std::move(environment), std::nullopt, initialState, currentVersion);
    }

    static bool settled(const UpdaterService& service)
    {
        const auto& state = service.presentationState();
        return state.is<S::Available>() || state.is<S::Failed>() || state.is<S::UpToDate>();
    }

    // The user checks and, when an update is offered, clicks Install; returns when it ends.
    void checkAndInstall(UpdaterService& service)
    {
        service.checkForUpdates();
        ASSERT_TRUE(pollUntil([&] { return settled(service); }, 20));
        if (!service.presentationState().is<S::Available>())
            return;
        service.performPrimaryAction();
        ASSERT_TRUE(pollUntil([&] { return relaunches > 0 || (settled(service) && !service.presentationState().is<S::Available>()); }, 20));
    }

    void expectVersion10Untouched()
    {
        EXPECT_EQ(readLink(prefix + "/current"), "versions/10");
        EXPECT_EQ(QDir(prefix + "/versions").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList { "10" });
        EXPECT_FALSE(QFileInfo(prefix + "/previous").isSymLink());
        EXPECT_FALSE(QFileInfo::exists(prefix + "/.installed-update"));
        EXPECT_TRUE(QDir(prefix + "/.staging").isEmpty());
        EXPECT_EQ(relaunches, 0);
    }

    static UpdateTestServer* server;
    QTemporaryDir prefixFolder;
    QString prefix;
    QString folder;
    std::unique_ptr<VersionedInstall> installed;
    MemoryDefaults defaults;
    FixedClock clock { 1700000000 };
    LinuxUpdateEngine* engine = nullptr;
    int relaunches = 0;
    int terminationsAllowed = 0;
    double deadlineFloor = 30;
};

UpdateTestServer* UpdateEngineNet::server = nullptr;

TEST_F(UpdateEngineNet, GoodUpdateInstallsSwapsRelaunchesAndCanRollBack)
{
    // A large part that does not compress, so the download and unpacking take several steps.
    const size_t noiseSize = 3 * 1024 * 1024;
    auto service = makeService(publish(withNoise(noiseSize)));

    std::vector<std::string> captions;
    QObject::connect(service.get(), &UpdaterService::presentationStateChanged, [&] {
        const auto footer = service->footerPresentation();
        const std::string caption = footer ? footer->title : "(none)";
        if (captions.empty() || captions.back() != caption)
            captions.push_back(caption);
    });
    checkAndInstall(*service);

    ASSERT_EQ(relaunches, 1) << (service->footerPresentation() ? service->footerPresentation()->help.value_or("") : "");
    EXPECT_EQ(terminationsAllowed, 2); // before the swap and before the relaunch
    EXPECT_EQ(service->availableUpdate(), AvailableUpdate("20", "2.0", "https://example.org/tavirel/2.0"));
    ASSERT_GE(captions.size(), 6u);
    EXPECT_EQ(captions.front(), "Checking…");
    EXPECT_EQ(captions[1], "Update available · Install");
    EXPECT_EQ(captions[2], "Downloading…");
    EXPECT_NE(std::find(captions.begin(), captions.end(), "Downloading 100%"), captions.end());
    EXPECT_NE(std::find(captions.begin(), captions.end(), "Preparing…"), captions.end());
    EXPECT_NE(std::find_if(captions.begin(), captions.end(), [](const std::string& c) { return c.rfind("Preparing ", 0) == 0 && c != "Preparing 100%"; }),
        captions.end());
    EXPECT_EQ(captions.back(), "Installing…");

    EXPECT_EQ(readLink(prefix + "/current"), "versions/20");
    EXPECT_EQ(readLink(prefix + "/previous"), "versions/10");
    QFile program(prefix + "/current/bin/tavirel");
    ASSERT_TRUE(program.open(QIODevice::ReadOnly));
    EXPECT_EQ(program.readAll(), "#!/bin/sh\necho 20\n");
    EXPECT_EQ(QFileInfo(prefix + "/current/share/tavirel/noise").size(), qint64(noiseSize));
    EXPECT_TRUE(QDir(prefix + "/.staging").isEmpty());

    // The new version's first start reports the install, once.
    service.reset();
    auto relaunched = makeService(server->address(folder + "/feed.json"), "20", S(S::Installing {}));
    EXPECT_TRUE(pollUntil([&] { return relaunched->presentationState().is<S::Idle>(); }, 5));
    EXPECT_FALSE(QFileInfo::exists(prefix + "/.installed-update"));

    // One step back is possible, and only one.
    engine->rollBack();
    EXPECT_EQ(readLink(prefix + "/current"), "versions/10");
    EXPECT_FALSE(QFileInfo(prefix + "/previous").isSymLink());
    EXPECT_THROW(engine->rollBack(), UpdateError);
}

struct RefusalCase {
    const char* name;
    Publication publication;
    // A fragment of the failure message; empty: the check finds nothing to install.
    const char* message;
    bool trustTestAuthority = true;
    bool installed = true; // the program runs from the versioned install
    bool withKey = true; // the build has a key
    // Shorter than the stall timeout only where a case needs the overall deadline to strike first.
    double deadlineFloor = 30;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

Publication with(std::function<void(Publication&)> change)
{
    Publication p;
    change(p);
    return p;
}

// A feed that lists no release, padded with white space to `bytes`, served as `sidecar` says.
Publication emptyFeedOf(qsizetype bytes, const char* sidecar = "")
{
    Publication p;
    p.feedText = QByteArray(R"({"releases": []})").leftJustified(bytes, ' ');
    p.feedSidecar = QString::fromLatin1(sidecar);
    return p;
}

class UpdateEngineNetRefusal : public UpdateEngineNet, public ::testing::WithParamInterface<RefusalCase> { };

TEST_P(UpdateEngineNetRefusal, LeavesTheInstalledVersionUntouched)
{
    const auto& c = GetParam();
    deadlineFloor = c.deadlineFloor;
    auto service = makeService(publish(c.publication), "10", std::nullopt, c.trustTestAuthority, c.installed, c.withKey);
    checkAndInstall(*service);

    const auto& state = service->presentationState();
    if (std::string(c.message).empty()) {
        EXPECT_EQ(state, S(S::UpToDate {}));
    } else {
        ASSERT_TRUE(state.is<S::Failed>()) << (state.is<S::Installing>() ? "installed" : "other state");
        EXPECT_NE(state.get<S::Failed>()->message.find(c.message), std::string::npos) << state.get<S::Failed>()->message;
    }
    expectVersion10Untouched();
}

INSTANTIATE_TEST_SUITE_P(Cases, UpdateEngineNetRefusal,
    ::testing::Values(
        RefusalCase { "unsigned", with([](Publication& p) { p.signer = Publication::Signer::nobody; }), "not signed" },
        RefusalCase { "tampered", with([](Publication& p) { p.tamperAfterSigning = true; }), "does not match its signature" },
        RefusalCase { "otherKey", with([](Publication& p) { p.signer = Publication::Signer::otherKey; }), "key this build does not trust" },
        // An older release's genuine archive and signature offered as a newer version.
        RefusalCase { "signedForAnotherVersion", with([](Publication& p) { p.signedComment = "version:15"; }), "for another version" },
        RefusalCase { "olderVersion", with([](Publication& p) { p.feedVersion = "9"; p.signedComment = "version:9"; }), "" },
        RefusalCase { "sameVersion", with([](Publication& p) { p.feedVersion = "10"; p.signedComment = "version:10"; }), "" },
        RefusalCase { "emptyFeed", with([](Publication& p) { p.feedText = QByteArray(R"({"releases": []})"); }), "" },
        RefusalCase { "feedWithNoText", with([](Publication& p) { p.feedText = QByteArray(); }), "The update feed could not be read: it is empty." },
        RefusalCase { "feedNotJson", with([](Publication& p) { p.feedText = QByteArray("<rss/>"); }), "feed could not be read" },
        RefusalCase { "pathWithDotDot",
            with([](Publication& p) { p.entries.push_back({ T::file, "share/../../escaped", "x" }); }), "leaves its folder" },
        RefusalCase { "absolutePath", with([](Publication& p) { p.entries.push_back({ T::file, "/tmp/escaped", "x" }); }), "absolute path" },
        RefusalCase { "linkOutOfFolder",
            with([](Publication& p) { p.entries.push_back({ T::symlink, "share/out", "../../../outside" }); }), "link that leaves" },
        RefusalCase { "noProgram", with([](Publication& p) { p.entries.erase(p.entries.begin(), p.entries.begin() + 2); }), "does not hold the program" },
        // The program must be a file at bin/tavirel itself: a link to its own folder stays inside it but
        // is no folder of the release.
        RefusalCase { "programThroughLinkToItsOwnFolder", with([](Publication& p) {
            p.entries = { { T::symlink, "bin", ".", 0777 }, { T::file, "tavirel", "#!/bin/sh\necho 20\n", 0755 } };
        }), "The update archive was refused: it does not hold the program as an executable file at bin/tavirel, reached through no link." },
        RefusalCase { "truncatedDownload", with([](Publication& p) { p.sidecar = ".truncate"; p.sidecarText = "100"; }), "download" },
        RefusalCase { "longerThanAnnounced", with([](Publication& p) { p.announcedLengthDelta = -10; }), "longer than the update feed announced" },
        RefusalCase { "longerWithoutLengthHeader",
            with([](Publication& p) { p.announcedLengthDelta = -10; p.sidecar = ".nolength"; }), "longer than the update feed announced" },
        RefusalCase { "shorterThanAnnounced", with([](Publication& p) { p.announcedLengthDelta = 10; }), "shorter than the update feed announced" },
        // Redirects are followed as far as ten hops, each to HTTPS, and never back to an address already
        // asked for; a refusal names the feed or the download and what was wrong, at any hop.
        RefusalCase { "archiveRedirectToHttp", with([](Publication& p) { p.archiveRedirects = { 3, "http://127.0.0.1:9/release.tar.xz" }; }),
            "The update server sent the download to an http: address, which is not HTTPS." },
        RefusalCase { "archiveRedirectToFile", with([](Publication& p) { p.archiveRedirects = { 1, "file:///etc/hostname" }; }),
            "The update server sent the download to a file: address, which is not HTTPS." },
        RefusalCase { "feedRedirectToHttp", with([](Publication& p) { p.feedRedirects = { 1, "http://127.0.0.1:9/feed.json" }; }),
            "The update server sent the update feed to an http: address, which is not HTTPS." },
        RefusalCase { "feedRedirectToFile", with([](Publication& p) { p.feedRedirects = { 2, "file:///etc/hostname" }; }),
            "The update server sent the update feed to a file: address, which is not HTTPS." },
        // Relative to itself: every answer sends the client back to the same address.
        RefusalCase { "archiveRedirectLoop", with([](Publication& p) { p.sidecar = ".redirect"; p.sidecarText = "release.tar.xz"; }),
            "The update server redirected the download in a loop." },
        RefusalCase { "feedRedirectLoop", with([](Publication& p) { p.feedRedirects = { 3, "feed.json.hop2" }; }),
            "The update server redirected the update feed in a loop." },
        RefusalCase { "archiveRedirectWithoutAddress", with([](Publication& p) { p.sidecar = ".redirect"; p.sidecarText = ""; }),
            "The update server answered with status 302 but named no address to go to." },
        RefusalCase { "archiveRedirectedElevenTimes", with([](Publication& p) { p.archiveRedirects.hops = 11; }),
            "The update server redirected the download more than 10 times." },
        RefusalCase { "feedRedirectedElevenTimes", with([](Publication& p) { p.feedRedirects.hops = 11; }),
            "The update server redirected the update feed more than 10 times." },
        RefusalCase { "stalledServer", with([](Publication& p) { p.sidecar = ".stall"; p.sidecarText = "1"; }), "stopped answering" },
        // A byte every 50 ms never lets the stall timer (1 s) strike; the whole download's deadline does.
        RefusalCase { "tricklingServer", with([](Publication& p) { p.sidecar = ".trickle"; p.sidecarText = "0.05"; }),
            "The update server sent the download too slowly: it did not finish within 1 second.", true, true, true, 0.3 },
        RefusalCase { "feedLargerThanAllowed", with([](Publication& p) { p.feedText = QByteArray(1024 * 1024 + 1, ' '); }),
            "The update feed is too large: a feed may be at most 1 MiB." },
        // Small on the wire, past the limit once expanded.
        RefusalCase { "compressedFeedLargerThanAllowed", with([](Publication& p) {
            p.feedText = QByteArray(4 * 1024 * 1024, ' ');
            p.feedSidecar = ".gzip";
        }), "The update feed is too large once expanded: a feed may be at most 1 MiB." },
        // A compressed feed is expanded whole; damaged or cut short, it is said to be damaged.
        RefusalCase { "compressedOlderFeed", with([](Publication& p) {
            p.feedVersion = "9";
            p.signedComment = "version:9";
            p.feedSidecar = ".gzip";
        }), "" },
        RefusalCase { "compressedFeedDamaged", with([](Publication& p) {
            p.feedSidecar = ".gzip";
            p.feedSidecarText = "damage";
        }), "The update feed is damaged" },
        RefusalCase { "compressedFeedCut", with([](Publication& p) {
            p.feedSidecar = ".gzip";
            p.feedSidecarText = "cut";
        }), "The update feed is damaged: its compressed form ends too early." },
        RefusalCase { "feedCut", with([](Publication& p) { p.feedText = QByteArray(R"({"releases": [{"version": )"); }),
            "The update feed could not be read: it is damaged (it is not valid JSON)." },
        // The feed is the first thing fetched, and the words name it.
        RefusalCase { "untrustedCertificate", Publication {},
            "The update feed could not be downloaded: the update server's certificate is not trusted.", false },
        // Answers that break HTTP are said as what they are, not as a size or an empty feed.
        RefusalCase { "feedLengthMinusOne", with([](Publication& p) { p.feedSidecar = ".length"; p.feedSidecarText = "-1"; }),
            "The update server sent the update feed in an answer that is not valid HTTP." },
        RefusalCase { "feedChunkClaimingAllBytes", with([](Publication& p) { p.feedSidecar = ".flood"; p.feedSidecarText = "hugechunk"; }),
            "The update server sent the update feed in a chunked form that cannot be read." },
        RefusalCase { "archiveChunkClaimingAllBytes", with([](Publication& p) { p.sidecar = ".flood"; p.sidecarText = "hugechunk"; }),
            "The update server sent the download in a chunked form that cannot be read." },
        RefusalCase { "notInstalledInAPrefix", Publication {}, "cannot update itself", true, false },
        RefusalCase { "buildWithoutKey", Publication {}, "no key to check updates with", true, true, false },
        // The feed's bound is exact: 1 MiB once expanded is read, a byte more is refused, whether the
        // answer declares its length, declares none or comes compressed.
        RefusalCase { "feedOfExactlyTheLimit", emptyFeedOf(1024 * 1024), "" },
        RefusalCase { "feedOfExactlyTheLimitWithoutLength", emptyFeedOf(1024 * 1024, ".nolength"), "" },
        RefusalCase { "feedAByteOverTheLimitWithoutLength", emptyFeedOf(1024 * 1024 + 1, ".nolength"),
            "The update feed is too large: a feed may be at most 1 MiB." },
        RefusalCase { "compressedFeedOfExactlyTheLimit", emptyFeedOf(1024 * 1024, ".gzip"), "" },
        RefusalCase { "compressedFeedAByteOverTheLimit", emptyFeedOf(1024 * 1024 + 1, ".gzip"),
            "The update feed is too large once expanded: a feed may be at most 1 MiB." }));

struct RedirectCase {
    int feedHops;
    int archiveHops;
};

void PrintTo(const RedirectCase& c, std::ostream* os) { *os << c.feedHops << " feed hops, " << c.archiveHops << " archive hops"; }

class UpdateEngineNetRedirects : public UpdateEngineNet, public ::testing::WithParamInterface<RedirectCase> { };

// Release hosting puts an alias or two in front of a file: the feed and the archive arrive through
// every chain of up to ten redirects, with one request for each address on the way.
TEST_P(UpdateEngineNetRedirects, ArriveWithOneRequestPerHopAndInstall)
{
    const auto& c = GetParam();
    Publication publication;
    publication.feedRedirects.hops = c.feedHops;
    publication.archiveRedirects.hops = c.archiveHops;
    auto service = makeService(publish(publication));
    checkAndInstall(*service);

    const auto& state = service->presentationState();
    ASSERT_EQ(relaunches, 1) << (state.is<S::Failed>() ? state.get<S::Failed>()->message : "not installed") << "\nasked for: "
                             << server->requests().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(readLink(prefix + "/current"), "versions/20");

    QStringList expected;
    for (int hop = 1; hop <= c.feedHops; ++hop)
        expected << QStringLiteral("/%1/feed.json.hop%2").arg(folder).arg(hop);
    expected << QStringLiteral("/%1/feed.json").arg(folder);
    for (int hop = 1; hop <= c.archiveHops; ++hop)
        expected << QStringLiteral("/%1/release.tar.xz.hop%2").arg(folder).arg(hop);
    expected << QStringLiteral("/%1/release.tar.xz").arg(folder);
    EXPECT_EQ(server->requests().filter(QStringLiteral("/%1/").arg(folder)), expected);
}

INSTANTIATE_TEST_SUITE_P(Chains, UpdateEngineNetRedirects,
    ::testing::Values(RedirectCase { 1, 0 }, RedirectCase { 2, 0 }, RedirectCase { 5, 0 }, RedirectCase { 10, 0 },
        RedirectCase { 0, 1 }, RedirectCase { 0, 2 }, RedirectCase { 0, 5 }, RedirectCase { 0, 10 }, RedirectCase { 2, 5 }),
    [](const ::testing::TestParamInfo<RedirectCase>& info) {
        return QStringLiteral("feed%1archive%2").arg(info.param.feedHops).arg(info.param.archiveHops).toStdString();
    });

// What a hostile server puts on the wire, and how much of it each answer may pull from the server.
struct WireCase {
    const char* name;
    Publication publication;
    // Sidecars put beside the published files (names in the test's folder), that make answers large.
    std::vector<std::pair<QString, QByteArray>> sidecars;
    // The answers whose bytes the server counts.
    std::vector<QString> counted;
    // A fragment of the failure message; empty: the update installs.
    const char* message;
    // What a counted answer may bring beyond what sits in socket buffers: its limit, when its body is read.
    uint64_t read = 0;
};

void PrintTo(const WireCase& c, std::ostream* os) { *os << c.name; }

// Far more than any limit: a client that reads it, even only to drop it, is seen at once.
const QByteArray hugeBody = QByteArray::number(qint64(2) * 1024 * 1024 * 1024);
const QByteArray tooLargeBody = QByteArray::number(50 * 1024 * 1024);

// What may sit in buffers when the client drops the connection: the server's small send buffer and the
// client's kernel receive buffer (which grows while the client reads fast, as it does up to a limit).
// The bound leaves room for a receive buffer grown further on another machine, and stays far below the
// smallest body (50 MiB) and any flood of headers, which a client that reads on, even only to drop it,
// is sent whole or until its deadline.
constexpr uint64_t socketSlack = 4 * 1024 * 1024;

class UpdateEngineNetWire : public UpdateEngineNet, public ::testing::WithParamInterface<WireCase> { };

// Limits hold for every byte: a redirect's body is never read, an answer that declares more than its
// limit is refused at its headers, and one that declares nothing is cut at the limit. Counted where
// the bytes leave the server, so nothing the network layer reads ahead and drops goes unseen.
TEST_P(UpdateEngineNetWire, PullsNoMoreThanTheLimitFromTheServer)
{
    const auto& c = GetParam();
    auto service = makeService(publish(c.publication));
    for (const auto& [name, text] : c.sidecars)
        server->put(folder + "/" + name, text);
    checkAndInstall(*service);

    const auto& state = service->presentationState();
    if (std::string(c.message).empty()) {
        EXPECT_EQ(relaunches, 1) << (state.is<S::Failed>() ? state.get<S::Failed>()->message : "not installed");
    } else {
        ASSERT_TRUE(state.is<S::Failed>());
        EXPECT_NE(state.get<S::Failed>()->message.find(c.message), std::string::npos) << state.get<S::Failed>()->message;
        expectVersion10Untouched();
    }
    for (const QString& name : c.counted) {
        const QString path = QStringLiteral("/%1/%2").arg(folder, name);
        ASSERT_TRUE(pollUntil([&] { return server->bytesSent(path).has_value(); }, 60)) << name.toStdString();
        const uint64_t sent = *server->bytesSent(path);
        EXPECT_LE(sent, c.read + socketSlack) << name.toStdString();
        RecordProperty(name.toStdString(), std::to_string(sent));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, UpdateEngineNetWire,
    ::testing::Values(
        WireCase { "feedRedirectsWithLargeBodies", with([](Publication& p) { p.feedRedirects.hops = 2; }),
            { { "feed.json.hop1.pad", hugeBody }, { "feed.json.hop2.pad", hugeBody } }, { "feed.json.hop1", "feed.json.hop2" }, "" },
        WireCase { "feedRedirectWithUndeclaredLargeBody", with([](Publication& p) { p.feedRedirects.hops = 1; }),
            { { "feed.json.hop1.pad", hugeBody }, { "feed.json.hop1.nolength", {} } }, { "feed.json.hop1" }, "" },
        WireCase { "archiveRedirectsWithLargeBodies", with([](Publication& p) { p.archiveRedirects.hops = 2; }),
            { { "release.tar.xz.hop1.pad", hugeBody }, { "release.tar.xz.hop2.pad", hugeBody } },
            { "release.tar.xz.hop1", "release.tar.xz.hop2" }, "" },
        // A redirect of a kind that is not followed ("multiple choices") is no feed either.
        WireCase { "feedRedirectNotFollowedWithLargeBody", Publication {},
            { { "feed.json.status", "300" }, { "feed.json.pad", tooLargeBody } }, { "feed.json" },
            "The update server answered with status 300." },
        WireCase { "feedDeclaringTooMuch", Publication {}, { { "feed.json.pad", tooLargeBody } }, { "feed.json" },
            "The update feed is too large: a feed may be at most 1 MiB." },
        WireCase { "feedUndeclaredTooLarge", Publication {}, { { "feed.json.pad", tooLargeBody }, { "feed.json.nolength", {} } },
            { "feed.json" }, "The update feed is too large: a feed may be at most 1 MiB.", 1024 * 1024 },
        WireCase { "archiveDeclaringMoreThanAnnounced", Publication {}, { { "release.tar.xz.pad", tooLargeBody } },
            { "release.tar.xz" }, "The download is longer than the update feed announced." },
        // The archive is a few KiB: its announced length is the limit.
        WireCase { "archiveUndeclaredLongerThanAnnounced", Publication {},
            { { "release.tar.xz.pad", tooLargeBody }, { "release.tar.xz.nolength", {} } }, { "release.tar.xz" },
            "The download is longer than the update feed announced.", 64 * 1024 },
        // Headers that never end are cut within a few hundred KiB, whatever shape they take.
        WireCase { "feedHeaderLinesForever", Publication {}, { { "feed.json.flood", "lines" } }, { "feed.json" },
            "The update server sent the update feed with headers that do not end within 256 KiB." },
        WireCase { "feedOneEndlessHeaderLine", Publication {}, { { "feed.json.flood", "line" } }, { "feed.json" },
            "The update server sent the update feed with headers that do not end within 256 KiB." },
        WireCase { "feedEndlessStatusLine", Publication {}, { { "feed.json.flood", "status" } }, { "feed.json" },
            "The update server sent the update feed with headers that do not end within 256 KiB." },
        WireCase { "feedContinueForever", Publication {}, { { "feed.json.flood", "continue" } }, { "feed.json" },
            "The update server sent the update feed with headers that do not end within 256 KiB." },
        WireCase { "archiveHeaderLinesForever", Publication {}, { { "release.tar.xz.flood", "lines" } }, { "release.tar.xz" },
            "The update server sent the download with headers that do not end within 256 KiB." },
        WireCase { "feedEndlessChunkSize", Publication {}, { { "feed.json.flood", "chunk" } }, { "feed.json" },
            "The update server sent the update feed in a chunked form that cannot be read." },
        // Asked for as it is, an archive sent compressed is refused at its headers: expanding it would
        // hide its length, and a small body could expand without end.
        WireCase { "archiveServedCompressed", Publication {}, { { "release.tar.xz.gzip", {} } }, { "release.tar.xz" },
            "The update server sent the download in an encoding that was not asked for (gzip)." }),
    [](const ::testing::TestParamInfo<WireCase>& info) { return std::string(info.param.name); });

// When the main thread is busy elsewhere (a long turn of other work) as the headers of a feed that
// declares too much arrive, nothing reads on through the body it will refuse: the server waits.
TEST_F(UpdateEngineNet, ReadsNoFurtherWhileTheMainThreadIsBusy)
{
    const QString name = folder + "/feed.json";
    server->put(name, QByteArray(R"({"releases": []})"));
    server->put(name + ".pad", tooLargeBody);

    CurlMultiDriver transfers(QtScheduler::shared());
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    std::optional<std::optional<UpdateError>> outcome;
    UpdateDownload download(transfers, QtScheduler::shared(), QUrl(QString::fromStdString(server->address(name))), server->authorities(), sink,
        { uint64_t(UpdateFeed::maximumSize), std::nullopt }, { nullptr, [&](std::optional<UpdateError> error) { outcome = error; } });
    const QString path = "/" + name;
    ASSERT_TRUE(pollUntil([&] { return server->requests().contains(path); }, 10));

    // Busy: no event of this thread is handled while the server goes on sending, for 2 s at most.
    QElapsedTimer busy;
    busy.start();
    while (!server->bytesSent(path) && busy.elapsed() < 2000)
        QThread::usleep(1000);

    ASSERT_TRUE(pollUntil([&] { return outcome.has_value() && server->bytesSent(path).has_value(); }, 60));
    ASSERT_TRUE(*outcome);
    EXPECT_EQ((*outcome)->localizedDescription(), "The update feed is too large: a feed may be at most 1 MiB.");
    EXPECT_LE(*server->bytesSent(path), socketSlack);
    RecordProperty("sent", std::to_string(*server->bytesSent(path)));
}

struct HeaderRefusalCase {
    const char* name;
    std::vector<std::pair<QString, QByteArray>> sidecars;
    bool archive; // fetched with the exact length the feed announced, else as the feed
    const char* refusal;
};

// An answer refused at its headers takes nothing of its body: the server holds the body back until
// the client hangs up (or 5 s pass), and the client must hang up first.
TEST_F(UpdateEngineNet, AnswerRefusedAtItsHeadersTakesNothingOfItsBody)
{
    const HeaderRefusalCase rows[] = {
        { "declaresTooMuch", { { ".length", "50000000" } }, false, "The update feed is too large: a feed may be at most 1 MiB." },
        { "declaresMoreThanAnnounced", { { ".length", "4097" } }, true, "The download is longer than the update feed announced." },
        { "declaresLessThanAnnounced", { { ".length", "4095" } }, true, "The download is shorter than the update feed announced." },
        { "notFound", { { ".status", "404" } }, false, "The update server answered with status 404." },
        { "lengthNotANumber", { { ".length", "-1" } }, false, "The update server sent the update feed in an answer that is not valid HTTP." },
        { "archiveCompressed", { { ".gzip", {} } }, true, "The update server sent the download in an encoding that was not asked for (gzip)." },
    };
    for (const auto& row : rows) {
        const QString name = folder + "/" + row.name;
        server->put(name, QByteArray(4096, 'x'));
        server->put(name + ".hold", {});
        for (const auto& [suffix, text] : row.sidecars)
            server->put(name + suffix, text);

        CurlMultiDriver transfers(QtScheduler::shared());
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        uint64_t received = 0;
        std::optional<std::optional<UpdateError>> outcome;
        const UpdateDownload::Limits limits { row.archive ? 4096 : uint64_t(UpdateFeed::maximumSize),
            row.archive ? std::optional<uint64_t>(4096) : std::nullopt };
        UpdateDownload download(transfers, QtScheduler::shared(), QUrl(QString::fromStdString(server->address(name))), server->authorities(),
            sink, limits, { [&](uint64_t bytes) { received += bytes; }, [&](std::optional<UpdateError> error) { outcome = error; } });
        const QString path = "/" + name;
        ASSERT_TRUE(pollUntil([&] { return outcome.has_value() && server->bytesSent(path).has_value(); }, 20)) << row.name;
        ASSERT_TRUE(*outcome) << row.name;
        EXPECT_EQ((*outcome)->localizedDescription(), row.refusal) << row.name;
        EXPECT_EQ(received, 0u) << row.name;
        EXPECT_TRUE(sink.data().isEmpty()) << row.name;
        EXPECT_EQ(*server->bytesSent(path), 0u) << row.name;
    }
}

// A proxy named in `https_proxy` carries the whole update, feed and archive, tunnelled to the server.
TEST_F(UpdateEngineNet, ComesThroughTheProxyInHttpsProxy)
{
    const std::string feed = publish(Publication {});
    const ScopedEnvironment proxy("https_proxy", server->proxyAddress());
    // Loopback addresses may be listed in the environment as reached without a proxy.
    const ScopedEnvironment noProxy("no_proxy", std::nullopt);
    const ScopedEnvironment noProxyUpper("NO_PROXY", std::nullopt);
    auto service = makeService(feed);
    checkAndInstall(*service);

    const auto& state = service->presentationState();
    ASSERT_EQ(relaunches, 1) << (state.is<S::Failed>() ? state.get<S::Failed>()->message : "not installed");
    EXPECT_EQ(readLink(prefix + "/current"), "versions/20");
    const QString target = QStringLiteral("127.0.0.1:%1").arg(QUrl(QString::fromStdString(feed)).port());
    const QStringList proxied = server->proxied();
    EXPECT_FALSE(proxied.isEmpty());
    EXPECT_EQ(std::count(proxied.begin(), proxied.end(), target), proxied.size()) << proxied.join(' ').toStdString();
}

// An HTTPS address whose port answers in plain HTTP is said in the program's words, not the TLS library's.
TEST_F(UpdateEngineNet, HttpsToAPlainPortSaysNoSecureConnection)
{
    publish(Publication {});
    auto service = makeService(server->addressOnPlainPort(folder + "/feed.json"));
    checkAndInstall(*service);

    const auto& state = service->presentationState();
    ASSERT_TRUE(state.is<S::Failed>());
    EXPECT_EQ(state.get<S::Failed>()->message, "The update feed could not be downloaded: no HTTPS connection could be made with the update server.");
    expectVersion10Untouched();
}

TEST_F(UpdateEngineNet, DiskThatFillsDuringTheDownloadLeavesNothingBehind)
{
    auto service = makeService(publish(withNoise(2 * 1024 * 1024)));

    // Files of this process may grow to 512 KiB only: the download's writes fail as on a full disk.
    struct rlimit saved {};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 512 * 1024;
    ::setrlimit(RLIMIT_FSIZE, &small);
    checkAndInstall(*service);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    const auto& state = service->presentationState();
    ASSERT_TRUE(state.is<S::Failed>());
    EXPECT_NE(state.get<S::Failed>()->message.find("could not be saved"), std::string::npos) << state.get<S::Failed>()->message;
    expectVersion10Untouched();
}

TEST_F(UpdateEngineNet, FailedSwapKeepsTheCurrentVersion)
{
    auto service = makeService(publish(Publication {}));
    // Something in the way of the new link: the swap cannot happen.
    QDir().mkpath(prefix + "/current.new/blocker");
    checkAndInstall(*service);

    ASSERT_TRUE(service->presentationState().is<S::Failed>());
    QDir(prefix + "/current.new").removeRecursively();
    expectVersion10Untouched();
}

// The overall deadline on virtual time, against a server that trickles a byte every 20 ms: the
// stall timer never strikes, and the transfer ends at the larger of the floor and the size at the
// minimum rate, not a moment earlier.
class UpdateDownloadDeadlineNet : public UpdateEngineNet { };

TEST_F(UpdateDownloadDeadlineNet, GrowsWithTheAnnouncedSizeFromAFloor)
{
    const struct {
        int bytes;
        bool announced; // an archive, of the length the feed announced; else the feed, with a limit only
        double floor;
        double deadline; // at 100 bytes a second
        const char* refusal;
    } rows[] = {
        { 200, true, 30, 30, "The update server sent the download too slowly: it did not finish within 30 seconds." },
        { 5000, true, 30, 50, "The update server sent the download too slowly: it did not finish within 50 seconds." },
        { 20000, true, 30, 200, "The update server sent the download too slowly: it did not finish within 4 minutes." },
        { 5000, false, 30, 50, "The update server sent the update feed too slowly: it did not finish within 50 seconds." },
        { 50, true, 1, 1, "The update server sent the download too slowly: it did not finish within 1 second." },
        { 150, true, 1, 1.5, "The update server sent the download too slowly: it did not finish within 2 seconds." },
    };
    for (const auto& row : rows) {
        const QString name = folder + QStringLiteral("/slow-%1-%2.bin").arg(row.bytes).arg(row.announced);
        server->put(name, QByteArray(row.bytes, 'x'));
        server->put(name + ".trickle", "0.02");
        UpdateDownload::Limits limits { uint64_t(row.bytes), row.announced ? std::optional(uint64_t(row.bytes)) : std::nullopt, 1e6, row.floor, 100 };
        ASSERT_EQ(UpdateDownload::deadline(limits), row.deadline);

        // libcurl runs in real time; the download's own timers on the virtual clock.
        VirtualScheduler scheduler;
        CurlMultiDriver transfers(QtScheduler::shared());
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        uint64_t received = 0;
        std::optional<std::optional<UpdateError>> outcome;
        UpdateDownload download(transfers, scheduler, QUrl(QString::fromStdString(server->address(name))), server->authorities(), sink,
            limits, { [&](uint64_t bytes) { received += bytes; }, [&](std::optional<UpdateError> error) { outcome = error; } });
        ASSERT_TRUE(pollUntil([&] { return received >= 2 || outcome; }, 10));
        ASSERT_FALSE(outcome) << (*outcome ? (*outcome)->localizedDescription() : "finished");

        scheduler.advance(row.deadline - 0.05);
        EXPECT_FALSE(outcome) << row.bytes;
        scheduler.advance(0.1);
        ASSERT_TRUE(outcome && *outcome) << row.bytes;
        EXPECT_EQ((*outcome)->localizedDescription(), row.refusal);
        EXPECT_LT(received, uint64_t(row.bytes));
    }

    // A feed has no announced length: its size limit stands in.
    EXPECT_EQ(UpdateDownload::deadline({ 1024 * 1024, std::nullopt, 60, 30, 1024 }), 1024);
}

// Headers begun and left hanging are given up at their own bound, long before the whole deadline, even
// while the connection stays open.
TEST_F(UpdateDownloadDeadlineNet, HeadersThatDoNotEndAreGivenUp)
{
    const QString name = folder + "/feed.json";
    server->put(name, QByteArray(R"({"releases": []})"));
    server->put(name + ".flood", "pause");

    VirtualScheduler scheduler;
    CurlMultiDriver transfers(QtScheduler::shared());
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    std::optional<std::optional<UpdateError>> outcome;
    const UpdateDownload::Limits limits { uint64_t(UpdateFeed::maximumSize), std::nullopt, 1e6 };
    UpdateDownload download(transfers, scheduler, QUrl(QString::fromStdString(server->address(name))), server->authorities(), sink, limits,
        { nullptr, [&](std::optional<UpdateError> error) { outcome = error; } });
    ASSERT_TRUE(pollUntil([&] { return server->requests().contains("/" + name) || outcome; }, 10));
    ASSERT_FALSE(outcome);

    scheduler.advance(limits.headerTimeout - 0.05);
    EXPECT_FALSE(outcome);
    scheduler.advance(0.1);
    ASSERT_TRUE(outcome && *outcome);
    EXPECT_EQ((*outcome)->localizedDescription(), "The update server sent the update feed with headers that did not end within 10 seconds.");
}

} // namespace
