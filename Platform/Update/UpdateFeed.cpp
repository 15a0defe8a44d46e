/*
 * Turns the bytes of an update feed into release records and picks the one to offer. parse checks
 * the outer shape, then hands each array element to readRelease, which reads its fields through
 * requiredText and stops the whole parse at the first unusable field, so a feed yields every
 * release or none. isUsableVersion guards the version text during that read, and newestNewerThan
 * works on the finished list against the running build's version.
 */
#include "Platform/Update/UpdateFeed.h"

#include "Core/UpdateBannerPolicy.h"
#include "Platform/Update/UpdateError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace tavirel {

namespace {

[[noreturn]] void refuseFeed(const QString& why)
{
    throw UpdateError(UpdateError::Code::feed, QStringLiteral("The update feed could not be read: %1").arg(why).toStdString());
}

// `index` is zero-based and shown one-based, so the third release reports as release 3; a value
// that is missing, not text, or empty text is refused.
std::string requiredText(const QJsonObject& release, const char* key, int index)
{
    const QJsonValue value = release.value(QLatin1String(key));
    if (!value.isString() || value.toString().isEmpty())
        refuseFeed(QStringLiteral("release %1 has no %2.").arg(index + 1).arg(QLatin1String(key)));
    return value.toString().toStdString();
}

UpdateFeedItem readRelease(const QJsonObject& release, int index, const QUrl& feedAddress)
{
    UpdateFeedItem item;
    item.version = requiredText(release, "version", index);
    // Checked before anything else is read, as the version may later name an install folder; ".1"
    // or "1/2" is refused here.
    if (!UpdateFeed::isUsableVersion(item.version))
        refuseFeed(QStringLiteral("release %1 has a version that is not letters, digits and . _ + -.").arg(index + 1));
    item.displayVersion = requiredText(release, "displayVersion", index);

    const QJsonValue information = release.value(QLatin1String("informationURL"));
    // An empty string is refused too: it fails this test and is neither absent nor null.
    if (information.isString() && !information.toString().isEmpty())
        item.informationURL = information.toString().toStdString();
    else if (!information.isUndefined() && !information.isNull())
        refuseFeed(QStringLiteral("release %1 has an informationURL that is not text.").arg(index + 1));

    const QJsonValue informationOnly = release.value(QLatin1String("informationOnly"));
    if (informationOnly.isBool())
        item.isInformationOnly = informationOnly.toBool();
    else if (!informationOnly.isUndefined())
        refuseFeed(QStringLiteral("release %1 has an informationOnly flag that is not true or false.").arg(index + 1));
    // An information-only release ends here with no archive address, length or signature, however
    // the feed fills those keys.
    if (item.isInformationOnly)
        return item;

    // A relative archive address is resolved against the feed's own address and takes its scheme
    // and host; the result must still be HTTPS with a host.
    const QUrl archive = feedAddress.resolved(QUrl(QString::fromStdString(requiredText(release, "archiveURL", index)), QUrl::StrictMode));
    if (!archive.isValid() || archive.scheme() != QLatin1String("https") || archive.host().isEmpty())
        refuseFeed(QStringLiteral("release %1 has an archive address that is not HTTPS.").arg(index + 1));
    item.archiveURL = archive.toString(QUrl::FullyEncoded).toStdString();

    // A missing or non-numeric length reads as -1. It must be a whole number from 1 to
    // maximumArchiveLength: 0, 2.5 and -1 all fail, and the negated test fails NaN too.
    const double length = release.value(QLatin1String("length")).toDouble(-1);
    if (!(length >= 1) || length != std::floor(length) || length > static_cast<double>(UpdateFeed::maximumArchiveLength))
        refuseFeed(QStringLiteral("release %1 has no usable length.").arg(index + 1));
    item.archiveLength = static_cast<uint64_t>(length);

    // An absent signature is refused later, before any download, with its own message.
    const QJsonValue signature = release.value(QLatin1String("signature"));
    if (signature.isString())
        item.signature = signature.toString().toStdString();
    else if (!signature.isUndefined() && !signature.isNull())
        refuseFeed(QStringLiteral("release %1 has a signature that is not text.").arg(index + 1));
    return item;
}

} // namespace

// Whitespace-only text counts as empty; the checks run from the outside in, so each refusal names
// the first level that is wrong.
std::vector<UpdateFeedItem> UpdateFeed::parse(const QByteArray& json, const QUrl& feedAddress)
{
    // Nothing at all is no damage: the server sent an empty file.
    if (json.trimmed().isEmpty())
        refuseFeed(QStringLiteral("it is empty."));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // Text that does not parse was damaged on the way (or cut short); valid JSON of another shape is no
    // feed.
    if (error.error != QJsonParseError::NoError)
        refuseFeed(QStringLiteral("it is damaged (it is not valid JSON)."));
    if (!document.isObject())
        refuseFeed(QStringLiteral("it is not a JSON object."));
    const QJsonValue releases = document.object().value(QLatin1String("releases"));
    if (!releases.isArray())
        refuseFeed(QStringLiteral("it has no list of releases."));

    std::vector<UpdateFeedItem> items;
    const QJsonArray list = releases.toArray();
    // Elements are kept in feed order; one unusable element throws and drops the releases already
    // read.
    for (int i = 0; i < list.size(); ++i) {
        if (!list.at(i).isObject())
            refuseFeed(QStringLiteral("release %1 is not an object.").arg(i + 1));
        items.push_back(readRelease(list.at(i).toObject(), i, feedAddress));
    }
    return items;
}

std::optional<UpdateFeedItem> UpdateFeed::newestNewerThan(const std::vector<UpdateFeedItem>& releases,
    std::string_view currentVersion)
{
    // An item takes the lead only when isNewer ranks it above the one held, so where neither ranks
    // above the other the earlier listed one stays. An empty list, or a newest release not newer
    // than currentVersion, yields nothing.
    const UpdateFeedItem* newest = nullptr;
    for (const auto& item : releases) {
        if (!newest || UpdateBannerPolicy::isNewer(item.version, newest->version))
            newest = &item;
    }
    if (!newest || !UpdateBannerPolicy::isNewer(newest->version, currentVersion))
        return std::nullopt;
    return *newest;
}

bool UpdateFeed::isUsableVersion(std::string_view version)
{
    // The first character must be a letter or digit, which keeps . .. and -x out; later ones may
    // also be . _ + or -, so 1.2.0-rc+3 passes.
    if (version.empty() || version.size() > 64)
        return false;
    const auto plain = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
    if (!plain(version.front()))
        return false;
    for (char c : version) {
        if (!plain(c) && c != '.' && c != '_' && c != '+' && c != '-')
            return false;
    }
    return true;
}

} // namespace tavirel
