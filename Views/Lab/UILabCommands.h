#pragma once

#include <functional>

namespace tavirel {

// What the UI lab asks of the application shell around it. An unset one does nothing.
struct UILabCommands {
    // Ends the program with this exit status (0 after success, 1 after an error line).
    std::function<void(int status)> quit;
    // The shell's statistics window command, which refuses while the lab runs.
    std::function<void()> showStatsWindow;
    // The application's standard about panel.
    std::function<void()> showAbout;
};

} // namespace tavirel
