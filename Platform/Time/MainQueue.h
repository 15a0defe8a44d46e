#pragma once

#include <functional>

namespace tavirel {

// The only way other threads hand work to the main thread: `work` runs on the main thread's event
// loop, in posting order. Safe to call from any thread.
class MainQueue {
public:
    static void post(std::function<void()> work);
};

} // namespace tavirel
