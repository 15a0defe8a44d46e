/*
 * Reads a minisign public key from either its bare base64 line or a whole .pub file. It picks the
 * last line that is not a comment, decodes it with libsodium, and splits the bytes after the "Ed"
 * tag into the key number and the key.
 */
#include "Platform/Update/MinisignPublicKey.h"

#include <sodium.h>

#include <algorithm>

namespace tavirel {

namespace {

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r' || text.front() == '\n'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

} // namespace

std::optional<MinisignPublicKey> MinisignPublicKey::parse(std::string_view text)
{
    // The key is the last line that is not the untrusted comment.
    std::string_view line;
    size_t start = 0;
    // The `<=` lets text without a final newline still yield its last line. A trailing newline
    // adds one empty candidate, which is skipped.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view candidate = trimmed(text.substr(start, end - start));
        if (!candidate.empty() && candidate.rfind("untrusted comment:", 0) != 0)
            line = candidate;
        start = end + 1;
    }
    // sodium_init must succeed before any other libsodium call, so a failure yields no key.
    if (line.empty() || sodium_init() < 0)
        return std::nullopt;

    std::array<unsigned char, 2 + keyIdSize + keySize> raw {};
    size_t length = 0;
    const char* end = nullptr;
    // The line must decode to exactly 42 bytes (2 + 8 + 32), be consumed to its last character,
    // and start with "Ed". Longer input does not fit `raw` and fails to decode.
    if (sodium_base642bin(raw.data(), raw.size(), line.data(), line.size(), nullptr, &length, &end,
            sodium_base64_VARIANT_ORIGINAL)
            != 0
        || length != raw.size() || end != line.data() + line.size() || raw[0] != 'E' || raw[1] != 'd')
        return std::nullopt;

    MinisignPublicKey key;
    std::copy_n(raw.begin() + 2, keyIdSize, key.keyId_.begin());
    std::copy_n(raw.begin() + 2 + keyIdSize, keySize, key.key_.begin());
    return key;
}

} // namespace tavirel
