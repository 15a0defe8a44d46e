#include "Platform/Update/UpdateDownload.h"

#include "Platform/Files/SystemReason.h"

#include <QFile>
#include <QIODevice>
#include <QLocale>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <utility>

namespace tavirel {

namespace {

UpdateError networkError(const QString& message)
{
    return UpdateError(UpdateError::Code::network, message.toStdString());
}

// The body passed what the caller allows: an archive longer than the feed announced, or a feed larger
// than any feed may be. `expanded`: the server sent it compressed, and it grew past the limit as it
// was expanded.
UpdateError tooLarge(const UpdateDownload::Limits& limits, bool expanded = false)
{
    if (limits.exactBytes)
        return networkError(QStringLiteral("The download is longer than the update feed announced."));
    return networkError(QStringLiteral("The update feed is too large%1: a feed may be at most %2.")
                            .arg(expanded ? QStringLiteral(" once expanded") : QString(),
                                QLocale::c().formattedDataSize(qint64(limits.maximumBytes), 0)));
}

// A compressed feed that does not expand whole: corrupt, or cut short.
UpdateError damagedFeed(bool cut)
{
    return UpdateError(UpdateError::Code::feed,
        (cut ? QStringLiteral("The update feed is damaged: its compressed form ends too early.")
             : QStringLiteral("The update feed is damaged: its compressed form cannot be expanded."))
            .toStdString());
}

bool isHttps(const QUrl& url)
{
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

// What is being fetched, as a refusal names it: only the feed comes without an announced length.
QString subject(const UpdateDownload::Limits& limits)
{
    return limits.exactBytes ? QStringLiteral("the download") : QStringLiteral("the update feed");
}

// A redirect to anything but an HTTPS address, said alike for every kind (http:, file:, …).
UpdateError redirectNotHttps(const UpdateDownload::Limits& limits, const QUrl& target)
{
    const QString scheme = target.isValid() ? target.scheme().toLower() : QString();
    QString where;
    if (scheme.isEmpty())
        where = QStringLiteral("an address it cannot read");
    else if (scheme == QLatin1String("https"))
        where = QStringLiteral("an HTTPS address that names no server");
    else
        where = QStringLiteral("%1 %2: address, which is not HTTPS")
                    .arg(QStringLiteral("aeiouh").contains(scheme.front()) ? QStringLiteral("an") : QStringLiteral("a"), scheme);
    return networkError(QStringLiteral("The update server sent %1 to %2.").arg(subject(limits), where));
}

bool isFollowedRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Headers past their bound, in whichever shape (lines without end, one endless line, interim answers).
UpdateError headersWithoutEnd(const UpdateDownload::Limits& limits)
{
    return networkError(QStringLiteral("The update server sent %1 with headers that do not end within %2.")
                            .arg(subject(limits), QLocale::c().formattedDataSize(qint64(UpdateDownload::maximumHeaderBytes), 0)));
}

// A span of time as a refusal says it: "1 second", "50 seconds", "4 minutes".
QString spanText(double seconds)
{
    if (seconds <= 1)
        return QStringLiteral("1 second");
    if (seconds < 120)
        return QStringLiteral("%1 seconds").arg(std::ceil(seconds));
    return QStringLiteral("%1 minutes").arg(std::ceil(seconds / 60));
}

// What the transfer's end says when libcurl, not this object, stopped it.
UpdateError transferError(const UpdateDownload::Limits& limits, CURLcode result, bool headersEnded, const char* detail)
{
    const QString what = subject(limits);
    switch (result) {
    case CURLE_PARTIAL_FILE:
        if (limits.exactBytes)
            return networkError(QStringLiteral("The download is shorter than the update feed announced."));
        return networkError(QStringLiteral("The update server ended the update feed before the length it announced."));
    case CURLE_OUT_OF_MEMORY:
        // libcurl holds one header line whole, and refuses one that passes its bound that way.
        if (!headersEnded)
            return headersWithoutEnd(limits);
        break;
    case CURLE_WEIRD_SERVER_REPLY:
        return networkError(QStringLiteral("The update server sent %1 in an answer that is not valid HTTP.").arg(what));
    case CURLE_RECV_ERROR:
        // Damaged chunk framing (a chunk size without end, or past any length) is reported as a receive
        // error too, and named only in the message.
        if (headersEnded && std::strstr(detail, "chunk"))
            return networkError(QStringLiteral("The update server sent %1 in a chunked form that cannot be read.").arg(what));
        break;
    default:
        break;
    }
    QString reason;
    switch (result) {
    case CURLE_COULDNT_RESOLVE_HOST:
        reason = QStringLiteral("the update server's name could not be found.");
        break;
    case CURLE_COULDNT_CONNECT:
        reason = QStringLiteral("the update server could not be reached.");
        break;
    case CURLE_SSL_CONNECT_ERROR:
        reason = QStringLiteral("no HTTPS connection could be made with the update server.");
        break;
    case CURLE_PEER_FAILED_VERIFICATION:
        reason = QStringLiteral("the update server's certificate is not trusted.");
        break;
    case CURLE_GOT_NOTHING:
        reason = QStringLiteral("the update server closed the connection without an answer.");
        break;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
        reason = QStringLiteral("the connection to the update server broke off.");
        break;
    default:
        reason = QString::fromUtf8(curl_easy_strerror(result)) + QLatin1Char('.');
        break;
    }
    return networkError(QStringLiteral("%1 could not be downloaded: %2")
                            .arg(limits.exactBytes ? QStringLiteral("The update") : QStringLiteral("The update feed"), reason));
}

// The value of the header `name` when `line` is that header.
std::optional<QByteArray> headerValue(QByteArrayView line, QByteArrayView name)
{
    if (line.size() <= name.size() || line[name.size()] != ':' || line.first(name.size()).compare(name, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return line.sliced(name.size() + 1).trimmed().toByteArray();
}

} // namespace

// One hop's libcurl handle and what its answers said so far.
struct UpdateDownload::Transfer {
    struct EasyCleanup {
        void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
    };
    struct ListCleanup {
        void operator()(curl_slist* list) const { curl_slist_free_all(list); }
    };
    std::unique_ptr<CURL, EasyCleanup> easy { curl_easy_init() };
    std::unique_ptr<curl_slist, ListCleanup> requestHeaders;
    std::array<char, CURL_ERROR_SIZE> detail {};
    uint64_t headerBytes = 0;
    // The headers of the answer being read (an interim answer starts them again).
    QByteArray location;
    QByteArray encoding;
    bool headersEnded = false;
    // Where a redirect goes next, once libcurl has let go of this hop.
    std::optional<QUrl> next;
    std::optional<UpdateError> refusal;
    ScheduledToken headerTimer;
};

UpdateDownload::UpdateDownload(CurlMultiDriver& transfers, Scheduler& scheduler, const QUrl& address,
    const std::optional<QString>& authorities, QIODevice& sink, Limits limits, Callbacks callbacks)
    : transfers_(transfers)
    , scheduler_(scheduler)
    , sink_(sink)
    , limits_(limits)
    , callbacks_(std::move(callbacks))
{
    if (authorities)
        authorities_ = QFile::encodeName(*authorities);
    if (!isHttps(address)) {
        // Reported on the next turn, like every other outcome, so the caller is never re-entered.
        scheduler_.nextTurn([this, alive = std::weak_ptr<bool>(alive_)] {
            if (alive.lock())
                finish(networkError(QStringLiteral("The update address is not an HTTPS address.")));
        });
        return;
    }

    lastActivity_ = scheduler_.uptime().now();
    const double interval = std::max(0.05, limits_.stallTimeout / 4);
    watchdog_ = scheduler_.every(interval, interval / 4, [this] {
        if (scheduler_.uptime().now() - lastActivity_ >= limits_.stallTimeout)
            finish(networkError(QStringLiteral("The update server stopped answering.")));
    });
    const double allowed = deadline(limits_);
    deadline_ = scheduler_.after(allowed, [this, allowed] {
        finish(networkError(QStringLiteral("The update server sent %1 too slowly: it did not finish within %2.")
                                .arg(subject(limits_), spanText(allowed))));
    });
    request(address);
}

void UpdateDownload::request(const QUrl& address)
{
    address_ = address;
    visited_.insert(address.adjusted(QUrl::NormalizePathSegments));
    transfer_ = std::make_unique<Transfer>();
    CURL* easy = transfer_->easy.get();
    const QByteArray url = address.toEncoded();
    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    // Redirects are followed here, hop by hop, so that each one's address is checked (HTTPS, no loop)
    // before it is asked for, and its body is never read.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // A transfer dropped while its host name is looked up (given up at a deadline, or the program
    // quitting) leaves the lookup's thread to end by itself: waited for, it would hold the main thread
    // as long as the system's resolver takes (5 seconds for each try of each name server).
    curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
    // Through a proxy, only the server's own answers are read as answers.
    curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    // Bodies arrive as they were sent: a feed is expanded here, under its own limit (libcurl would
    // report a body past it and a damaged one alike), and an archive is asked for as it is.
    curl_easy_setopt(easy, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    transfer_->requestHeaders.reset(
        curl_slist_append(nullptr, limits_.exactBytes ? "Accept-Encoding: identity" : "Accept-Encoding: gzip"));
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer_->requestHeaders.get());
    if (authorities_) {
        curl_easy_setopt(easy, CURLOPT_CAINFO, authorities_->constData());
        curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
    }
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer_->detail.data());
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, +[](char* data, size_t, size_t count, void* self) -> size_t {
        return static_cast<UpdateDownload*>(self)->headerLine(QByteArrayView(data, qsizetype(count))) ? count : 0;
    });
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, +[](char* data, size_t, size_t count, void* self) -> size_t {
        return static_cast<UpdateDownload*>(self)->bodyPiece(QByteArrayView(data, qsizetype(count))) ? count : 0;
    });
    transfer_->headerTimer = scheduler_.after(limits_.headerTimeout, [this] {
        finish(networkError(QStringLiteral("The update server sent %1 with headers that did not end within %2.")
                                .arg(subject(limits_), spanText(limits_.headerTimeout))));
    });
    transfers_.add(easy, [this](CURLcode result) { transferEnded(result); });
}

bool UpdateDownload::headerLine(QByteArrayView line)
{
    lastActivity_ = scheduler_.uptime().now();
    Transfer& transfer = *transfer_;
    transfer.headerBytes += uint64_t(line.size());
    if (transfer.headerBytes > maximumHeaderBytes) {
        refuse(headersWithoutEnd(limits_));
        return false;
    }
    // After the body come only the trailers of a chunked answer, counted with the headers.
    if (transfer.headersEnded)
        return true;
    line = line.trimmed();
    if (line.startsWith("HTTP/")) {
        transfer.location.clear();
        transfer.encoding.clear();
    } else if (auto location = headerValue(line, "Location")) {
        transfer.location = *location;
    } else if (auto encoding = headerValue(line, "Content-Encoding")) {
        transfer.encoding = encoding->toLower();
    } else if (line.isEmpty()) {
        long status = 0;
        curl_easy_getinfo(transfer.easy.get(), CURLINFO_RESPONSE_CODE, &status);
        // An interim answer (100 Continue): the real one follows, its headers counted with these.
        if (status >= 100 && status < 200)
            return true;
        return headersEnded();
    }
    return true;
}

bool UpdateDownload::headersEnded()
{
    Transfer& transfer = *transfer_;
    transfer.headerTimer.reset();
    // Everything is decided here, at the headers: a body that is not wanted is never read. A redirect is
    // taken and its connection dropped; any other answer but the file itself is refused.
    long status = 0;
    curl_easy_getinfo(transfer.easy.get(), CURLINFO_RESPONSE_CODE, &status);
    if (isFollowedRedirect(int(status))) {
        redirect(status, transfer.location);
        return false;
    }
    if (status != 200) {
        refuse(networkError(QStringLiteral("The update server answered with status %1.").arg(status)));
        return false;
    }
    const QByteArray& encoding = transfer.encoding;
    if (!encoding.isEmpty() && encoding != "identity") {
        if (limits_.exactBytes) {
            refuse(networkError(QStringLiteral("The update server sent the download in an encoding that was not asked for (%1).")
                                    .arg(QString::fromLatin1(encoding))));
            return false;
        }
        if (encoding != "gzip" && encoding != "x-gzip" && encoding != "deflate") {
            refuse(UpdateError(UpdateError::Code::feed,
                QStringLiteral("The update feed could not be read: it came in an encoding that was not asked for (%1).")
                    .arg(QString::fromLatin1(encoding))
                    .toStdString()));
            return false;
        }
        inflater_ = std::make_unique<BodyInflater>();
    }
    // Judged here rather than by libcurl's own size limit, which would refuse a redirect, or an answer
    // of another status, for the length of a body that is never read.
    curl_off_t announced = -1;
    curl_easy_getinfo(transfer.easy.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    if (announced >= 0) {
        const uint64_t length = uint64_t(announced);
        if (length > limits_.maximumBytes || (limits_.exactBytes && length > *limits_.exactBytes)) {
            refuse(tooLarge(limits_));
            return false;
        }
        if (limits_.exactBytes && length < *limits_.exactBytes) {
            refuse(networkError(QStringLiteral("The download is shorter than the update feed announced.")));
            return false;
        }
    }
    transfer.headersEnded = true;
    return true;
}

void UpdateDownload::redirect(long status, QByteArrayView location)
{
    if (location.isEmpty()) {
        refuse(networkError(QStringLiteral("The update server answered with status %1 but named no address to go to.").arg(status)));
        return;
    }
    const QUrl target = address_.resolved(QUrl::fromEncoded(location.toByteArray()));
    if (!isHttps(target)) {
        refuse(redirectNotHttps(limits_, target));
        return;
    }
    // Followed, a loop would only end at the hop limit, with a sentence that hides the loop.
    if (visited_.contains(target.adjusted(QUrl::NormalizePathSegments))) {
        refuse(networkError(QStringLiteral("The update server redirected %1 in a loop.").arg(subject(limits_))));
        return;
    }
    if (++redirects_ > maximumRedirects) {
        refuse(networkError(QStringLiteral("The update server redirected %1 more than %2 times.").arg(subject(limits_)).arg(maximumRedirects)));
        return;
    }
    // The redirect's own body, if any, is not wanted: this hop ends at its headers.
    transfer_->next = target;
}

double UpdateDownload::deadline(const Limits& limits)
{
    const double expected = double(limits.exactBytes.value_or(limits.maximumBytes));
    return std::max(limits.deadlineFloor, expected / std::max(1.0, limits.minimumBytesPerSecond));
}

UpdateDownload::~UpdateDownload()
{
    done_ = true;
    *alive_ = false;
    stopTransfer();
}

void UpdateDownload::stopTransfer()
{
    watchdog_.reset();
    deadline_.reset();
    dropTransfer();
}

void UpdateDownload::dropTransfer()
{
    if (!transfer_)
        return;
    transfers_.remove(transfer_->easy.get());
    transfer_.reset();
}

bool UpdateDownload::bodyPiece(QByteArrayView piece)
{
    lastActivity_ = scheduler_.uptime().now();
    if (!inflater_)
        return take(piece, false);
    switch (inflater_->expand(piece, [this](QByteArrayView expanded) { return take(expanded, true); })) {
    case BodyInflater::Result::damaged:
        refuse(damagedFeed(false));
        return false;
    case BodyInflater::Result::stopped:
        return false;
    case BodyInflater::Result::more:
    case BodyInflater::Result::ended:
        break;
    }
    return true;
}

bool UpdateDownload::take(QByteArrayView piece, bool expanded)
{
    if (uint64_t(piece.size()) > limits_.maximumBytes - receivedBytes_) {
        refuse(tooLarge(limits_, expanded));
        return false;
    }
    errno = 0;
    const qint64 written = sink_.write(piece.data(), piece.size());
    if (written != piece.size()) {
        // A short write (a full disk) leaves no error on the device, only the system's reason.
        const int reason = errno;
        refuse(UpdateError(UpdateError::Code::disk,
            QStringLiteral("The update could not be saved: %1")
                .arg(written >= 0 && reason != 0 ? systemReason(reason) : sink_.errorString())
                .toStdString()));
        return false;
    }
    receivedBytes_ += uint64_t(piece.size());
    unreportedBytes_ += uint64_t(piece.size());
    // Told once libcurl's call has returned, as the end is: whoever hears it may destroy this download,
    // which must not clean up the handle libcurl is using now.
    if (callbacks_.received && !receivedQueued_) {
        receivedQueued_ = true;
        transfers_.later([this, alive = std::weak_ptr<bool>(alive_)] {
            if (alive.lock())
                reportReceived();
        });
    }
    return true;
}

void UpdateDownload::reportReceived()
{
    receivedQueued_ = false;
    const uint64_t bytes = std::exchange(unreportedBytes_, 0);
    if (bytes == 0 || done_)
        return;
    // A copy runs: the owner may destroy this object, and the callback with it, from the callback.
    const auto received = callbacks_.received;
    received(bytes);
}

void UpdateDownload::refuse(UpdateError error)
{
    if (!transfer_->refusal)
        transfer_->refusal = std::move(error);
}

void UpdateDownload::transferEnded(CURLcode result)
{
    if (done_ || !transfer_)
        return;
    if (transfer_->next) {
        const QUrl next = *transfer_->next;
        transfer_.reset();
        request(next);
        return;
    }
    if (transfer_->refusal) {
        finish(transfer_->refusal);
        return;
    }
    if (result != CURLE_OK) {
        finish(transferError(limits_, result, transfer_->headersEnded, transfer_->detail.data()));
        return;
    }
    if (limits_.exactBytes && receivedBytes_ != *limits_.exactBytes) {
        finish(networkError(QStringLiteral("The download is shorter than the update feed announced.")));
        return;
    }
    if (inflater_ && !inflater_->ended()) {
        finish(damagedFeed(true));
        return;
    }
    finish(std::nullopt);
}

void UpdateDownload::finish(std::optional<UpdateError> error)
{
    if (done_)
        return;
    done_ = true;
    stopTransfer();
    // Moved out first: the owner may destroy this object from the callback.
    auto finished = std::move(callbacks_.finished);
    if (finished)
        finished(std::move(error));
}

} // namespace tavirel
