/*
 * Keeps one process-wide login item, made on first use from the application's own, and registers
 * or unregisters either that item or one the caller passes.
 */
#include "Services/LaunchAtLoginService.h"

namespace tavirel {

namespace {

std::shared_ptr<LoginItem>& installedItem()
{
    // A function-local static, so the slot exists whenever any caller first reaches it.
    static std::shared_ptr<LoginItem> item;
    return item;
}

} // namespace

std::shared_ptr<LoginItem> LaunchAtLoginService::loginItem()
{
    auto& item = installedItem();
    // An empty slot, including one emptied by setLoginItem(nullptr), is refilled with the
    // application's own item.
    if (!item)
        item = LoginItem::mainApp();
    return item;
}

void LaunchAtLoginService::setLoginItem(std::shared_ptr<LoginItem> item)
{
    installedItem() = std::move(item);
}

void LaunchAtLoginService::setEnabled(bool enabled)
{
    setEnabled(*loginItem(), enabled);
}

void LaunchAtLoginService::setEnabled(LoginItem& item, bool enabled)
{
    if (enabled)
        item.registerItem();
    else
        item.unregisterItem();
}

} // namespace tavirel
