#pragma once

#include <QByteArray>

#include <array>
#include <string>

namespace tavirel::test {

// A throwaway Ed25519 key that signs the way `minisign -S` does (pre-hashed, with a trusted comment),
// made with libsodium so unit tests need no tool.
class MinisignTestKey {
public:
    MinisignTestKey();

    // The base64 line of the matching .pub file.
    std::string publicKey() const;
    // The four lines of a .minisig file for `data`.
    std::string sign(const QByteArray& data, const std::string& trustedComment) const;

private:
    std::array<unsigned char, 8> keyId_ {};
    std::array<unsigned char, 32> publicKey_ {};
    std::array<unsigned char, 64> secretKey_ {};
};

} // namespace tavirel::test
