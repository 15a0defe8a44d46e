#pragma once

#include "Platform/Keys/KeyEvents.h"

#include <QString>

#include <mutex>

namespace tavirel {

// Key events through a virtual keyboard made with /dev/uinput, for sessions where the X server
// cannot inject input (Wayland). The device is made once, when this object is created, so the
// compositor has picked it up before the first shortcut. Modifiers held on the user's own keyboard
// cannot be lifted from here: they belong to another device.
class UinputKeyEvents final : public KeyEvents {
public:
    static constexpr const char* defaultPath = "/dev/uinput";

    // Null when the node cannot be opened for writing or the device cannot be made.
    static std::unique_ptr<UinputKeyEvents> create(const QString& path = QString::fromLatin1(defaultPath));
    ~UinputKeyEvents() override;

    std::optional<KeyboardEvent> createKeyboardEvent(std::uint16_t virtualKey, bool keyDown) override;
    std::optional<SystemDefinedEvent> createSystemDefinedEvent(
        std::uint64_t modifierFlags, int subtype, std::int64_t data1, std::int64_t data2) override;
    void post(const KeyboardEvent& event) override;
    void post(const SystemDefinedEvent& event) override;
    bool canSynthesize() override { return true; }

private:
    explicit UinputKeyEvents(int fd);
    void emitKey(std::uint16_t code, bool down);
    void sync();

    std::mutex mutex_;
    int fd_;
};

} // namespace tavirel
