#include "Platform/Update/UpdateFeed.h"

#include "Platform/Update/UpdateError.h"

#include <gtest/gtest.h>

using namespace tavirel;

namespace {

const QUrl feedAddress("https://updates.example/tavirel/stable/feed.json");

std::vector<UpdateFeedItem> parse(const char* json)
{
    return UpdateFeed::parse(QByteArray(json), feedAddress);
}

TEST(UpdateFeed, ReadsReleasesAndResolvesArchiveAddresses)
{
    const auto releases = parse(R"({"releases": [
        {"version": "20", "displayVersion": "2.0", "informationURL": "https://example.org/2.0",
         "archiveURL": "../archives/tavirel-20.tar.xz", "length": 1234, "signature": "sig", "extra": 1},
        {"version": "21", "displayVersion": "2.1", "informationURL": "https://example.org/2.1", "informationOnly": true}
    ]})");

    ASSERT_EQ(releases.size(), 2u);
    EXPECT_EQ(releases[0].version, "20");
    EXPECT_EQ(releases[0].displayVersion, "2.0");
    EXPECT_EQ(releases[0].informationURL, std::optional<std::string>("https://example.org/2.0"));
    EXPECT_FALSE(releases[0].isInformationOnly);
    EXPECT_EQ(releases[0].archiveURL, "https://updates.example/tavirel/archives/tavirel-20.tar.xz");
    EXPECT_EQ(releases[0].archiveLength, 1234u);
    EXPECT_EQ(releases[0].signature, "sig");
    EXPECT_TRUE(releases[1].isInformationOnly);
    EXPECT_TRUE(releases[1].archiveURL.empty());
}

TEST(UpdateFeed, RefusesWhatCannotBeUsed)
{
    const char* feeds[] = {
        "",
        "[]",
        R"({"items": []})",
        R"({"releases": [1]})",
        R"({"releases": [{"displayVersion": "2.0", "archiveURL": "a.tar.xz", "length": 1}]})",
        R"({"releases": [{"version": "../20", "displayVersion": "2.0", "archiveURL": "a.tar.xz", "length": 1}]})",
        R"({"releases": [{"version": "20", "archiveURL": "a.tar.xz", "length": 1}]})",
        R"({"releases": [{"version": "20", "displayVersion": "2.0", "length": 1}]})",
        R"({"releases": [{"version": "20", "displayVersion": "2.0", "archiveURL": "http://updates.example/a.tar.xz", "length": 1}]})",
        R"({"releases": [{"version": "20", "displayVersion": "2.0", "archiveURL": "a.tar.xz"}]})",
        R"({"releases": [{"version": "20", "displayVersion": "2.0", "archiveURL": "a.tar.xz", "length": 0}]})",
        R"({"releases": [{"version": "20", "displayVersion": "2.0", "archiveURL": "a.tar.xz", "length": 1.5}]})",
        R"({"releases": [{"version": "20", "displayVersion": "2.0", "archiveURL": "a.tar.xz", "length": 1e12}]})",
        R"({"releases": [{"version": "20", "displayVersion": "2.0", "archiveURL": "a.tar.xz", "length": 1, "signature": 7}]})",
        R"({"releases": [{"version": "20", "displayVersion": "2.0", "informationOnly": "yes"}]})",
    };
    for (const char* feed : feeds) {
        try {
            parse(feed);
            ADD_FAILURE() << "accepted: " << feed;
        } catch (const UpdateError& error) {
            EXPECT_EQ(error.code(), UpdateError::Code::feed) << feed;
        }
    }
}

TEST(UpdateFeed, OffersTheNewestReleaseOnlyWhenNewerThanTheRunningBuild)
{
    const auto item = [](const char* version) {
        UpdateFeedItem i;
        i.version = version;
        return i;
    };
    const std::vector<UpdateFeedItem> releases { item("1.9"), item("1.10"), item("1.2") };
    EXPECT_EQ(UpdateFeed::newestNewerThan(releases, "1.9")->version, "1.10");
    EXPECT_EQ(UpdateFeed::newestNewerThan(releases, "1.10"), std::nullopt);
    EXPECT_EQ(UpdateFeed::newestNewerThan(releases, "2"), std::nullopt);
    EXPECT_EQ(UpdateFeed::newestNewerThan({}, "0"), std::nullopt);
}

} // namespace
