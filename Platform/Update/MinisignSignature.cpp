/*
 * Parses a four-line .minisig file into its key number, Ed25519 signature, trusted comment and
 * global signature, then checks a file's BLAKE2b-512 hash against a public key. verify works in
 * order: it compares the key number, then checks the signature over the hash, then checks the
 * global signature over the signature bytes followed by the comment. trustedVersion reads a single
 * field out of the comment kept by parse.
 */
#include "Platform/Update/MinisignSignature.h"

#include <sodium.h>

#include <algorithm>
#include <vector>

namespace tavirel {

namespace {

constexpr std::string_view untrustedHead = "untrusted comment:";
constexpr std::string_view trustedHead = "trusted comment: ";

// Splits on '\n' and strips one '\r' per line. Trailing empty lines are dropped, so a file ending
// in newlines still counts as four lines. An empty line in the middle stays and makes parse refuse
// the text.
std::vector<std::string_view> lines(std::string_view text)
{
    std::vector<std::string_view> result;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        result.push_back(line);
        start = end + 1;
    }
    while (!result.empty() && result.back().empty())
        result.pop_back();
    return result;
}

// True only when the whole text decodes to exactly N bytes. Shorter data, longer data, or
// characters left undecoded all give false.
template <size_t N>
bool decodeExactly(std::string_view base64, std::array<unsigned char, N>& out)
{
    size_t length = 0;
    const char* end = nullptr;
    return sodium_base642bin(out.data(), out.size(), base64.data(), base64.size(), nullptr, &length, &end,
               sodium_base64_VARIANT_ORIGINAL)
        == 0
        && length == N && end == base64.data() + base64.size();
}

} // namespace

std::optional<MinisignSignature> MinisignSignature::parse(std::string_view text)
{
    if (sodium_init() < 0)
        return std::nullopt;
    const auto all = lines(text);
    if (all.size() != 4 || all[0].rfind(untrustedHead, 0) != 0 || all[2].rfind(trustedHead, 0) != 0)
        return std::nullopt;

    std::array<unsigned char, 2 + MinisignPublicKey::keyIdSize + 64> raw {};
    MinisignSignature signature;
    // `raw` is 74 bytes: a 2-byte tag, the 8-byte key number and the 64-byte signature. Only the
    // "ED" tag (pre-hashed) is accepted, so a legacy "Ed" signature is refused here.
    if (!decodeExactly(all[1], raw) || raw[0] != 'E' || raw[1] != 'D' || !decodeExactly(all[3], signature.globalSignature_))
        return std::nullopt;
    std::copy_n(raw.begin() + 2, MinisignPublicKey::keyIdSize, signature.keyId_.begin());
    std::copy_n(raw.begin() + 2 + MinisignPublicKey::keyIdSize, 64, signature.signature_.begin());
    signature.trustedComment_ = std::string(all[2].substr(trustedHead.size()));
    return signature;
}

MinisignSignature::Verdict MinisignSignature::verify(const MinisignPublicKey& key, const FileHash& fileHash) const
{
    // A different key number ends the check before any cryptography runs.
    if (keyId_ != key.keyId())
        return Verdict::otherKey;
    if (crypto_sign_verify_detached(signature_.data(), fileHash.data(), fileHash.size(), key.key().data()) != 0)
        return Verdict::badSignature;
    // The trusted comment is signed together with the file's signature, so neither can be swapped.
    std::vector<unsigned char> global(signature_.begin(), signature_.end());
    global.insert(global.end(), trustedComment_.begin(), trustedComment_.end());
    if (crypto_sign_verify_detached(globalSignature_.data(), global.data(), global.size(), key.key().data()) != 0)
        return Verdict::badSignature;
    return Verdict::valid;
}

std::optional<std::string> MinisignSignature::trustedVersion() const
{
    constexpr std::string_view field = "version:";
    std::optional<std::string> version;
    size_t start = 0;
    const std::string_view comment = trustedComment_;
    // Tokens are split on spaces and tabs. "version:1.2 version:1.3" yields none rather than
    // either value, and a bare "version:" yields an empty string.
    while (start < comment.size()) {
        size_t end = comment.find_first_of(" \t", start);
        if (end == std::string_view::npos)
            end = comment.size();
        const std::string_view token = comment.substr(start, end - start);
        if (token.rfind(field, 0) == 0) {
            if (version)
                return std::nullopt;
            version = std::string(token.substr(field.size()));
        }
        start = end + 1;
    }
    return version;
}

} // namespace tavirel
