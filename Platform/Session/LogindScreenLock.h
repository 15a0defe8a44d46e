#pragma once

#include "Platform/Session/ScreenLock.h"

namespace tavirel {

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

} // namespace tavirel
