// One HUD update, from a snapshot to the finished repaint, offscreen: the controller's show() with a
// new percentage (so the view is rebuilt) followed by a synchronous paint of the panel. Goals: a median
// of at most 2 ms at scale 1 and at scale 2, and sixty updates a second for two seconds keeping the main
// thread below 25 % busy (CPU time of the thread over wall time, not time asleep).
#include "Platform/Time/Scheduler.h"
#include "Platform/Display/Screens.h"
#include "Views/HUD/OverlayWindowController.h"
#include "support/ScaleTwoRun.h"

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include "BenchTiming.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>
#include "Platform/Display/MemoryScreens.h"
#include "Platform/Time/QtScheduler.h"
#include "Platform/Time/VirtualScheduler.h"

using namespace tavirel;
using tavirel::bench::threadCpuSeconds;

namespace {

const ScreenFrames screen { QRect(0, 0, 1440, 900), QRect(0, 25, 1440, 875) };

OverlaySnapshot snapshotFor(int step)
{
    // A new whole percent every step, so every update redraws.
    return OverlaySnapshot(ControlTarget::volume, static_cast<float>(step % 101) / 100.0f, false, step * 2.0);
}

// The panel paints into its own backing store, at the pixel ratio of the screen (QT_SCALE_FACTOR).
struct Updater {
    VirtualScheduler scheduler;
    MemoryScreens screens { { screen }, QPoint(100, 100) };
    OverlayWindowController controller { scheduler, screens, nullptr, { }, { }, { } };
    int step = 0;

    Updater()
    {
        controller.show(snapshotFor(step++));
        scheduler.advance(0.4); // past the appear animation
        QCoreApplication::processEvents(); // the panel is exposed and has its backing store
    }

    // The same road as on screen: show() marks what changed, the event loop's update request paints
    // it into the backing store and flushes it.
    void update()
    {
        controller.show(snapshotFor(step++));
        QCoreApplication::processEvents();
    }
};

double medianUpdateMilliseconds(int count)
{
    Updater updater;
    for (int i = 0; i < 20; ++i) // warm caches: fonts, shadow images
        updater.update();
    std::vector<double> times;
    times.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const auto start = std::chrono::steady_clock::now();
        updater.update();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Sixty shows a second through the real event loop, which repaints the panel as it would on screen.
double busyShareAtSixtyHertz(double seconds)
{
    QtScheduler& scheduler = QtScheduler::shared();
    MemoryScreens screens({ screen }, QPoint(100, 100));
    OverlayWindowController controller(scheduler, screens, nullptr, { }, { }, { });
    int step = 0;
    QEventLoop loop;
    const double cpuStart = threadCpuSeconds();
    const auto wallStart = std::chrono::steady_clock::now();
    ScheduledToken updates = scheduler.every(1.0 / 60.0, 0, [&] { controller.show(snapshotFor(step++)); });
    ScheduledToken end = scheduler.after(seconds, [&] { loop.quit(); });
    loop.exec();
    const double cpu = threadCpuSeconds() - cpuStart;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    std::printf("60 Hz for %.1f s: %d updates, %d paints, main thread busy %.1f %% (goal < 25 %%)\n", wall, step,
                controller.panel() ? controller.panel()->paintCount() : 0, 100.0 * cpu / wall);
    return cpu / wall;
}

void BM_HUDUpdate(benchmark::State& state)
{
    Updater updater;
    for (auto _ : state)
        updater.update();
}
BENCHMARK(BM_HUDUpdate)->Unit(benchmark::kMicrosecond);

} // namespace

constexpr const char* childVariable = "TAVIREL_BENCH_HUD_SCALE_RUN";

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool child = test::isScaleTwoRun(childVariable);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    const double ratio = app.devicePixelRatio();
    std::printf("HUD update at scale %.0f: median %.3f ms (goal <= 2 ms)\n", ratio, medianUpdateMilliseconds(500));
    std::fflush(stdout);
    if (child)
        return 0;
    test::runAtScaleTwo(childVariable, { QStringLiteral("--benchmark_filter=^$") }, 120000);
    busyShareAtSixtyHertz(2.0);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
