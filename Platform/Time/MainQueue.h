#pragma once

#include <functional>
#include <memory>

namespace tavirel {

// The only way other threads hand work to the main thread: `work` runs on the main thread's event
// loop, in posting order. Safe to call from any thread.
class MainQueue {
public:
    static void post(std::function<void()> work);

    // The same for work handed over again and again, such as for every frame of a touchpad: `run` is
    // called with the context on the main thread, and the context is kept alive until then. The events
    // that carry such work are recycled, so once a few have been delivered, posting allocates nothing.
    static void post(void (*run)(void* context), std::shared_ptr<void> context);
};

} // namespace tavirel
