#pragma once

#include <optional>
#include <string>

namespace tavirel {

// An update the feed offered.
struct AvailableUpdate {
    // The build version compared with the running build's.
    std::string version;
    // The version as shown to people.
    std::string displayVersion;
    // The item's information page, when it names one.
    std::optional<std::string> informationURL;
    // The item only points to information and offers nothing to download.
    bool isInformationOnly = false;

    AvailableUpdate() = default;
    AvailableUpdate(std::string version, std::string displayVersion, std::optional<std::string> informationURL,
        bool isInformationOnly = false)
        : version(std::move(version))
        , displayVersion(std::move(displayVersion))
        , informationURL(std::move(informationURL))
        , isInformationOnly(isInformationOnly)
    {
    }

    bool operator==(const AvailableUpdate&) const = default;
};

} // namespace tavirel
