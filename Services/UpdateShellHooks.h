#pragma once

#include <functional>
#include <string>

namespace tavirel {

// What the update service asks of the application around it; the composition root binds these to
// the application shell and the desktop. An unset hook does nothing.
struct UpdateShellHooks {
    // Lets every later termination request end the process (statistics are saved first).
    std::function<void()> allowTerminationForUpdate;
    // Opens an http or https address in the default browser.
    std::function<void(const std::string& address)> openURL;
};

} // namespace tavirel
