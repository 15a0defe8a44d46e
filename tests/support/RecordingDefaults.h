#pragma once

#include "Platform/Settings/Defaults.h"
#include "Platform/Settings/MemoryDefaults.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace tavirel::test {

// In-memory settings that write down every write and removal as "set <key>" or "remove <key>", in order.
class RecordingDefaults final : public Defaults {
public:
    std::optional<DefaultsValue> value(const QString& key) const override { return values.value(key); }
    void setValue(const QString& key, const DefaultsValue& value) override
    {
        writes << QStringLiteral("set ") + key;
        values.setValue(key, value);
        if (failure)
            reportWriteFailure(*failure);
        else if (!problem)
            reportWriteSuccess();
        if (onWrite)
            onWrite(key);
    }
    std::optional<WriteProblem> writeProblem() const override { return problem; }
    std::optional<KeptAside> keptAside() const override { return kept; }
    void remove(const QString& key) override
    {
        writes << QStringLiteral("remove ") + key;
        values.remove(key);
    }
    QStringList keysStartingWith(const QString& prefix) const override { return values.keysStartingWith(prefix); }

    // Writes of one key since the last clear.
    int writesOf(const QString& key) const { return int(writes.count(QStringLiteral("set ") + key)); }

    MemoryDefaults values;
    QStringList writes;
    // Told before writing (a folder that cannot be written), and at every write while set.
    std::optional<WriteProblem> problem;
    std::optional<WriteProblem> failure;
    // A file found unreadable when the suite was opened.
    std::optional<KeptAside> kept;
    // Called after each write, with its key.
    std::function<void(const QString&)> onWrite;
};

} // namespace tavirel::test
