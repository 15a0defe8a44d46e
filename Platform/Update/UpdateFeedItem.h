#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tavirel {

// One release listed in an update feed.
struct UpdateFeedItem {
    // The build version, compared numerically with the running build's.
    std::string version;
    // The version as shown to people.
    std::string displayVersion;
    // A page about the release, when the feed names one.
    std::optional<std::string> informationURL;
    // The release only points to its information page and offers nothing to download.
    bool isInformationOnly = false;
    // The archive's absolute HTTPS address, its exact length in bytes and its minisign signature text;
    // empty and zero for an information-only release.
    std::string archiveURL;
    uint64_t archiveLength = 0;
    std::string signature;

    bool operator==(const UpdateFeedItem&) const = default;
};

} // namespace tavirel
