#pragma once

#include "Platform/Update/MinisignPublicKey.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tavirel {

// A detached minisign signature of a pre-hashed file (algorithm "ED": Ed25519 over the file's
// BLAKE2b-512 hash, which is what `minisign -S` writes), with its trusted comment: a line the signer
// chose that a second Ed25519 signature binds to the first.
class MinisignSignature {
public:
    static constexpr size_t hashSize = 64;
    using FileHash = std::array<unsigned char, hashSize>;

    enum class Verdict {
        valid,
        otherKey, // made with a key other than the one given
        badSignature, // the file, or the trusted comment, is not what was signed
    };

    // The four lines of a .minisig file; none when the text is not one (a legacy signature over the
    // unhashed file included: it would need the whole file in memory).
    static std::optional<MinisignSignature> parse(std::string_view text);

    // Whether it names `key`'s key number; a signature from another key can be refused before the file
    // is fetched.
    bool isFrom(const MinisignPublicKey& key) const { return keyId_ == key.keyId(); }
    // Checks the file hash and the trusted comment against `key`.
    Verdict verify(const MinisignPublicKey& key, const FileHash& fileHash) const;

    // The trusted comment as signed, without its "trusted comment: " head.
    const std::string& trustedComment() const { return trustedComment_; }
    // The value of the trusted comment's single "version:<value>" field; none when it has no such
    // field or more than one.
    std::optional<std::string> trustedVersion() const;

private:
    std::array<unsigned char, MinisignPublicKey::keyIdSize> keyId_ {};
    std::array<unsigned char, 64> signature_ {};
    std::string trustedComment_;
    std::array<unsigned char, 64> globalSignature_ {};
};

} // namespace tavirel
