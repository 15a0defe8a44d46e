/*
 * Checks how UpdateFeed turns the bytes of a JSON release feed into UpdateFeedItem records and how
 * it picks the release to offer. The local parse helper passes every feed together with one fixed
 * feed address, against which relative archive addresses are resolved. Each refused feed must
 * throw an UpdateError whose code is feed and whose description names the reason. The last test
 * checks that newestNewerThan compares versions by their numbers, not as text.
 */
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
    // The "extra" key is unknown and must be ignored. The second release is information-only, so
    // it is accepted without an archiveURL or a length.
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
    // An information-only release comes back with an empty archive address rather than a refusal.
    EXPECT_TRUE(releases[1].archiveURL.empty());
}

TEST(UpdateFeed, RefusesWhatCannotBeUsedAndSaysWhy)
{
    // Each row pairs a feed with a phrase that the error description must contain. The match is by
    // substring, so some rows give only the telling part of the message.
    const struct {
        const char* feed;
        const char* why;
    } rows[] = {
        // Nothing at all, or only blanks: nothing was damaged, the server sent an empty file.
        { "", "The update feed could not be read: it is empty." },
        { " \n\t", "The update feed could not be read: it is empty." },
        { R"({"releases": [{"version": )", "The update feed could not be read: it is damaged (it is not valid JSON)." },
        { "[]", "it is not a JSON object." },
        { R"({"items": []})", "it has no list of releases." },
        { R"({"releases": [1]})", "release 1 is not an object." },
        { R"({"releases": [{"displayVersion": "2.0", "archiveURL": "a.tar.xz", "length": 1}]})", "release 1 has no version." },
        { R"({"releases": [{"version": "../20", "displayVersion": "2.0", "archiveURL": "a.tar.xz", "length": 1}]})", "has a version that" },
        { R"({"releases": [{"version": "20", "archiveURL": "a.tar.xz", "length": 1}]})", "has no displayVersion." },
        { R"({"releases": [{"version": "20", "displayVersion": "2.0", "length": 1}]})", "has no archiveURL." },
        { R"({"releases": [{"version": "20", "displayVersion": "2.0", "archiveURL": "http://updates.example/a.tar.xz", "length": 1}]})",
            "archive address that is not HTTPS" },
        { R"({"releases": [{"version": "20", "displayVersion": "2.0", "archiveURL": "a.tar.xz"}]})", "no usable length" },
        { R"({"releases": [{"version": "20", "displayVersion": "2.0", "archiveURL": "a.tar.xz", "length": 0}]})", "no usable length" },
        { R"({"releases": [{"version": "20", "displayVersion": "2.0", "archiveURL": "a.tar.xz", "length": 1.5}]})", "no usable length" },
        { R"({"releases": [{"version": "20", "displayVersion": "2.0", "archiveURL": "a.tar.xz", "length": 1e12}]})", "no usable length" },
        { R"({"releases": [{"version": "20", "displayVersion": "2.0", "archiveURL": "a.tar.xz", "length": 1, "signature": 7}]})",
            "signature that is not text" },
        { R"({"releases": [{"version": "20", "displayVersion": "2.0", "informationOnly": "yes"}]})", "informationOnly flag" },
    };
    // Every row must throw; parse returning at all is reported as a failure that names the
    // accepted feed.
    for (const auto& row : rows) {
        try {
            parse(row.feed);
            ADD_FAILURE() << "accepted: " << row.feed;
        } catch (const UpdateError& error) {
            EXPECT_EQ(error.code(), UpdateError::Code::feed) << row.feed;
            EXPECT_NE(error.localizedDescription().find(row.why), std::string::npos) << row.feed << "\n" << error.localizedDescription();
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
    // Whole-number components are what is compared. As text, "1.9" would sort after "1.10", and
    // "1.10" would not be offered to a build running "1.9".
    const std::vector<UpdateFeedItem> releases { item("1.9"), item("1.10"), item("1.2") };
    EXPECT_EQ(UpdateFeed::newestNewerThan(releases, "1.9")->version, "1.10");
    // A release equal to the running build is not newer, so nothing is offered. The same holds
    // when every release is older, or when the list is empty.
    EXPECT_EQ(UpdateFeed::newestNewerThan(releases, "1.10"), std::nullopt);
    EXPECT_EQ(UpdateFeed::newestNewerThan(releases, "2"), std::nullopt);
    EXPECT_EQ(UpdateFeed::newestNewerThan({}, "0"), std::nullopt);
}

} // namespace
