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
    bool placeMendedSinceStart() const override { return mended; }
    std::optional<KeptAside> keptAside() const override { return kept; }
    void remove(const QString& key) override
    {
        writes << QStringLiteral("remove ") + key;
        values.remove(key);
    }
    QStringList keysStartingWith(const QString& prefix) const override { return values.keysStartingWith(prefix); }
    // As a file does: the keys are gone for this run, and the write fails while `failure` is set.
    bool removeAll(const QStringList& keys) override
    {
        Defaults::removeAll(keys);
        if (failure)
            reportWriteFailure(*failure);
        return !failure;
    }
    bool moveEntry(const QString& from, const QString& to, QString* why = nullptr) override
    {
        if (!moveRefused)
            return Defaults::moveEntry(from, to, why);
        if (why)
            *why = *moveRefused;
        return false;
    }

    // Writes of one key since the last clear.
    int writesOf(const QString& key) const { return int(writes.count(QStringLiteral("set ") + key)); }

    MemoryDefaults values;
    QStringList writes;
    // Told before writing (a folder that cannot be written), and at every write while set.
    std::optional<WriteProblem> problem;
    std::optional<WriteProblem> failure;
    // The place a start that saves nothing named is fine by now.
    bool mended = false;
    // A file found unreadable when the suite was opened.
    std::optional<KeptAside> kept;
    // Every move refused, for this reason (a file with no room for a kept-aside copy).
    std::optional<QString> moveRefused;
    // Called after each write, with its key.
    std::function<void(const QString&)> onWrite;
};

} // namespace tavirel::test
