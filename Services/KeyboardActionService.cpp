/*
 * Turns a gesture action into system input: locking tries the immediate session lock, then the
 * fallback tool, while other actions become a key name plus modifiers, looked up in a code map
 * built once, and posted as a down/up pair.
 */
#include "Services/KeyboardActionService.h"

#include "Core/KeyCodeTable.h"
#include "Platform/Locale/TextFromUtf8.h"
#include "Platform/Log/Log.h"

namespace tavirel {

namespace {

// Builds the name-to-code map; emplace keeps the first entry when the table repeats a name.
std::map<std::string, std::uint16_t> makeKeyCodes()
{
    std::map<std::string, std::uint16_t> codes;
    for (const KeyCodeEntry& entry : KeyCodeTable::entries)
        codes.emplace(std::string(entry.name), entry.code);
    return codes;
}

} // namespace

KeyboardActionService::KeyboardActionService(std::shared_ptr<KeyEvents> keyEvents, std::shared_ptr<ScreenLock> screenLock)
    : keyCodes_(makeKeyCodes())
    , keyEvents_(std::move(keyEvents))
    , screenLock_(std::move(screenLock))
{
}

std::optional<QString> KeyboardActionService::perform(ZeriAction action, const QString& customShortcut)
{
    if (action == ZeriAction::none)
        return std::nullopt;
    if (action == ZeriAction::lockComputer)
        return lockComputer() ? std::optional<QString>(textFromUtf8(title(action))) : std::nullopt;

    // Only when shortcut(action) yields nothing is the custom text parsed; an unparsable text ends
    // with no caption.
    std::optional<KeyboardShortcutSpec> spec = shortcut(action);
    if (!spec)
        spec = KeyboardShortcutSpec::parse(customShortcut.toStdString());
    if (!spec || !post(*spec))
        return std::nullopt;
    // The custom text is returned as given, not as parsed, so the caption keeps the user's
    // spelling; any other action shows its title even if its keys came from the custom text.
    return action == ZeriAction::customShortcut ? customShortcut : textFromUtf8(title(action));
}

std::uint64_t KeyboardActionService::eventFlags(const KeyboardShortcutModifiers& modifiers)
{
    // Each modifier maps independently to its event-flag bit; an empty set gives zero flags.
    std::uint64_t flags = 0;
    if (modifiers.contains(KeyboardShortcutModifier::ctrl))
        flags |= KeyEventFlag::ctrl;
    if (modifiers.contains(KeyboardShortcutModifier::alt))
        flags |= KeyEventFlag::alt;
    if (modifiers.contains(KeyboardShortcutModifier::super))
        flags |= KeyEventFlag::super;
    if (modifiers.contains(KeyboardShortcutModifier::shift))
        flags |= KeyEventFlag::shift;
    return flags;
}

bool KeyboardActionService::post(const KeyboardShortcutSpec& shortcut)
{
    const auto code = keyCodes_.find(shortcut.key);
    // An unknown key name posts nothing and reports failure.
    if (code == keyCodes_.end())
        return false;
    const std::uint64_t flags = eventFlags(shortcut.modifiers);

    auto down = keyEvents_->createKeyboardEvent(code->second, true);
    auto up = keyEvents_->createKeyboardEvent(code->second, false);
    if (!down || !up)
        return false;
    // Both events carry the same flags, so the release keeps the modifiers of the press.
    down->flags = flags;
    up->flags = flags;
    keyEvents_->post(*down);
    keyEvents_->post(*up);
    return true;
}

bool KeyboardActionService::lockComputer()
{
    if (lockViaLoginFramework())
        return true;
    return lockViaCGSession();
}

bool KeyboardActionService::lockViaLoginFramework()
{
    return screenLock_->lockImmediately();
}

bool KeyboardActionService::lockViaCGSession()
{
    if (!screenLock_->isFallbackToolExecutable())
        return false;
    // A returned error text means the tool did not succeed; it is logged and the lock counts as
    // not done.
    if (const auto error = screenLock_->runFallbackTool()) {
        Log::console(QStringLiteral("Tavirel lock screen action failed: ") + *error);
        return false;
    }
    return true;
}

} // namespace tavirel
