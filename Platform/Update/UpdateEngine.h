#pragma once

#include <string>

namespace tavirel {

// Finds, fetches, checks and installs new releases of the program, and reports every step to its
// UpdateEngineDelegate. Main thread only.
class UpdateEngine {
public:
    virtual ~UpdateEngine() = default;

    // The name that heads the update log lines.
    virtual std::string name() const = 0;
    // Arms the scheduled checks and reports an install that an earlier run finished. Throws UpdateError.
    virtual void start() = 0;
    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool enabled) = 0;
    // A check on the user's behalf.
    virtual void checkForUpdates() = 0;
    // Installs the update that was fetched and prepared earlier, without offering it again; reports an
    // updater error when there is none.
    virtual void installDownloadedUpdate() = 0;
};

} // namespace tavirel
