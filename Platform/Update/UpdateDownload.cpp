#include "Platform/Update/UpdateDownload.h"

#include <QIODevice>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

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

// Whether the reply failed because its compressed body expanded past the safety threshold. The
// network layer reports that as a failed decompression with no reason of its own (or, in later
// versions, a reason that names the threshold); a damaged body names what the decompressor found.
bool expandedPastThreshold(const QNetworkReply& reply)
{
    const QByteArray encoding = reply.rawHeader("Content-Encoding").trimmed().toLower();
    if (reply.error() != QNetworkReply::UnknownContentError || encoding.isEmpty() || encoding == "identity")
        return false;
    const QString reason = reply.errorString();
    return reason.trimmed().endsWith(QLatin1Char(':')) || reason.contains(QLatin1String("SafetyCheckThreshold"));
}

// A compressed feed that does not expand whole: corrupt, or cut short.
UpdateError damagedFeed(bool cut)
{
    return UpdateError(UpdateError::Code::feed,
        (cut ? QStringLiteral("The update feed is damaged: its compressed form ends too early.")
             : QStringLiteral("The update feed is damaged: its compressed form cannot be expanded."))
            .toStdString());
}

// What is read from the reply at a time, and what the network layer may hold unread.
constexpr qint64 readPiece = 256 * 1024;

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

} // namespace

UpdateDownload::UpdateDownload(QNetworkAccessManager& network, Scheduler& scheduler, const QUrl& address,
    const std::optional<QSslConfiguration>& tls, QIODevice& sink, Limits limits, Callbacks callbacks)
    : network_(network)
    , tls_(tls)
    , scheduler_(scheduler)
    , sink_(sink)
    , limits_(limits)
    , callbacks_(std::move(callbacks))
{
    if (!isHttps(address)) {
        // Reported on the next turn, like every other outcome, so the caller is never re-entered.
        scheduler_.nextTurn([this, alive = std::weak_ptr<bool>(alive_)] {
            if (alive.lock())
                finish(networkError(QStringLiteral("The update address is not an HTTPS address.")));
        });
        return;
    }
    request(address);

    lastActivity_ = scheduler_.uptime().now();
    const double interval = std::max(0.05, limits_.stallTimeout / 4);
    watchdog_ = scheduler_.every(interval, interval / 4, [this] {
        if (scheduler_.uptime().now() - lastActivity_ >= limits_.stallTimeout)
            finish(networkError(QStringLiteral("The update server stopped answering.")));
    });
    const double allowed = deadline(limits_);
    deadline_ = scheduler_.after(allowed, [this, allowed] {
        const QString span = allowed <= 1 ? QStringLiteral("1 second")
            : allowed < 120                  ? QStringLiteral("%1 seconds").arg(std::ceil(allowed))
                                             : QStringLiteral("%1 minutes").arg(std::ceil(allowed / 60));
        finish(networkError(QStringLiteral("The update server sent %1 too slowly: it did not finish within %2.").arg(subject(limits_), span)));
    });
}

void UpdateDownload::request(const QUrl& address)
{
    address_ = address;
    visited_.insert(address.adjusted(QUrl::NormalizePathSegments));
    QNetworkRequest request(address);
    // Redirects are followed here, hop by hop. The network layer's own following, with each hop
    // approved by the caller, asks for the n-th hop n times (every approval so far follows again) and
    // ends the reply on an interim state, status 100, that no server sent; and it refuses a redirect
    // to a non-HTTP address in words of its own.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // A compressed body is expanded before it is counted: the network layer's own guard against a
    // body that expands enormously strikes just past the limit, not at its much larger default.
    request.setDecompressedSafetyCheckThreshold(qint64(std::min<uint64_t>(limits_.maximumBytes, uint64_t(INT64_MAX))));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // A body of no announced length (the feed) is expanded here, not by the network layer, which
    // reports a damaged body and one past its threshold alike, with no reason.
    if (!limits_.exactBytes)
        request.setRawHeader("Accept-Encoding", "gzip");
    if (tls_)
        request.setSslConfiguration(*tls_);
    reply_ = network_.get(request);
    // Bounded, so the network layer's thread reads from the server only what this object takes: with no
    // bound it reads on ahead, past a limit or through a redirect's body, while this thread has not yet
    // seen the headers that refuse it.
    reply_->setReadBufferSize(readPiece);
    connections_ = {
        QObject::connect(reply_, &QNetworkReply::metaDataChanged, reply_, [this] { checkHeaders(); }),
        QObject::connect(reply_, &QNetworkReply::readyRead, reply_, [this] { readAvailable(); }),
        QObject::connect(reply_, &QNetworkReply::finished, reply_, [this] { replyFinished(); }),
    };
}

void UpdateDownload::redirect(int status)
{
    const QByteArray location = reply_->rawHeader("Location").trimmed();
    if (location.isEmpty()) {
        finish(networkError(QStringLiteral("The update server answered with status %1 but named no address to go to.").arg(status)));
        return;
    }
    const QUrl target = address_.resolved(QUrl::fromEncoded(location));
    if (!isHttps(target)) {
        finish(redirectNotHttps(limits_, target));
        return;
    }
    // Followed, a loop would only end at the hop limit, with a sentence that hides the loop.
    if (visited_.contains(target.adjusted(QUrl::NormalizePathSegments))) {
        finish(networkError(QStringLiteral("The update server redirected %1 in a loop.").arg(subject(limits_))));
        return;
    }
    if (++redirects_ > maximumRedirects) {
        finish(networkError(QStringLiteral("The update server redirected %1 more than %2 times.").arg(subject(limits_)).arg(maximumRedirects)));
        return;
    }
    // The redirect's own body, if any, is not wanted: this hop ends here.
    dropReply();
    request(target);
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
    stopReply();
}

void UpdateDownload::stopReply()
{
    watchdog_.reset();
    deadline_.reset();
    dropReply();
}

void UpdateDownload::dropReply()
{
    if (!reply_)
        return;
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    // Only this object's own connections: the reply's link to the network layer's thread carries the
    // abort that closes the connection. Cut too, the abort stays here, and that thread goes on reading
    // the server's answer to its end, however large.
    for (const auto& connection : connections_)
        QObject::disconnect(connection);
    reply->abort();
    reply->deleteLater();
}

void UpdateDownload::checkHeaders()
{
    lastActivity_ = scheduler_.uptime().now();
    if (done_ || !reply_)
        return;
    // Everything is decided here, at the headers: a body that is not wanted is never read. A redirect is
    // taken and its connection dropped; any other answer but the file itself is refused.
    const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && isFollowedRedirect(status.toInt())) {
        redirect(status.toInt());
        return;
    }
    if (status.isValid() && status.toInt() != 200) {
        finish(networkError(QStringLiteral("The update server answered with status %1.").arg(status.toInt())));
        return;
    }
    if (!limits_.exactBytes && !inflater_) {
        const QByteArray encoding = reply_->rawHeader("Content-Encoding").trimmed().toLower();
        if (encoding == "gzip" || encoding == "x-gzip" || encoding == "deflate") {
            inflater_ = std::make_unique<BodyInflater>();
        } else if (!encoding.isEmpty() && encoding != "identity") {
            finish(UpdateError(UpdateError::Code::feed,
                QStringLiteral("The update feed could not be read: it came in an encoding that was not asked for (%1).")
                    .arg(QString::fromLatin1(encoding))
                    .toStdString()));
            return;
        }
    }
    const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
    if (!length.isValid())
        return;
    const uint64_t announced = length.toULongLong();
    if (announced > limits_.maximumBytes || (limits_.exactBytes && announced > *limits_.exactBytes))
        finish(tooLarge(limits_));
    else if (limits_.exactBytes && announced < *limits_.exactBytes)
        finish(networkError(QStringLiteral("The download is shorter than the update feed announced.")));
}

void UpdateDownload::readAvailable()
{
    lastActivity_ = scheduler_.uptime().now();
    while (!done_ && reply_ && reply_->bytesAvailable() > 0) {
        const QByteArray chunk = reply_->read(readPiece);
        if (chunk.isEmpty())
            return;
        if (!inflater_) {
            if (!take(chunk, false))
                return;
            continue;
        }
        if (inflater_->expand(chunk, [this](QByteArrayView piece) { return take(piece, true); }) == BodyInflater::Result::damaged) {
            finish(damagedFeed(false));
            return;
        }
    }
}

bool UpdateDownload::take(QByteArrayView piece, bool expanded)
{
    if (uint64_t(piece.size()) > limits_.maximumBytes - receivedBytes_) {
        finish(tooLarge(limits_, expanded));
        return false;
    }
    errno = 0;
    const qint64 written = sink_.write(piece.data(), piece.size());
    if (written != piece.size()) {
        // A short write (a full disk) leaves no error on the device, only the system's reason.
        const int reason = errno;
        finish(UpdateError(UpdateError::Code::disk,
            QStringLiteral("The update could not be saved: %1")
                .arg(written >= 0 && reason != 0 ? QString::fromLocal8Bit(std::strerror(reason)) : sink_.errorString())
                .toStdString()));
        return false;
    }
    receivedBytes_ += uint64_t(piece.size());
    if (callbacks_.received)
        callbacks_.received(uint64_t(piece.size()));
    return true;
}

void UpdateDownload::replyFinished()
{
    if (done_ || !reply_)
        return;
    readAvailable();
    if (done_)
        return;
    if (expandedPastThreshold(*reply_)) {
        finish(tooLarge(limits_, true));
        return;
    }
    if (reply_->error() != QNetworkReply::NoError) {
        finish(networkError(QStringLiteral("%1 could not be downloaded: %2")
                                .arg(limits_.exactBytes ? QStringLiteral("The update") : QStringLiteral("The update feed"), reply_->errorString())));
        return;
    }
    const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || status.toInt() != 200) {
        finish(networkError(QStringLiteral("The update server answered with status %1.").arg(status.toInt())));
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
    stopReply();
    // Moved out first: the owner may destroy this object from the callback.
    auto finished = std::move(callbacks_.finished);
    if (finished)
        finished(std::move(error));
}

} // namespace tavirel
