#pragma once

#include "Platform/Update/UpdateFeedItem.h"

#include <QByteArray>
#include <QUrl>

#include <optional>
#include <string_view>
#include <vector>

namespace tavirel {

// Reads an update feed: a JSON object whose "releases" array lists one object per release (the format
// is described in docs/update-feed.md).
class UpdateFeed {
public:
    UpdateFeed() = delete;

    // A feed larger than this is not read.
    static constexpr qint64 maximumSize = 1024 * 1024;
    // An archive announced as longer than this is refused.
    static constexpr uint64_t maximumArchiveLength = uint64_t(2) * 1024 * 1024 * 1024;

    // The feed's releases, archive addresses made absolute against `feedAddress`. Throws UpdateError
    // when the text is not a feed or a release in it cannot be used as it stands.
    static std::vector<UpdateFeedItem> parse(const QByteArray& json, const QUrl& feedAddress);
    // The release with the greatest version, when that version is newer than `currentVersion`.
    static std::optional<UpdateFeedItem> newestNewerThan(const std::vector<UpdateFeedItem>& releases,
        std::string_view currentVersion);
    // Whether `version` may name an install folder: letters, digits and . _ + -, starting with a letter
    // or digit, at most 64 characters.
    static bool isUsableVersion(std::string_view version);
};

} // namespace tavirel
