#pragma once

#include "Platform/Time/Scheduler.h"
#include "Platform/Update/BodyInflater.h"
#include "Platform/Update/CurlMultiDriver.h"
#include "Platform/Update/UpdateError.h"

#include <QSet>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QIODevice;

namespace tavirel {

// One HTTPS GET whose body goes into a device, for the update feed and archives, over libcurl. Only
// HTTPS is fetched, redirects included: they are followed here, one request per hop, at most
// `maximumRedirects` of them and never back to an address already asked for. The body may not pass a
// limit, and when an exact length is announced it must be met to the byte. Each is decided as soon as
// it can be, so that no unwanted byte is pulled from the server: a redirect is taken at its headers
// and its body never read, an answer that declares too much is refused at its headers, and one that
// declares nothing is cut at the limit. The headers themselves are bounded in size and in time. A
// server that sends nothing for the stall timeout is given up, and so is a transfer still running at
// its deadline: a server trickling a byte at a time would otherwise hold it (and every later check)
// for hours. Destroying the object stops the transfer without a report.
class UpdateDownload final {
public:
    struct Limits {
        uint64_t maximumBytes = 0;
        // The length the feed announced; a body of any other length is refused.
        std::optional<uint64_t> exactBytes;
        double stallTimeout = 60;
        // The whole transfer must end within the larger of `deadlineFloor` seconds and the expected
        // size (the exact length, else the limit) at `minimumBytesPerSecond`.
        double deadlineFloor = 30;
        double minimumBytesPerSecond = 32 * 1024;
        // The headers of each answer must end within this many seconds of asking.
        double headerTimeout = 10;
    };
    struct Callbacks {
        // Bytes written to the sink since the last report, told outside libcurl's own calls (and
        // before the end), so the download may be destroyed from here.
        std::function<void(uint64_t bytes)> received;
        // Once, at the end: nothing on success, else why it failed. The download may be destroyed
        // from here.
        std::function<void(std::optional<UpdateError> error)> finished;
    };

    // `authorities`, a PEM file, replaces the system's trusted authorities when given (tests trust
    // their own only).
    UpdateDownload(CurlMultiDriver& transfers, Scheduler& scheduler, const QUrl& address,
        const std::optional<QString>& authorities, QIODevice& sink, Limits limits, Callbacks callbacks);
    ~UpdateDownload();
    UpdateDownload(const UpdateDownload&) = delete;
    UpdateDownload& operator=(const UpdateDownload&) = delete;

    // Seconds the whole transfer may take under `limits`.
    static double deadline(const Limits& limits);

    static constexpr int maximumRedirects = 10;
    // The headers of one answer, interim answers (100 Continue) included.
    static constexpr uint64_t maximumHeaderBytes = 256 * 1024;

private:
    struct Transfer;

    // Asks for `address`; the transfer of the hop before, if any, is gone by then.
    void request(const QUrl& address);
    // libcurl's calls, on the main thread: one header line (or the empty line that ends an answer's
    // headers), a piece of the body. Each answers whether the transfer goes on.
    bool headerLine(QByteArrayView line);
    bool bodyPiece(QByteArrayView piece);
    // The headers of the final answer ended: whether its body is wanted.
    bool headersEnded();
    // A 3xx answer: the address to go to when it may be followed, else the refusal.
    void redirect(long status, QByteArrayView location);
    // Counts a piece of the body (as it came, or `expanded` from a compressed one) and writes it to the
    // sink; false when that ended the download.
    bool take(QByteArrayView piece, bool expanded);
    // Tells the owner of the bytes taken since the last report.
    void reportReceived();
    // Remembers why the transfer is stopped, reported when libcurl has let go of it.
    void refuse(UpdateError error);
    void transferEnded(CURLcode result);
    void finish(std::optional<UpdateError> error);
    void stopTransfer();
    // Drops the transfer of this hop without a report; the timers go on.
    void dropTransfer();

    CurlMultiDriver& transfers_;
    std::optional<QByteArray> authorities_;
    Scheduler& scheduler_;
    QIODevice& sink_;
    Limits limits_;
    Callbacks callbacks_;
    std::unique_ptr<Transfer> transfer_;
    ScheduledToken watchdog_;
    ScheduledToken deadline_;
    double lastActivity_ = 0;
    uint64_t receivedBytes_ = 0;
    // Taken but not yet told to the owner, and whether the telling is queued.
    uint64_t unreportedBytes_ = 0;
    bool receivedQueued_ = false;
    // A compressed feed, expanded as it arrives.
    std::unique_ptr<BodyInflater> inflater_;
    // The address of this hop, against which a relative redirect is resolved.
    QUrl address_;
    int redirects_ = 0;
    // Every address asked for so far: a redirect back to one of them is a loop.
    QSet<QUrl> visited_;
    bool done_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace tavirel
