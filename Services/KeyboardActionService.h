#pragma once

#include "Core/KeyboardShortcutSpec.h"
#include "Core/ZeriAction.h"
#include "Platform/Keys/KeyEvents.h"
#include "Platform/Session/ScreenLock.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace tavirel {

// Performs a rotation or three-finger action in the user's name: locks the screen, or types one
// keyboard shortcut (the action's own, or the user's custom text) as a key press and release, and
// returns the caption the overlay shows. Main thread.
class KeyboardActionService final {
public:
    explicit KeyboardActionService(std::shared_ptr<KeyEvents> keyEvents,
        std::shared_ptr<ScreenLock> screenLock);

    // The caption of what was done: the action's title, or for `customShortcut` the custom text
    // exactly as given; nothing when nothing was done. The custom text is read only for
    // `customShortcut`.
    std::optional<QString> perform(ZeriAction action, const QString& customShortcut);

    // Key name (lower case) to virtual key code, filled once from the shared key table.
    const std::map<std::string, std::uint16_t>& keyCodes() const { return keyCodes_; }

    static std::uint64_t eventFlags(const KeyboardShortcutModifiers& modifiers);

private:
    bool lockComputer();
    // Asks the session manager to lock at once.
    bool lockViaLoginFramework();
    // The session tool; a tool that cannot be run or does not succeed is logged.
    bool lockViaCGSession();
    // Both events are made before either is posted, so a key-down never goes out without its key-up.
    bool post(const KeyboardShortcutSpec& shortcut);

    const std::map<std::string, std::uint16_t> keyCodes_;
    const std::shared_ptr<KeyEvents> keyEvents_;
    const std::shared_ptr<ScreenLock> screenLock_;
};

} // namespace tavirel
