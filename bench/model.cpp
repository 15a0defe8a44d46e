// The application model's share of a rotation step: the gesture monitor's two reports of one step
// (the adjustment, then the new level) through the model's handlers — the statistics count, the tour's
// notifications, the published levels, the watcher's record and the HUD decision — over in-memory
// services and a HUD that only counts. Goal: median at most 2 µs per step.
//   (a) the usual step, no tour showing;
//   (b) the same while the tour shows, with both notifications posted;
//   (c) for comparison, a whole contact frame of a recorded rotation through the gesture monitor and
//       the model (bench_gesture (a) measures the same frame without the model).

#include "Platform/Touchpad/EvdevRecording.h"
#include "Stores/TavirelModel.h"
#include "support/GestureMonitorHarness.h"
#include "support/ModelRig.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include "BenchTiming.h"
#include "FrameTiming.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <vector>
#include "QtBenchmarkMain.h"

using namespace tavirel;
using namespace tavirel::test;
using tavirel::bench::median;
using tavirel::bench::steadySeconds;

namespace {

// A HUD that keeps nothing but counts, so the figure is the model's and not a recorder's.
class CountingHUD final : public FloatingOverlayControlling {
public:
    OverlayPosition position() const override { return position_; }
    void setPosition(OverlayPosition position) override { position_ = position; }
    HUDAppearanceMode appearance() const override { return appearance_; }
    void setAppearance(HUDAppearanceMode appearance) override { appearance_ = appearance; }
    void show(const OverlaySnapshot&) override { ++shows; }
    void hide() override { ++hides; }
    long shows = 0;
    long hides = 0;

private:
    OverlayPosition position_ = OverlayPosition::bottom;
    HUDAppearanceMode appearance_ = HUDAppearanceMode::clearLiquidGlass;
};

// Steps are timed in batches of 64 (reading the clock costs about as much as a step); the figure is the
// median over batches of the time per step.
double stepMedianMicroseconds(bool tourShows, long* decisions)
{
    constexpr int batch = 64;
    ModelRig rig;
    auto hud = std::make_shared<CountingHUD>();
    rig.overlay = hud;
    TavirelModel& model = rig.make();
    std::vector<double> perStep;
    model.setShowOnboarding(tourShows);
    GestureMonitor& monitor = *model.gestureMonitor();
    float level = 0.5f;
    for (int b = 0; b < 400; ++b) {
        const double start = steadySeconds();
        for (int i = 0; i < batch; ++i) {
            // A step of 0.8 points, up and down, so the whole percent keeps changing.
            level += (b % 2 == 0) ? 0.008f : -0.008f;
            monitor.onAdjustment(ControlTarget::volume, 0.8, false);
            monitor.onVolumeChanged(OverlaySnapshot(ControlTarget::volume, level, false, 3.0));
        }
        perStep.push_back((steadySeconds() - start) / batch);
    }
    *decisions = hud->shows + hud->hides;
    return median(perStep) * 1e6;
}

// (a) with the argument 0, (b) with 1.
void BM_ModelStep(benchmark::State& state)
{
    const bool tourShows = state.range(0) != 0;
    double figure = 0;
    long decisions = 0;
    for (auto _ : state)
        figure = stepMedianMicroseconds(tourShows, &decisions);
    state.counters["median_us"] = figure;
    if (tourShows)
        std::printf("model (b) the same step while the tour shows (two notifications posted): median %.3f µs\n", figure);
    else
        std::printf("model (a) one rotation step through the model's handlers: median %.3f µs (goal <= 2 µs; %ld HUD "
                    "decisions)\n",
            figure, decisions);
}
BENCHMARK(BM_ModelStep)->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond);

// (c) Timed as bench_gesture (a) times its frames.
void BM_FrameThroughGestureAndModel(benchmark::State& state)
{
    const auto path = std::filesystem::path(__FILE__).parent_path() / "../tests/fixtures/rotate-clockwise-slow.evemu";
    std::vector<double> perFrame;
    for (auto _ : state) {
        state.PauseTiming();
        auto recording = EvdevRecording::loadEvemu(path.string());
        if (!recording) {
            std::printf("model (c) skipped: %s cannot be read (run from the build folder)\n", path.c_str());
            state.SkipWithError("fixture missing");
            return;
        }
        ModelRig rig;
        rig.overlay = std::make_shared<CountingHUD>();
        ClockScheduler gestureScheduler(rig.touchpadClock);
        rig.gestureScheduler = &gestureScheduler;
        rig.touchpads.plugIn(std::move(*recording));
        TavirelModel& model = rig.make();
        model.start();
        state.ResumeTiming();
        tavirel::bench::timeFramesInBatches(rig.touchpads, perFrame, [&rig] { rig.audio->clearCalls(); });
        model.gestureMonitor()->stop();
    }
    const double figure = median(perFrame) * 1e6;
    state.counters["median_us"] = figure;
    std::printf("model (c) CPU per contact frame through the gesture monitor and the model: median %.2f µs "
                "(beside bench_gesture (a), the same frame without the model)\n",
        figure);
}
BENCHMARK(BM_FrameThroughGestureAndModel)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

TAVIREL_QT_BENCHMARK_MAIN()
