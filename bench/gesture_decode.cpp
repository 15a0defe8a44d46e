// One touchpad contact frame from its decoded evdev events through the contact decoder, the contact source
// (backend, coalescer, hand-over to the main thread) and the trackpad touch monitor, as on every frame of a
// two-finger rotation. Prints the median CPU time per frame (goal for the whole road of a rotation:
// <= 2 µs) and the heap allocations per frame (goal: none).
#include "AllocationCounting.h"
#include "Platform/Touchpad/EvdevContactDecoder.h"
#include "Platform/Touchpad/MultitouchDevices.h"
#include "Services/TrackpadTouchMonitor.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <benchmark/benchmark.h>
#include <linux/input.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <string>
#include "Platform/Time/ManualUptime.h"


namespace {

using namespace tavirel;

constexpr double frameInterval = 0.007;
constexpr int framesPerSweep = 40;
constexpr double degreesPerFrame = 3; // every frame reaches the recogniser's emission threshold

// A clickpad of 1216 x 680 units with five slots.
EvdevTouchpadAxes clickpad()
{
    EvdevTouchpadAxes axes;
    axes.slot = { true, 0, 4, 0 };
    axes.positionX = { true, 0, 1216, 12 };
    axes.positionY = { true, 0, 680, 12 };
    axes.touchMajor = { true, 0, 1216, 12 };
    return axes;
}

// The events of a twist of 120 degrees one way and back, in frames of seven events (two slots' positions
// and the report), as the kernel sends them once both fingers are down.
struct Stream {
    std::vector<EvdevEvent> landing;
    std::vector<EvdevEvent> frames;
};

Stream makeStream()
{
    Stream stream;
    stream.landing = { { 0, EV_ABS, ABS_MT_SLOT, 0 }, { 0, EV_ABS, ABS_MT_TRACKING_ID, 10 },
        { 0, EV_ABS, ABS_MT_TOUCH_MAJOR, 120 }, { 0, EV_ABS, ABS_MT_SLOT, 1 }, { 0, EV_ABS, ABS_MT_TRACKING_ID, 11 },
        { 0, EV_ABS, ABS_MT_TOUCH_MAJOR, 110 } };
    for (int i = 0; i < 2 * framesPerSweep; ++i) {
        const int step = i < framesPerSweep ? i : 2 * framesPerSweep - i;
        const double r = step * degreesPerFrame * std::numbers::pi / 180;
        const double ox = 0.1 * std::cos(r);
        const double oy = 0.1 * std::sin(r);
        auto x = [](double v) { return static_cast<int32_t>(std::lround(v * 1216)); };
        auto y = [](double v) { return static_cast<int32_t>(std::lround((1 - v) * 680)); };
        stream.frames.insert(stream.frames.end(),
            { { 0, EV_ABS, ABS_MT_SLOT, 0 }, { 0, EV_ABS, ABS_MT_POSITION_X, x(0.5 - ox) },
                { 0, EV_ABS, ABS_MT_POSITION_Y, y(0.5 - oy) }, { 0, EV_ABS, ABS_MT_SLOT, 1 },
                { 0, EV_ABS, ABS_MT_POSITION_X, x(0.5 + ox) }, { 0, EV_ABS, ABS_MT_POSITION_Y, y(0.5 + oy) },
                { 0, EV_SYN, SYN_REPORT, 0 } });
    }
    return stream;
}

const Stream stream = makeStream();

// A decoder that has seen both fingers land, and the position of the next frame in the stream.
struct StreamDecoder {
    StreamDecoder()
    {
        for (const auto& event : stream.landing)
            decoder.feed(event);
    }

    void decodeNextFrame()
    {
        bool complete = false;
        while (!complete) {
            complete = decoder.feed(stream.frames[next]);
            next = next + 1 == stream.frames.size() ? 0 : next + 1;
        }
    }

    EvdevContactDecoder decoder { clickpad() };
    std::size_t next = 0;
};

// A touchpad whose frames the benchmark hands in itself, in place of a reader thread.
class BenchDevice final : public MultitouchDevice {
public:
    void registerContactFrameCallback(FrameCallback callback) override { callback_ = std::move(callback); }
    void unregisterContactFrameCallback() override { callback_ = nullptr; }
    int start() override { return 0; }
    int stop() override { return 0; }
    void deliver(std::span<const TrackpadContact> contacts, double time) { callback_(contacts, time); }

private:
    FrameCallback callback_;
};

class BenchDevices final : public MultitouchDevices {
public:
    std::vector<std::shared_ptr<MultitouchDevice>> createDeviceList() override { return { device }; }
    std::unique_ptr<Observation> observeDevices(std::function<void()> onChange) override
    {
        return addObserver(std::move(onChange));
    }
    std::shared_ptr<BenchDevice> device = std::make_shared<BenchDevice>();
};

struct Counters {
    std::size_t frames = 0;
    std::size_t emitted = 0;
};

void report(benchmark::State& state, std::size_t allocations, const Counters& counters)
{
    state.counters["allocations_per_frame"]
        = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["rotations_per_frame"]
        = benchmark::Counter(static_cast<double>(counters.emitted), benchmark::Counter::kAvgIterations);
}

// The evdev events of one frame through the decoder only.
void decodeFrame(benchmark::State& state)
{
    StreamDecoder input;
    Counters counters;
    const std::size_t allocationsBefore = allocationCount.load();
    for (auto _ : state) {
        input.decodeNextFrame();
        benchmark::DoNotOptimize(input.decoder.frame().data());
        ++counters.frames;
    }
    report(state, allocationCount.load() - allocationsBefore, counters);
}
BENCHMARK(decodeFrame)->Unit(benchmark::kNanosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The whole road: decoder, backend, coalescer, main-queue hand-over and drain, touch monitor.
void decodeAndMonitorFrame(benchmark::State& state)
{
    ManualUptime clock(100.0);
    BenchDevices devices;
    TrackpadTouchMonitor monitor(devices, clock);
    Counters counters;
    monitor.onRotation = [&counters](double, double, double) { ++counters.emitted; };
    monitor.start();

    StreamDecoder input;
    double time = 100.0;
    const std::size_t allocationsBefore = allocationCount.load();
    for (auto _ : state) {
        input.decodeNextFrame();
        time += frameInterval;
        clock.set(time);
        devices.device->deliver(input.decoder.frame(), time);
        QCoreApplication::sendPostedEvents();
        ++counters.frames;
    }
    report(state, allocationCount.load() - allocationsBefore, counters);
    monitor.stop();
}
BENCHMARK(decodeAndMonitorFrame)->Unit(benchmark::kNanosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// Keeps the median aggregates so that the figures can be printed once more at the end.
class MedianCapture : public benchmark::ConsoleReporter {
public:
    struct Figure {
        double nanoseconds = -1;
        double allocations = -1;
        double rotations = -1;
    };

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median")
                continue;
            Figure& figure = figures[run.run_name.function_name];
            figure.nanoseconds = run.GetAdjustedCPUTime();
            if (auto found = run.counters.find("allocations_per_frame"); found != run.counters.end())
                figure.allocations = found->second.value;
            if (auto found = run.counters.find("rotations_per_frame"); found != run.counters.end())
                figure.rotations = found->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, Figure> figures;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("com.kestrune.tavirel.*.info=false"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    MedianCapture reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const auto& [name, figure] : reporter.figures) {
        std::printf("%s: median %.1f ns CPU per contact frame, %.2f heap allocations per frame, %.2f rotation "
                    "steps per frame\n",
            name.c_str(), figure.nanoseconds, figure.allocations, figure.rotations);
    }
    if (auto road = reporter.figures.find("decodeAndMonitorFrame"); road != reporter.figures.end())
        std::printf("contact frame from evdev events through decoder and touch monitor: median %.2f us (goal for the "
                    "whole road <= 2 us), %.2f heap allocations (goal 0)\n",
            road->second.nanoseconds / 1000.0, road->second.allocations);
    return 0;
}
