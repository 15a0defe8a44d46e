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

// logind: org.freedesktop.login1.Session.Lock on this session over the system bus (which honours
// DBUS_SYSTEM_BUS_ADDRESS); the fallback is `loginctl lock-session`, started with an argument list.
class LogindScreenLock final : public ScreenLock {
public:
    // An empty `toolPath` looks loginctl up on PATH.
    explicit LogindScreenLock(QString toolPath = { }, int timeoutMs = defaultTimeoutMs);

    bool lockImmediately() override;
    bool isFallbackToolExecutable() override;
    std::optional<QString> runFallbackTool() override;

    static constexpr int defaultTimeoutMs = 2000;
    static QStringList fallbackArguments() { return { QStringLiteral("lock-session") }; }

private:
    QString toolPath() const;

    QString toolPath_;
    int timeoutMs_;
};

// For tests and the UI lab: never locks anything.
class MemoryScreenLock final : public ScreenLock {
public:
    bool lockImmediately() override
    {
        ++lockCalls;
        return sessionLockSucceeds;
    }
    bool isFallbackToolExecutable() override { return toolExecutable; }
    std::optional<QString> runFallbackTool() override
    {
        ++toolRuns;
        return toolError;
    }

    bool sessionLockSucceeds = true;
    bool toolExecutable = true;
    std::optional<QString> toolError;
    int lockCalls = 0;
    int toolRuns = 0;
};

} // namespace tavirel
