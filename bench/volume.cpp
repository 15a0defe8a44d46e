// One volume step through SystemVolumeService on the real PulseAudio server, next to spawning
// `pactl set-sink-volume @DEFAULT_SINK@ N%` per step, and the current-volume read that the
// system-change watcher makes every 0.15 s.
//
// Needs a reachable PulseAudio server: scripts/bench-volume starts a private one with a null sink.
// Run against the session's own server it changes the default sink's volume while it runs and puts
// the level back at the end.
#include "Platform/Audio/PulseAudioObjects.h"
#include "Services/SystemVolumeService.h"

#include <benchmark/benchmark.h>

#include "BenchTiming.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

using tavirel::SystemVolumeService;
using tavirel::SystemVolumeServiceError;
using tavirel::bench::percentile;

std::shared_ptr<SystemVolumeService> service;
std::map<std::string, std::vector<double>> samples; // microseconds per step, by benchmark

template<typename Step>
void timeSteps(benchmark::State& state, const std::string& name, Step step)
{
    std::vector<double>& times = samples[name];
    times.clear();
    int i = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        step(i++);
        const auto end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    state.counters["p50_us"] = percentile(times, 0.50);
    state.counters["p99_us"] = percentile(times, 0.99);
}

// Levels that move by one percent each step, as a slow turn does.
float levelOf(int step)
{
    return float(30 + step % 40) / 100.0f;
}

void setVolumeStep(benchmark::State& state)
{
    timeSteps(state, "setVolume", [](int step) { service->setVolume(levelOf(step), levelOf(step - 1)); });
}

void pactlStep(benchmark::State& state)
{
    timeSteps(state, "pactl", [&state](int step) {
        const std::string percent = std::to_string(30 + step % 40) + "%";
        char* const argv[] = { const_cast<char*>("pactl"), const_cast<char*>("set-sink-volume"),
            const_cast<char*>("@DEFAULT_SINK@"), const_cast<char*>(percent.c_str()), nullptr };
        pid_t pid = 0;
        int status = 0;
        if (posix_spawnp(&pid, "pactl", nullptr, nullptr, argv, environ) != 0 || waitpid(pid, &status, 0) != pid
            || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("pactl failed");
    });
}

void currentVolumeStep(benchmark::State& state)
{
    timeSteps(state, "currentVolume", [](int) { benchmark::DoNotOptimize(service->currentVolume()); });
}

BENCHMARK(setVolumeStep)->Iterations(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK(pactlStep)->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(currentVolumeStep)->Iterations(5000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    service = std::make_shared<SystemVolumeService>(std::make_shared<tavirel::PulseAudioObjects>());
    float original = 0;
    try {
        original = service->currentVolume();
    } catch (const SystemVolumeServiceError& error) {
        std::fprintf(stderr,
            "No PulseAudio server answers (%s). Run scripts/bench-volume, which starts a private one, or\n"
            "`source scripts/lib/services.sh; start_pulse` first.\n",
            error.what());
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    try {
        // As it was, above 100 % too.
        service->setVolume(original, original);
    } catch (const SystemVolumeServiceError& error) {
        std::fprintf(stderr, "Could not put the volume back to %.2f: %s\n", double(original), error.what());
    }

    auto verdict = [](const char* name, bool met) { return samples[name].empty() ? "not run" : met ? "met" : "MISSED"; };
    const double setP50 = percentile(samples["setVolume"], 0.50);
    const double setP99 = percentile(samples["setVolume"], 0.99);
    const double pactlP50 = percentile(samples["pactl"], 0.50);
    const double readP50 = percentile(samples["currentVolume"], 0.50);
    const double ratio = setP50 > 0 ? pactlP50 / setP50 : 0;
    std::printf("\nsetVolume step:       median %8.1f us   p99 %8.1f us   (goal p99 <= 2000 us)   %s\n", setP50, setP99,
        verdict("setVolume", setP99 <= 2000));
    std::printf("pactl per step:       median %8.1f us   %.0fx the setVolume step   (goal >= 20x)   %s\n", pactlP50,
        ratio, verdict("pactl", ratio >= 20));
    std::printf("currentVolume read:   median %8.1f us   p99 %8.1f us   (goal median <= 200 us)   %s\n", readP50,
        percentile(samples["currentVolume"], 0.99), verdict("currentVolume", readP50 <= 200));
    return 0;
}
