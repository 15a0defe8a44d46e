#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tavirel {

// The small shell loop that starts the program again once this process has ended: it checks every
// 0.1 s whether the process identifier still exists and then executes the program. The program's path
// is the loop's first positional argument, quoted where it is used, so no character of the path is
// ever read as shell text.
namespace RelaunchHelper {

inline constexpr const char* shell = "/bin/sh";

// The shell's arguments: "-c", the loop, "sh" (the loop's name), then the program's path.
QStringList arguments(qint64 processId, const QString& executablePath);

// The path to start again: the program through the install's `current` link when it runs from a
// versioned install (<prefix>/versions/<version>/bin/<name> beside <prefix>/current), so that a
// relaunch after an update starts the new version; otherwise the program's own path.
QString executableToRelaunch(const QString& runningExecutable);

// Why the helper could not start the program at `executablePath`, or nothing where it can: no path at
// all, or one that is not UTF-8, which the arguments handed to the helper cannot carry byte for byte.
std::optional<QString> whyNotStartable(const QString& executablePath);

} // namespace RelaunchHelper

} // namespace tavirel
