// One two-finger contact frame through the rotation recogniser, the level mapper and the detent tracker,
// as the touch monitor and the gesture monitor run it on every frame of a rotation. Goals: a median of at
// most 0.3 µs per frame and no heap allocation per frame. Global operator new is replaced (AllocationCounting.h) to count
// allocations made inside the measured loop.
#include "AllocationCounting.h"
#include "Core/HapticDetentTracker.h"
#include "Core/RotationGestureRecognizer.h"
#include "Core/RotationVolumeMapper.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <numbers>


namespace {

using namespace tavirel;

constexpr double frameInterval = 1.0 / 120; // a touchpad reporting at 120 Hz
constexpr int framesPerSweep = 40;
constexpr double degreesPerFrame = 3; // every frame reaches the 2.5-degree emission threshold

// A twist of 120 degrees one way and back, fingers 0.2 apart about the pad's centre.
std::array<TwoFingerSample, 2 * framesPerSweep> makeFrames()
{
    std::array<TwoFingerSample, 2 * framesPerSweep> frames {};
    for (int i = 0; i < 2 * framesPerSweep; ++i) {
        const int step = i < framesPerSweep ? i : 2 * framesPerSweep - i;
        const double r = step * degreesPerFrame * std::numbers::pi / 180;
        const double ox = 0.1 * std::cos(r);
        const double oy = 0.1 * std::sin(r);
        frames[i] = { 0.5 - ox, 0.5 - oy, 0.5 + ox, 0.5 + oy };
    }
    return frames;
}

const std::array<TwoFingerSample, 2 * framesPerSweep> frames = makeFrames();

void twoFingerFrame(benchmark::State& state)
{
    RotationGestureRecognizer recognizer;
    const RotationVolumeMapper mapper;
    HapticDetentTracker tracker;
    float level = 0.8f;
    std::size_t next = 0;
    std::size_t emitted = 0;
    std::size_t detents = 0;

    const std::size_t allocationsBefore = allocationCount.load();
    for (auto _ : state) {
        const TwoFingerSample& sample = frames[next];
        next = next + 1 == frames.size() ? 0 : next + 1;
        if (const std::optional<double> degrees = recognizer.add(sample)) {
            ++emitted;
            // The touch monitor delivers the turn with its sign reversed.
            const float delta = mapper.volumeDelta(-*degrees, frameInterval, SensitivityLevel::medium);
            const float newLevel = std::clamp(level + delta, 0.0f, 1.0f);
            if (tracker.feedback(level, newLevel))
                ++detents;
            level = newLevel;
        }
        benchmark::DoNotOptimize(level);
    }
    const std::size_t allocations = allocationCount.load() - allocationsBefore;

    state.counters["allocations_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["emissions_per_frame"] =
        benchmark::Counter(static_cast<double>(emitted), benchmark::Counter::kAvgIterations);
    state.counters["detents_per_frame"] =
        benchmark::Counter(static_cast<double>(detents), benchmark::Counter::kAvgIterations);
}
BENCHMARK(twoFingerFrame)->Unit(benchmark::kNanosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// Keeps the median aggregate so that the figures can be printed once more in one line at the end.
class MedianCapture : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                medianNanoseconds = run.GetAdjustedRealTime();
                const auto found = run.counters.find("allocations_per_frame");
                if (found != run.counters.end())
                    allocationsPerFrame = found->second.value;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    double medianNanoseconds = -1;
    double allocationsPerFrame = -1;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    MedianCapture reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (reporter.medianNanoseconds >= 0) {
        std::printf("two-finger frame: median %.1f ns per frame (goal <= 300 ns), %.3f heap allocations per "
                    "frame (goal 0)\n",
                    reporter.medianNanoseconds, reporter.allocationsPerFrame);
    }
    return 0;
}
