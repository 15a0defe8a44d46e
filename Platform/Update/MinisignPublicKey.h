#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace tavirel {

// An Ed25519 public key in minisign's form: the base64 line of a minisign .pub file, which holds the
// algorithm "Ed", an 8-byte key number and the 32-byte key.
class MinisignPublicKey {
public:
    static constexpr size_t keyIdSize = 8;
    static constexpr size_t keySize = 32;

    // The key in `text` (the base64 line alone, or the whole .pub file with its comment line); none
    // when it is not a well-formed key.
    static std::optional<MinisignPublicKey> parse(std::string_view text);

    const std::array<unsigned char, keyIdSize>& keyId() const { return keyId_; }
    const std::array<unsigned char, keySize>& key() const { return key_; }

private:
    std::array<unsigned char, keyIdSize> keyId_ {};
    std::array<unsigned char, keySize> key_ {};
};

} // namespace tavirel
