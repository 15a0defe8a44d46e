#include "Platform/Update/UpdateDownload.h"

#include "Platform/Time/QtScheduler.h"
#include "Platform/Update/CurlMultiDriver.h"
#include "support/PollUntil.h"
#include "support/UpdateTestServer.h"

#include <QBuffer>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <netdb.h>
#include <sodium.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

using namespace tavirel;
using namespace tavirel::test;

namespace {

// Host names under this suffix never resolve: their lookup blocks, as glibc's does while a name server
// does not answer (5 s for each try of each server), until the test lets it go, or 10 s pass.
constexpr std::string_view silentNameSuffix = ".lookup-hangs.test";

struct SilentLookups {
    std::mutex mutex;
    std::condition_variable changed;
    int waiting = 0;
    bool released = false;

    // Lookups of silent names block from now on.
    void hold()
    {
        std::lock_guard lock(mutex);
        released = false;
    }
    void release()
    {
        std::unique_lock lock(mutex);
        released = true;
        changed.notify_all();
        changed.wait_for(lock, std::chrono::seconds(10), [this] { return waiting == 0; });
    }
};

SilentLookups& silentLookups()
{
    static SilentLookups lookups;
    return lookups;
}

std::atomic<int> globalInits { 0 };
std::atomic<int> globalCleanups { 0 };

template <typename Function>
Function nextDefinition(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

// This program's own definitions come before the C library's and libcurl's, for libcurl too: the lookup
// thread libcurl starts meets the silent names here, and the library's set-up and tear-down are counted.
extern "C" int getaddrinfo(const char* name, const char* service, const addrinfo* hints, addrinfo** found)
{
    if (name && std::string_view(name).ends_with(silentNameSuffix)) {
        SilentLookups& lookups = silentLookups();
        std::unique_lock lock(lookups.mutex);
        ++lookups.waiting;
        lookups.changed.wait_for(lock, std::chrono::seconds(10), [&] { return lookups.released; });
        --lookups.waiting;
        lookups.changed.notify_all();
        return EAI_AGAIN;
    }
    static const auto real = nextDefinition<int (*)(const char*, const char*, const addrinfo*, addrinfo**)>("getaddrinfo");
    return real(name, service, hints, found);
}

extern "C" CURLcode curl_global_init(long flags)
{
    ++globalInits;
    static const auto real = nextDefinition<CURLcode (*)(long)>("curl_global_init");
    return real(flags);
}

extern "C" void curl_global_cleanup()
{
    ++globalCleanups;
    static const auto real = nextDefinition<void (*)()>("curl_global_cleanup");
    real();
}

namespace {

// Quitting, or a check given up at its deadline, drops a transfer whatever it is doing. Dropped while
// its host name is being looked up, it must not wait on the main thread for the lookup to end.
TEST(UpdateDownloadLookup, IsDroppedWithoutWaitingForTheLookup)
{
    silentLookups().hold();
    CurlMultiDriver transfers(QtScheduler::shared());
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    std::optional<std::optional<UpdateError>> outcome;
    auto download = std::make_unique<UpdateDownload>(transfers, QtScheduler::shared(), QUrl("https://updates.lookup-hangs.test/feed.json"),
        std::nullopt, sink, UpdateDownload::Limits { 1024 * 1024, std::nullopt },
        UpdateDownload::Callbacks { nullptr, [&](std::optional<UpdateError> error) { outcome = error; } });
    ASSERT_TRUE(pollUntil([] {
        std::lock_guard lock(silentLookups().mutex);
        return silentLookups().waiting > 0;
    }, 10));

    QElapsedTimer dropping;
    dropping.start();
    download.reset();
    const qint64 took = dropping.elapsed();
    silentLookups().release();

    EXPECT_LT(took, 1000) << "dropping the transfer waited " << took << " ms for its lookup";
    EXPECT_FALSE(outcome);
}

// libcurl is set up once for the whole program, never torn down while it runs: not once per driver.
TEST(CurlLibrary, IsSetUpOncePerProgram)
{
    for (int i = 0; i < 3; ++i)
        CurlMultiDriver transfers(QtScheduler::shared());
    CurlMultiDriver first(QtScheduler::shared());
    CurlMultiDriver second(QtScheduler::shared());
    EXPECT_EQ(globalInits, 1);
    EXPECT_EQ(globalCleanups, 0);
}

// Whoever hears of received bytes may end the download there (the user cancels, the program quits): the
// download, or its driver too, is destroyed from the progress callback. Nothing of either is used after
// (the sanitizer build sees that), no later report comes, and the next download runs as ever.
TEST(UpdateDownloadCancel, FromTheProgressCallbackIsSafe)
{
    UpdateTestServer server;
    ASSERT_TRUE(server.isRunning()) << server.problem().toStdString();
    // Bytes no compression shrinks, arriving in many pieces however they are sent.
    QByteArray body(512 * 1024, '\0');
    randombytes_buf(body.data(), size_t(body.size()));

    const struct {
        const char* name;
        const char* sidecar; // how the body is served
        bool driverToo;
    } rows[] = {
        { "plain", nullptr, false },
        { "compressed", ".gzip", false },
        { "plainWithItsDriver", nullptr, true },
        { "compressedWithItsDriver", ".gzip", true },
    };
    for (const auto& row : rows) {
        const QString name = QStringLiteral("cancel/%1.json").arg(row.name);
        server.put(name, body);
        if (row.sidecar)
            server.put(name + row.sidecar, {});
        const QUrl address(QString::fromStdString(server.address(name)));
        const UpdateDownload::Limits limits { 1024 * 1024, std::nullopt };

        auto transfers = std::make_unique<CurlMultiDriver>(QtScheduler::shared());
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        int progressReports = 0;
        bool finished = false;
        std::unique_ptr<UpdateDownload> download;
        download = std::make_unique<UpdateDownload>(*transfers, QtScheduler::shared(), address, server.authorities(), sink, limits,
            UpdateDownload::Callbacks {
                [&](uint64_t) {
                    ++progressReports;
                    download.reset();
                    if (row.driverToo)
                        transfers.reset();
                },
                [&](std::optional<UpdateError>) { finished = true; } });
        ASSERT_TRUE(pollUntil([&] { return progressReports > 0 || finished; }, 20)) << row.name;
        EXPECT_FALSE(download) << row.name;

        // The next download, on the same driver where it is left, runs to its end and hears of every byte.
        if (!transfers)
            transfers = std::make_unique<CurlMultiDriver>(QtScheduler::shared());
        QBuffer nextSink;
        nextSink.open(QIODevice::WriteOnly);
        uint64_t received = 0;
        uint64_t receivedAtTheEnd = 0;
        std::optional<std::optional<UpdateError>> outcome;
        UpdateDownload next(*transfers, QtScheduler::shared(), address, server.authorities(), nextSink, limits,
            UpdateDownload::Callbacks { [&](uint64_t bytes) { received += bytes; },
                [&](std::optional<UpdateError> error) {
                    receivedAtTheEnd = received;
                    outcome = error;
                } });
        ASSERT_TRUE(pollUntil([&] { return outcome.has_value(); }, 20)) << row.name;
        EXPECT_FALSE(*outcome) << row.name << ": " << (*outcome)->localizedDescription();
        EXPECT_EQ(nextSink.data(), body) << row.name;
        EXPECT_EQ(receivedAtTheEnd, uint64_t(body.size())) << row.name;
        EXPECT_EQ(progressReports, 1) << row.name;
        EXPECT_FALSE(finished) << row.name;
    }
}

// Progress is told before the end and never after it, whichever way the body comes and however the
// download ends: with its length, compressed, ended by the server's hang-up, behind a redirect, cut
// short, or refused at its limit. By the end every byte written to the sink has been told, so a bar
// that follows the progress shows the whole download before it is said to be done.
TEST(UpdateDownloadProgress, IsToldWholeAndNeverAfterTheEnd)
{
    UpdateTestServer server;
    ASSERT_TRUE(server.isRunning()) << server.problem().toStdString();
    QByteArray body(384 * 1024, '\0');
    randombytes_buf(body.data(), size_t(body.size()));
    const uint64_t size = uint64_t(body.size());
    const uint64_t unlimited = 1024 * 1024;

    const struct {
        const char* name;
        std::vector<std::pair<const char*, QByteArray>> sidecars;
        UpdateDownload::Limits limits;
        bool fails;
    } rows[] = {
        { "withItsLength", { }, { unlimited, size }, false },
        { "compressed", { { ".gzip", "" } }, { unlimited, std::nullopt }, false },
        { "endedByHangingUp", { { ".nolength", "" } }, { unlimited, std::nullopt }, false },
        { "redirected", { }, { unlimited, size }, false },
        { "cutShort", { { ".truncate", "200000" } }, { unlimited, size }, true },
        { "compressedAndCut", { { ".gzip", "cut" } }, { unlimited, std::nullopt }, true },
        { "pastItsLimit", { { ".nolength", "" } }, { 256 * 1024, std::nullopt }, true },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QString name = QStringLiteral("progress/%1.bin").arg(row.name);
        server.put(name, body);
        for (const auto& [suffix, text] : row.sidecars)
            server.put(name + suffix, text);
        if (std::string_view(row.name) == "redirected")
            name = server.redirectChain(name, 1);

        CurlMultiDriver transfers(QtScheduler::shared());
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        uint64_t told = 0;
        int toldAfterTheEnd = 0;
        std::optional<uint64_t> writtenAtTheEnd;
        uint64_t toldAtTheEnd = 0;
        std::optional<std::optional<UpdateError>> outcome;
        UpdateDownload download(transfers, QtScheduler::shared(), QUrl(QString::fromStdString(server.address(name))),
            server.authorities(), sink, row.limits,
            UpdateDownload::Callbacks { [&](uint64_t bytes) {
                                           told += bytes;
                                           toldAfterTheEnd += outcome ? 1 : 0;
                                       },
                [&](std::optional<UpdateError> error) {
                    EXPECT_FALSE(outcome) << "told of its end twice";
                    writtenAtTheEnd = uint64_t(sink.size());
                    toldAtTheEnd = told;
                    outcome = error;
                } });
        // Heard once the turn that told the end is over: whatever that turn tells after it is counted.
        ASSERT_TRUE(pollUntil([&] { return outcome.has_value(); }, 20));
        EXPECT_EQ(toldAfterTheEnd, 0);
        EXPECT_EQ(told, toldAtTheEnd);
        EXPECT_EQ(toldAtTheEnd, *writtenAtTheEnd);
        EXPECT_GT(toldAtTheEnd, 0u);
        EXPECT_EQ(outcome->has_value(), row.fails) << (*outcome ? (*outcome)->localizedDescription() : std::string("succeeded"));
        if (!row.fails) {
            EXPECT_EQ(sink.data(), body);
        }
    }
}

} // namespace
