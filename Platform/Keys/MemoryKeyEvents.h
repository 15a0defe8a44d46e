#pragma once

#include "Platform/Keys/KeyEvents.h"

namespace tavirel {

// In-memory events for tests: records every creation and post in order.
class MemoryKeyEvents final : public KeyEvents {
public:
    struct Entry {
        enum class Kind { createKey, postKey, createSystem, postSystem } kind;
        KeyboardEvent key;
        SystemDefinedEvent system;
    };

    std::optional<KeyboardEvent> createKeyboardEvent(std::uint16_t virtualKey, bool keyDown) override;
    std::optional<SystemDefinedEvent> createSystemDefinedEvent(
        std::uint64_t modifierFlags, int subtype, std::int64_t data1, std::int64_t data2) override;
    void post(const KeyboardEvent& event) override;
    void post(const SystemDefinedEvent& event) override;
    bool canSynthesize() override;

    // Decides which key events can be made; all can when unset.
    void setCreatable(std::function<bool(std::uint16_t virtualKey, bool keyDown)> creatable);
    void setCanSynthesize(bool can);

    std::vector<Entry> entries() const;
    std::vector<KeyboardEvent> postedKeys() const;
    std::vector<SystemDefinedEvent> postedSystemEvents() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    std::function<bool(std::uint16_t, bool)> creatable_;
    bool canSynthesize_ = true;
};

} // namespace tavirel
