/*
 * Counts each register and unregister call in `calls`, failing ones included; while `failure` is
 * set, both calls throw a copy of it and leave `registered` unchanged.
 */
#include "Platform/Session/MemoryLoginItem.h"
#include "Platform/Session/LoginItem.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <filesystem>
#include <system_error>

namespace tavirel {

void MemoryLoginItem::registerItem()
{
    ++calls;
    if (failure)
        throw *failure;
    registered = true;
}

void MemoryLoginItem::unregisterItem()
{
    ++calls;
    if (failure)
        throw *failure;
    registered = false;
}

} // namespace tavirel
