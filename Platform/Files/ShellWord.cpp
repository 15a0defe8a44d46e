#include "Platform/Files/ShellWord.h"

#include <algorithm>

namespace tavirel {

QString ShellWord::of(const QString& path)
{
    static const QString plain = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-+,:@%");
    if (!path.isEmpty() && std::all_of(path.begin(), path.end(), [](QChar c) { return plain.contains(c); }))
        return path;
    QString quoted = path;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace tavirel
