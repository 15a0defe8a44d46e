#include "Platform/Session/LoginItemError.h"

namespace tavirel {

LoginItemError::LoginItemError(Code code, const QString& path, const QString& reason)
    : std::runtime_error(textFor(code, path, reason).toStdString())
    , code_(code)
    , path_(path)
    , reason_(reason)
{
}

QString LoginItemError::textFor(Code code, const QString& path, const QString& reason)
{
    switch (code) {
    case Code::folderNotCreated:
        return QStringLiteral("The autostart folder %1 could not be created: %2").arg(path, reason);
    case Code::notWritten:
        return QStringLiteral("The login item %1 could not be written: %2").arg(path, reason);
    case Code::notRemoved:
        return QStringLiteral("The login item %1 could not be removed: %2").arg(path, reason);
    }
    return reason;
}

} // namespace tavirel
