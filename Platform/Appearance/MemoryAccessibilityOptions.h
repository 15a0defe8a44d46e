#pragma once

#include "Platform/Appearance/AccessibilityOptions.h"

namespace tavirel {

// Fixed settings, changed by hand; for tests, the UI lab and the override variable.
class MemoryAccessibilityOptions final : public AccessibilityOptions {
    Q_OBJECT

public:
    explicit MemoryAccessibilityOptions(AccessibilitySettings settings = { }, QObject* parent = nullptr)
        : AccessibilityOptions(parent), settings_(settings)
    {
    }

    AccessibilitySettings settings() const override { return settings_; }
    // Emits changed() only when something differs.
    void setSettings(const AccessibilitySettings& settings);

private:
    AccessibilitySettings settings_;
};

} // namespace tavirel
