#pragma once

#include "Platform/Log/Log.h"

#include <QString>

namespace tavirel {

// Logs a platform layer's problem when it first appears, and again only after it changed or was
// cleared by a call that went through: a layer asked many times a second (every step of a gesture,
// every poll) logs a lasting failure once instead of flooding the log.
class ProblemLog {
public:
    explicit ProblemLog(const char* categoryName) : category_(categoryName) { }

    void warning(const QString& problem)
    {
        if (isNew(problem))
            Log::warning(category_, problem);
    }
    // For a state that is normal on some machines (a desktop computer has no backlight).
    void info(const QString& problem)
    {
        if (isNew(problem))
            Log::info(category_, problem);
    }
    void clear() { last_.clear(); }

private:
    bool isNew(const QString& problem)
    {
        if (problem == last_)
            return false;
        last_ = problem;
        return true;
    }

    const char* category_;
    QString last_;
};

} // namespace tavirel
