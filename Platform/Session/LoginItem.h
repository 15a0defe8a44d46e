#pragma once

#include "Platform/Session/LoginItemError.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace tavirel {

// The application as a login item. Both operations throw LoginItemError; neither reads the item's
// current state first. Main thread.
class LoginItem {
public:
    virtual ~LoginItem() = default;

    virtual void registerItem() = 0;
    virtual void unregisterItem() = 0;

    // The running application's own item.
    static std::shared_ptr<LoginItem> mainApp();
};

} // namespace tavirel
