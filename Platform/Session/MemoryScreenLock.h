/*
 * Answers each ScreenLock call from its fields and counts the lock and tool calls; leaving
 * toolError empty makes the fallback run read as a success.
 */
#pragma once

#include "Platform/Session/ScreenLock.h"

namespace tavirel {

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
