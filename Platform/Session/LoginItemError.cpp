/*
 * Builds the error's text once, in the constructor, and hands it to std::runtime_error, so what()
 * gives the code's sentence with the path and reason, followed by the remedy when one is given.
 */
#include "Platform/Session/LoginItemError.h"

namespace tavirel {

LoginItemError::LoginItemError(Code code, const QString& path, const QString& reason, const QString& remedy)
    : std::runtime_error(textFor(code, path, reason, remedy).toStdString())
    , code_(code)
    , path_(path)
    , reason_(reason)
    , remedy_(remedy)
{
}

QString LoginItemError::textFor(Code code, const QString& path, const QString& reason, const QString& remedy)
{
    // The text starts as the bare reason, which the switch replaces for each known code.
    QString text = reason;
    switch (code) {
    case Code::folderNotCreated:
        text = QStringLiteral("The autostart folder %1 could not be created: %2").arg(path, reason);
        break;
    case Code::notWritten:
        text = QStringLiteral("The login item %1 could not be written: %2").arg(path, reason);
        break;
    case Code::notRemoved:
        text = QStringLiteral("The login item %1 could not be removed: %2").arg(path, reason);
        break;
    case Code::notRead:
        text = QStringLiteral("The login item %1 cannot be read: %2").arg(path, reason);
        break;
    }
    if (remedy.isEmpty())
        return text;
    // Example: notRead with path p, reason r and remedy m gives "The login item p cannot be read:
    // r. m".
    return text + QStringLiteral(". ") + remedy;
}

} // namespace tavirel
