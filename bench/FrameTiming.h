#pragma once

#include "BenchTiming.h"
#include "Platform/Touchpad/ReplayMultitouchDevices.h"

#include <QCoreApplication>

#include <functional>
#include <vector>

namespace tavirel::bench {

// Plays every remaining frame of `touchpads`, letting the main thread handle each before the next, and
// appends the thread's CPU per frame for each full batch of 16 (the CPU clock costs about as much as a
// frame to read). `betweenBatches` runs after each batch, outside the figure it belongs to.
inline void timeFramesInBatches(ReplayMultitouchDevices& touchpads, std::vector<double>& perFrame,
    const std::function<void()>& betweenBatches)
{
    constexpr int batch = 16;
    for (bool more = true; more;) {
        const double start = threadCpuSeconds();
        int frames = 0;
        for (; frames < batch && (more = touchpads.deliverNextFrame()); ++frames)
            QCoreApplication::processEvents();
        if (frames == batch)
            perFrame.push_back((threadCpuSeconds() - start) / batch);
        betweenBatches();
    }
}

} // namespace tavirel::bench
