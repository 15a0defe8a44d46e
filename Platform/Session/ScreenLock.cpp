/*
 * Hands out the program's screen lock: each call to system() makes a new LogindScreenLock behind a
 * shared pointer.
 */
#include "Platform/Session/ScreenLock.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include "Platform/Session/LogindScreenLock.h"

namespace tavirel {

std::shared_ptr<ScreenLock> ScreenLock::system()
{
    return std::make_shared<LogindScreenLock>();
}

} // namespace tavirel
