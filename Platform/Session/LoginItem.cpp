/*
 * Supplies the running application's login item on this platform as an AutostartLoginItem, making
 * a fresh shared instance on each call.
 */
#include "Platform/Session/LoginItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <filesystem>
#include <system_error>
#include "Platform/Session/AutostartLoginItem.h"

namespace tavirel {

std::shared_ptr<LoginItem> LoginItem::mainApp()
{
    return std::make_shared<AutostartLoginItem>();
}

} // namespace tavirel
