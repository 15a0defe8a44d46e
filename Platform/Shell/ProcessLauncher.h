#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tavirel {

// Starts programs that outlive this process. Main thread only.
class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    // Starts `program` with `arguments` as they stand (never through a shell's word splitting),
    // detached from this process, inheriting its environment and standard streams. Returns the
    // reason when it could not start, nothing when it did.
    virtual std::optional<QString> startDetached(const QString& program, const QStringList& arguments) = 0;
};

} // namespace tavirel
