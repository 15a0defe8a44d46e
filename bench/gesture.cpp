// The gesture road's costs, from decoded touchpad events to the volume write:
//   (a) CPU per contact frame, with the sound server left out (in-memory audio objects);
//   (b) latency from handing a frame to the road until the PulseAudio server acknowledged the write
//       (needs the null-sink server that scripts/lib/services.sh starts; skipped without it);
//   (c) main-thread wake-ups caused by touchpad input while no finger is down.
// Each prints its figure on a line of its own.

#include "Platform/Touchpad/EvdevRecording.h"
#include "Platform/Audio/PulseAudioObjects.h"
#include "support/GestureMonitorHarness.h"
#include "BenchTiming.h"
#include "FrameTiming.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "QtBenchmarkMain.h"

using namespace tavirel;
using namespace tavirel::test;
using tavirel::bench::percentile;

namespace {

std::string fixtureText(const char* name)
{
    const auto path = std::filesystem::path(__FILE__).parent_path() / "../tests/fixtures" / name;
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

EvdevRecording fixture(const char* name)
{
    return EvdevRecording::parseEvemu(fixtureText(name));
}

// (a) Frames are timed in batches of 16 (the CPU clock costs about as much as a frame to read); the
// figure is the median over batches of the CPU per frame.
void BM_GestureFrameCpu(benchmark::State& state)
{
    std::vector<double> perFrame;
    size_t writes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        GestureMonitorHarness h({ fixture("rotate-clockwise-slow.evemu") });
        // The harness writes a text line for every output, which the program's own handlers do not;
        // plain counters keep that test bookkeeping out of the figure.
        size_t levelWrites = 0;
        h.monitor->onInputActivity = [](const QString&) { };
        h.monitor->onAdjustment = [](ControlTarget, double, bool) { };
        h.monitor->onVolumeChanged = [&levelWrites](const OverlaySnapshot&) { ++levelWrites; };
        h.monitor->start();
        state.ResumeTiming();
        tavirel::bench::timeFramesInBatches(h.touchpads, perFrame, [&h] { h.memoryAudio->clearCalls(); });
        writes += levelWrites;
    }
    const double median = percentile(perFrame, 0.5) * 1e6;
    state.counters["median_us"] = median;
    std::printf("gesture (a) CPU per contact frame to the level write: median %.2f µs (p90 %.2f µs, %zu writes)\n", median,
        percentile(perFrame, 0.9) * 1e6, writes);
}
BENCHMARK(BM_GestureFrameCpu)->Iterations(40)->Unit(benchmark::kMillisecond);

// (b)
void BM_GestureFrameToPulseAck(benchmark::State& state)
{
    if (qEnvironmentVariableIsEmpty("PULSE_RUNTIME_PATH")) {
        std::printf("gesture (b) frame to PulseAudio acknowledgement: skipped (no PulseAudio test server; "
                    "start one with scripts/lib/services.sh start_pulse)\n");
        state.SkipWithError("no PulseAudio test server");
        for (auto _ : state) { }
        return;
    }
    std::vector<double> latencies;
    const auto audio = std::make_shared<PulseAudioObjects>();
    for (auto _ : state) {
        state.PauseTiming();
        GestureMonitorHarness h({ fixture("rotate-clockwise-slow.evemu") }, audio);
        h.monitor->start();
        // The service finds the device and how to write it once per process; the figure is the road's.
        // Each round starts at 50 %, whatever the sink held.
        h.volume->setVolume(0.5f, 0.5f);
        state.ResumeTiming();
        for (;;) {
            const size_t before = h.snapshots.size();
            const double handed = Uptime::monotonicNow();
            if (!h.touchpads.deliverNextFrame())
                break;
            GestureMonitorHarness::processMainQueue();
            if (h.snapshots.size() > before)
                latencies.push_back(Uptime::monotonicNow() - handed);
        }
    }
    const double p99 = percentile(latencies, 0.99) * 1e3;
    state.counters["p99_ms"] = p99;
    std::printf("gesture (b) frame to PulseAudio acknowledgement: p99 %.3f ms (median %.3f ms, max %.3f ms, %zu writes)\n",
        p99, percentile(latencies, 0.5) * 1e3, percentile(latencies, 1.0) * 1e3, latencies.size());
}
BENCHMARK(BM_GestureFrameToPulseAck)->Iterations(20)->Unit(benchmark::kMillisecond);

// Counts the events the main thread's loop dispatches: each one is a wake-up of the main thread.
class WakeCounter final : public QObject {
public:
    bool eventFilter(QObject*, QEvent*) override
    {
        ++count;
        return false;
    }
    int count = 0;
};

// A touchpad that reports a short touch, its lift, then keeps sending empty frames every 7 ms for
// `idleSeconds`, as some pads do while nothing touches them.
EvdevRecording idleAfterTouch(double idleSeconds)
{
    std::string text;
    std::istringstream header(fixtureText("rotate-clockwise-slow.evemu"));
    for (std::string line; std::getline(header, line);)
        if (line.rfind("E:", 0) != 0)
            text += line + "\n";
    char line[96];
    auto event = [&](double t, int type, int code, int value) {
        std::snprintf(line, sizeof line, "E: %.6f %04x %04x %d\n", t, type, code, value);
        text += line;
    };
    event(0.0, 3, 0x2f, 0);
    event(0.0, 3, 0x39, 7);
    event(0.0, 3, 0x35, 500);
    event(0.0, 3, 0x36, 300);
    event(0.0, 0, 0, 0);
    event(0.007, 3, 0x39, -1);
    event(0.007, 0, 0, 0);
    for (double t = 0.014; t < 0.014 + idleSeconds; t += 0.007)
        event(t, 0, 0, 0);
    return EvdevRecording::parseEvemu(text);
}

// (c)
void BM_GestureIdleWakeups(benchmark::State& state)
{
    constexpr double idleSeconds = 2.0;
    double perSecond = 0;
    for (auto _ : state) {
        GestureMonitorHarness h({ idleAfterTouch(idleSeconds) });
        h.monitor->start();
        // The touch and its lift.
        for (int i = 0; i < 2; ++i) {
            h.touchpads.deliverNextFrame();
            GestureMonitorHarness::processMainQueue();
        }
        WakeCounter counter;
        QCoreApplication::instance()->installEventFilter(&counter);
        while (h.touchpads.deliverNextFrame())
            GestureMonitorHarness::processMainQueue();
        QCoreApplication::instance()->removeEventFilter(&counter);
        perSecond = counter.count / idleSeconds;
    }
    state.counters["wakeups_per_s"] = perSecond;
    std::printf("gesture (c) main-thread wake-ups from touchpad input with no finger down: %.1f per second\n", perSecond);
}
BENCHMARK(BM_GestureIdleWakeups)->Iterations(1);

} // namespace

TAVIREL_QT_BENCHMARK_MAIN()
