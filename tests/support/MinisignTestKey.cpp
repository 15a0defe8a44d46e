/*
 * Makes a random Ed25519 key pair and an 8-byte key id. It writes them in minisign's text formats,
 * base64 encoded with libsodium.
 */
#include "support/MinisignTestKey.h"

#include <sodium.h>

#include <vector>

namespace tavirel::test {

namespace {

std::string base64(const unsigned char* bytes, size_t length)
{
    std::string text(sodium_base64_ENCODED_LEN(length, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes, length, sodium_base64_VARIANT_ORIGINAL);
    // The encoded length counts the terminating NUL that sodium_bin2base64 writes, so one byte is
    // dropped to leave only the text.
    text.resize(text.size() - 1); // the terminating zero
    return text;
}

} // namespace

MinisignTestKey::MinisignTestKey()
{
    // sodium_init returns a negative value only on failure; 1 means it was already initialised.
    if (sodium_init() < 0)
        abort();
    crypto_sign_keypair(publicKey_.data(), secretKey_.data());
    randombytes_buf(keyId_.data(), keyId_.size());
}

std::string MinisignTestKey::publicKey() const
{
    // The public key is 42 bytes: the tag "Ed", the 8-byte id, then the 32-byte key.
    std::vector<unsigned char> raw { 'E', 'd' };
    raw.insert(raw.end(), keyId_.begin(), keyId_.end());
    raw.insert(raw.end(), publicKey_.begin(), publicKey_.end());
    return base64(raw.data(), raw.size());
}

std::string MinisignTestKey::sign(const QByteArray& data, const std::string& trustedComment) const
{
    std::array<unsigned char, 64> hash {};
    // The data is hashed to 64 bytes with BLAKE2b, and that hash is what gets signed. The "ED" tag
    // on the signature line marks this hashed form.
    crypto_generichash(hash.data(), hash.size(), reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()), nullptr, 0);
    std::array<unsigned char, 64> signature {};
    crypto_sign_detached(signature.data(), nullptr, hash.data(), hash.size(), secretKey_.data());

    std::vector<unsigned char> raw { 'E', 'D' };
    raw.insert(raw.end(), keyId_.begin(), keyId_.end());
    raw.insert(raw.end(), signature.begin(), signature.end());

    // The second signature covers the first signature followed by the trusted comment. Changing
    // either of them makes it fail.
    std::vector<unsigned char> global(signature.begin(), signature.end());
    global.insert(global.end(), trustedComment.begin(), trustedComment.end());
    std::array<unsigned char, 64> globalSignature {};
    crypto_sign_detached(globalSignature.data(), nullptr, global.data(), global.size(), secretKey_.data());

    return "untrusted comment: signature from a test key\n" + base64(raw.data(), raw.size()) + "\ntrusted comment: "
        + trustedComment + "\n" + base64(globalSignature.data(), globalSignature.size()) + "\n";
}

} // namespace tavirel::test
