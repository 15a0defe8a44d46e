#pragma once

#include <QProcess>
#include <QStringList>

namespace tavirel::test {

// Plays input on the test display as a person would, through the X server: true when xdotool ran and
// succeeded.
inline bool xdotool(const QStringList& arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

} // namespace tavirel::test
