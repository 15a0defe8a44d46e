#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace tavirel {

// Locking the session's screen at once, and the session tool that does the same as a fallback.
// Main thread; every call returns within a bounded time.
class ScreenLock {
public:
    virtual ~ScreenLock() = default;

    // Asks the session manager to lock now; true when it answered that it did.
    virtual bool lockImmediately() = 0;
    // Whether the fallback tool is present and executable.
    virtual bool isFallbackToolExecutable() = 0;
    // Runs the fallback tool and waits for it: absent when it exited with status 0, else a description
    // of what went wrong (it could not be started, crashed, timed out or exited with another status).
    virtual std::optional<QString> runFallbackTool() = 0;

    static std::shared_ptr<ScreenLock> system();
};

} // namespace tavirel
