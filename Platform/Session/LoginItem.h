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
    // Whether the item is in place and would start the program at login; nothing when that cannot
    // be told.
    virtual std::optional<bool> isRegistered() const { return std::nullopt; }
    // Where that cannot be told, why, in the words a refused change uses, with what mends it and how to
    // try again with the switch showing `shownOn`; nothing where it can be told, or where no reason is
    // known.
    virtual std::optional<LoginItemError> unreadable(bool shownOn) const
    {
        (void)shownOn;
        return std::nullopt;
    }

    // The running application's own item.
    static std::shared_ptr<LoginItem> mainApp();
};

} // namespace tavirel
