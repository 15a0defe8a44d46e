#pragma once

#include "Core/StoredKeys.h"

#include <QObject>

namespace tavirel {

class Defaults;

// The persisted choice between translucent glass and solid, opaque surfaces, read by every view.
// Main thread only.
class AppearancePreferences final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool liquidGlassEnabled READ liquidGlassEnabled WRITE setLiquidGlassEnabled NOTIFY liquidGlassEnabledChanged)

public:
    // Reads the initial value from `defaults` (kept for the object's lifetime); writes nothing.
    explicit AppearancePreferences(Defaults& defaults, QObject* parent = nullptr);

    bool liquidGlassEnabled() const { return liquidGlassEnabled_; }
    // Every assignment announces willChange(), stores the value, writes it under "liquidGlassEnabled"
    // and then emits liquidGlassEnabledChanged() — also when the value stays the same.
    void setLiquidGlassEnabled(bool enabled);

    // The process-wide instance on the standard defaults, made on first use and never destroyed.
    static AppearancePreferences& shared();

    // The value a store yields at construction: the stored "liquidGlassEnabled" when any value is
    // there, else false only when the legacy "hudAppearance" text is exactly "solid".
    static bool initialValue(const Defaults& defaults);

    static constexpr const char* key = StoredKeys::liquidGlassEnabled;
    static constexpr const char* legacyKey = StoredKeys::hudAppearance;

signals:
    // Before every assignment, while the old value is still readable.
    void willChange();
    // After every assignment, once the new value is stored and written.
    void liquidGlassEnabledChanged(bool enabled);

private:
    Defaults& defaults_;
    bool liquidGlassEnabled_;
};

} // namespace tavirel
