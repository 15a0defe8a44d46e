/*
 * Turns file names between bytes and QString without loss. Well-formed UTF-8 is decoded normally,
 * and characters past U+FFFF become surrogate pairs. Each byte that starts no valid character
 * becomes one unit in U+DC80..U+DCFF, which toBytes turns back into that byte. isUtf8 looks for
 * those units, and runningProgram and environment read their names through fromBytes.
 */
#include "Platform/Files/PathName.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace tavirel {

namespace {

constexpr char16_t escapeBase = 0xDC00;

// The length of the well-formed UTF-8 character at `at` and its code point, or 0 where there is none.
int utf8Character(const unsigned char* at, qsizetype left, char32_t& codePoint)
{
    // Only leads 0xC2..0xF4 start a multibyte character; 0x80..0xC1 and 0xF5..0xFF give 0 at once.
    const unsigned char lead = at[0];
    int length = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        least = 0x80;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        least = 0x800;
        codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        least = 0x10000;
        codePoint = lead & 0x07;
    } else {
        return 0;
    }
    // A character cut short by the end of the bytes is not decoded; its lead byte is escaped
    // instead.
    if (left < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((at[i] & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (at[i] & 0x3F);
    }
    // Overlong forms, surrogates and what lies past the last code point are no characters.
    if (codePoint < least || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

QString PathName::fromBytes(const QByteArray& bytes)
{
    QString name;
    // Each byte yields at most one UTF-16 unit (four bytes give two), so this size is never too
    // small.
    name.reserve(bytes.size());
    const auto* at = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size;) {
        char32_t codePoint = 0;
        const int length = utf8Character(at + i, size - i, codePoint);
        if (length == 0) {
            // Bytes below 0x80 always decode, so the escape lands in U+DC80..U+DCFF; byte 0xFF
            // becomes U+DCFF.
            name.append(QChar(char16_t(escapeBase + at[i])));
            ++i;
            continue;
        }
        // Example: U+1F600 less 0x10000 is 0xF600, which gives the high unit 0xD83D and the low
        // unit 0xDE00.
        if (codePoint >= 0x10000) {
            name.append(QChar(char16_t(0xD800 + ((codePoint - 0x10000) >> 10))));
            name.append(QChar(char16_t(0xDC00 + ((codePoint - 0x10000) & 0x3FF))));
        } else {
            name.append(QChar(char16_t(codePoint)));
        }
        i += length;
    }
    return name;
}

QByteArray PathName::toBytes(const QString& name)
{
    QByteArray bytes;
    // A lower bound, since each unit gives at least one byte.
    bytes.reserve(name.size());
    const qsizetype size = name.size();
    const auto put = [&bytes](char32_t c) {
        if (c < 0x80) {
            bytes.append(char(c));
        } else if (c < 0x800) {
            bytes.append(char(0xC0 | (c >> 6)));
            bytes.append(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            bytes.append(char(0xE0 | (c >> 12)));
            bytes.append(char(0x80 | ((c >> 6) & 0x3F)));
            bytes.append(char(0x80 | (c & 0x3F)));
        } else {
            bytes.append(char(0xF0 | (c >> 18)));
            bytes.append(char(0x80 | ((c >> 12) & 0x3F)));
            bytes.append(char(0x80 | ((c >> 6) & 0x3F)));
            bytes.append(char(0x80 | (c & 0x3F)));
        }
    };
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = name.at(i).unicode();
        // Only a high surrogate followed by a low one is a pair; any other surrogate falls to the
        // branches below.
        if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(name.at(i + 1).unicode())) {
            put(QChar::surrogateToUcs4(unit, name.at(i + 1).unicode()));
            ++i;
        } else if (unit >= escapeBase + 0x80 && unit <= escapeBase + 0xFF) {
            bytes.append(char(unit - escapeBase)); // a byte that was no part of a character
        } else if (QChar::isSurrogate(unit)) {
            // Surrogates outside U+DC80..U+DCFF, such as U+DC41 or a lone high surrogate, become
            // U+FFFD.
            put(0xFFFD); // held by no name the system gave
        } else {
            put(unit);
        }
    }
    return bytes;
}

QString PathName::environment(const char* variable)
{
    const char* value = std::getenv(variable);
    return value ? fromBytes(QByteArray(value)) : QString();
}

bool PathName::isUtf8(const QString& name)
{
    return std::none_of(name.begin(), name.end(), [](QChar c) { return c.unicode() >= escapeBase + 0x80 && c.unicode() <= escapeBase + 0xFF; });
}

QString PathName::runningProgram()
{
    // readlink writes no terminating zero and truncates silently, so a length equal to the buffer
    // is taken as possibly cut and refused.
    QByteArray target(4096, Qt::Uninitialized);
    const ssize_t length = ::readlink("/proc/self/exe", target.data(), size_t(target.size()));
    if (length <= 0 || length >= target.size())
        return { };
    target.truncate(length);
    return fromBytes(target);
}

QString PathName::folderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QStringLiteral(".");
    // Examples: "a/b" gives "a", "/a" gives "/", "a/b/" gives "a/b", and "a" gives ".".
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

} // namespace tavirel
