#include "Platform/Keys/KeyEvents.h"

#include "Platform/Keys/UinputKeyEvents.h"
#include "Platform/Keys/X11KeyEvents.h"

#include <QtGlobal>

namespace tavirel {

namespace {

std::shared_ptr<KeyEvents> makeSessionBackend()
{
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (wayland)
        if (auto uinput = UinputKeyEvents::create())
            return uinput;
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        if (auto x11 = X11KeyEvents::create())
            return x11;
    if (!wayland)
        if (auto uinput = UinputKeyEvents::create())
            return uinput;
    return nullptr;
}

// Picks the backend on first use and keeps it; while there is none, every use looks again.
class SessionKeyEvents final : public KeyEvents {
public:
    std::optional<KeyboardEvent> createKeyboardEvent(std::uint16_t virtualKey, bool keyDown) override
    {
        auto b = backend();
        return b ? b->createKeyboardEvent(virtualKey, keyDown) : std::nullopt;
    }
    std::optional<SystemDefinedEvent> createSystemDefinedEvent(
        std::uint64_t modifierFlags, int subtype, std::int64_t data1, std::int64_t data2) override
    {
        auto b = backend();
        return b ? b->createSystemDefinedEvent(modifierFlags, subtype, data1, data2) : std::nullopt;
    }
    void post(const KeyboardEvent& event) override
    {
        if (auto b = backend())
            b->post(event);
    }
    void post(const SystemDefinedEvent& event) override
    {
        if (auto b = backend())
            b->post(event);
    }
    bool canSynthesize() override { return backend() != nullptr; }

private:
    std::shared_ptr<KeyEvents> backend()
    {
        {
            std::lock_guard lock(mutex_);
            if (backend_)
                return backend_;
        }
        auto made = makeSessionBackend();
        std::lock_guard lock(mutex_);
        if (!backend_)
            backend_ = std::move(made);
        return backend_;
    }

    std::mutex mutex_;
    std::shared_ptr<KeyEvents> backend_;
};

} // namespace

std::shared_ptr<KeyEvents> KeyEvents::system()
{
    static const std::shared_ptr<KeyEvents> instance = std::make_shared<SessionKeyEvents>();
    return instance;
}

} // namespace tavirel
