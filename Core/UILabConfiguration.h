#pragma once

namespace tavirel {

// The developer UI lab's switches, read from the process environment afresh at every use.
class UILabConfiguration {
public:
    UILabConfiguration() = delete;

    // True exactly when TAVIREL_UI_LAB is "1": the lab then owns the whole run.
    static bool isEnabled();

    // True while TAVIREL_UI_LAB_SNAPSHOT is set, to any value including the empty text. Glass
    // surfaces then draw their fallback look so that snapshots come out the same everywhere.
    static bool isSnapshot();
};

} // namespace tavirel
