#pragma once

#include <functional>

namespace tavirel {

// What the mock-up's footer buttons ask of the application around it. The UI lab binds them to its
// own private copy of each service: the statistics window (refused while the lab runs), a check on
// the lab's never-started update service, the about panel and the lab's quit. An unset one does
// nothing.
struct AppKitMenuCommands {
    std::function<void()> showStatsWindow;
    std::function<void()> checkForUpdates;
    std::function<void()> showAbout;
    std::function<void()> quit;
};

} // namespace tavirel
