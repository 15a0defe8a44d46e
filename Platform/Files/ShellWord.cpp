#include "Platform/Files/ShellWord.h"

#include "Platform/Files/PathName.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace tavirel {

namespace {

bool isShellPlain(QChar c)
{
    static const QString plain = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-+,:@%");
    return plain.contains(c);
}

// A character written as its bytes in $'…': a byte that is no part of a UTF-8 character, and the
// control characters (C0, DEL and C1), which a terminal or a card would not show as they are.
bool isWrittenAsShellBytes(QChar c)
{
    const char16_t unit = c.unicode();
    return (unit >= 0xDC80 && unit <= 0xDCFF) || unit < 0x20 || unit == 0x7F || (unit >= 0x80 && unit <= 0x9F);
}

QString absoluteForShell(const QString& path)
{
    if (path.startsWith(QLatin1Char('/')))
        return path;
    char* here = ::getcwd(nullptr, 0);
    if (!here)
        return path.startsWith(QLatin1Char('-')) ? QStringLiteral("./") + path : path;
    const QString folder = PathName::fromBytes(QByteArray(here));
    std::free(here);
    if (path == QLatin1String("."))
        return folder;
    return (folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')) + path;
}

} // namespace

QString ShellWord::of(const QString& given)
{
    if (given.isEmpty())
        return QStringLiteral("''");
    const QString path = absoluteForShell(given);
    // The text between characters written as bytes goes bare where it is all plain, else whole in
    // single quotes; each run of characters written as bytes goes in one $'…'.
    QString word;
    for (qsizetype at = 0; at < path.size();) {
        const bool asBytes = isWrittenAsShellBytes(path.at(at));
        qsizetype end = at;
        while (end < path.size() && isWrittenAsShellBytes(path.at(end)) == asBytes)
            ++end;
        const QString part = path.mid(at, end - at);
        if (asBytes) {
            word += QStringLiteral("$'");
            for (const char byte : PathName::toBytes(part))
                word += QStringLiteral("\\x%1").arg(uint(uchar(byte)), 2, 16, QLatin1Char('0'));
            word += QLatin1Char('\'');
        } else if (std::all_of(part.begin(), part.end(), isShellPlain)) {
            word += part;
        } else {
            QString quoted = part;
            quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
            word += QLatin1Char('\'') + quoted + QLatin1Char('\'');
        }
        at = end;
    }
    return word;
}

} // namespace tavirel
