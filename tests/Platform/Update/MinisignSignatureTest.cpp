/*
 * Tests minisign signature parsing and verification, with two MinisignTestKey instances standing
 * for a signer and a stranger. Signatures are made over raw data, and verify is given the BLAKE2b
 * hash that hashOf computes, which is the pre-hashed form the parser accepts. The tests cover the
 * verdicts for the right data, wrong data and a foreign key. They also cover rejection of empty,
 * truncated and legacy texts, and how trustedVersion reads the version field out of the trusted
 * comment.
 */
#include "Platform/Update/MinisignSignature.h"

#include "support/MinisignTestKey.h"

#include <gtest/gtest.h>

#include <sodium.h>

using namespace tavirel;
using tavirel::test::MinisignTestKey;
using Verdict = MinisignSignature::Verdict;

namespace {

MinisignSignature::FileHash hashOf(const QByteArray& data)
{
    MinisignSignature::FileHash hash {};
    // Unkeyed BLAKE2b (null key, zero key length) over the whole buffer, with the output length
    // taken from FileHash's size.
    crypto_generichash(hash.data(), hash.size(), reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()), nullptr, 0);
    return hash;
}

// The signature text with its third line (the trusted comment) replaced.
std::string withTrustedComment(const std::string& signature, const std::string& comment)
{
    // The search starts past the first newline because the first line, "untrusted comment: ...",
    // itself contains the text "trusted comment: ".
    const size_t start = signature.find("trusted comment: ", signature.find('\n') + 1);
    const size_t end = signature.find('\n', start);
    // Everything from the newline that ends the old comment is kept, so the final signature line
    // is unchanged.
    return signature.substr(0, start) + "trusted comment: " + comment + signature.substr(end);
}

TEST(MinisignSignature, VerifiesTheFileAndTheTrustedCommentAgainstTheKey)
{
    const MinisignTestKey signer;
    const MinisignTestKey stranger;
    const QByteArray data = "release archive bytes";
    const auto key = MinisignPublicKey::parse("untrusted comment: minisign public key\n" + signer.publicKey() + "\n");
    ASSERT_TRUE(key);
    const auto signature = MinisignSignature::parse(signer.sign(data, "version:20 file:tavirel-20.tar.xz"));
    ASSERT_TRUE(signature);

    EXPECT_TRUE(signature->isFrom(*key));
    EXPECT_EQ(signature->verify(*key, hashOf(data)), Verdict::valid);
    EXPECT_EQ(signature->trustedComment(), "version:20 file:tavirel-20.tar.xz");
    EXPECT_EQ(signature->verify(*key, hashOf("release archive bytez")), Verdict::badSignature);
    EXPECT_EQ(signature->verify(*MinisignPublicKey::parse(stranger.publicKey()), hashOf(data)), Verdict::otherKey);

    // Another trusted comment under the same signatures: the second signature no longer matches.
    const auto replayed = MinisignSignature::parse(withTrustedComment(signer.sign(data, "version:10"), "version:20"));
    ASSERT_TRUE(replayed);
    // trustedVersion still reads 20 from the altered comment while verify reports badSignature, so
    // reading trustedVersion alone does not show that the comment was signed.
    EXPECT_EQ(replayed->trustedVersion(), std::optional<std::string>("20"));
    EXPECT_EQ(replayed->verify(*key, hashOf(data)), Verdict::badSignature);
}

TEST(MinisignSignature, ParsesOnlyWellFormedTexts)
{
    const MinisignTestKey signer;
    const std::string good = signer.sign("x", "version:1");
    EXPECT_TRUE(MinisignSignature::parse(good));
    EXPECT_FALSE(MinisignSignature::parse(""));
    EXPECT_FALSE(MinisignSignature::parse(good.substr(0, good.size() / 2)));
    // The first line of base64 starts "RU" for a pre-hashed signature; "RW" is the legacy form.
    std::string legacy = good;
    // This is the index of the "U" after the newline and "R"; making it "W" gives the legacy
    // prefix.
    legacy[legacy.find("\nRU") + 2] = 'W';
    EXPECT_FALSE(MinisignSignature::parse(legacy));
    EXPECT_FALSE(MinisignPublicKey::parse(""));
    EXPECT_FALSE(MinisignPublicKey::parse(signer.publicKey().substr(1)));
}

TEST(MinisignSignature, TrustedVersionIsTheOneVersionField)
{
    const MinisignTestKey signer;
    const struct {
        const char* comment;
        std::optional<std::string> version;
    } cases[] = {
        { "version:20", "20" },
        { "timestamp:1700000000 version:1.2.3-beta file:a.tar.xz", "1.2.3-beta" },
        { "version:", "" },
        { "timestamp:1 file:a.tar.xz", std::nullopt },
        { "version:20 version:21", std::nullopt },
        { "Version:20", std::nullopt },
    };
    // Duplicate version fields and a capitalized key both give nullopt, while "version:" gives a
    // present but empty string.
    for (const auto& c : cases)
        EXPECT_EQ(MinisignSignature::parse(signer.sign("x", c.comment))->trustedVersion(), c.version) << c.comment;
}

} // namespace
