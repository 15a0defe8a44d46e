// The statistics store's costs:
//   (a) one record call as the gesture makes it on every step (an adjustment on the real clock and the
//       main loop's timers): median at most 1 µs, and no settings write on that path;
//   (b) saveNow() of a full 90-day record into a settings file on disk: median at most 5 ms.
// Each prints its figure and its goal on a line of its own.

#include "Core/LocalCalendar.h"
#include "Platform/Settings/FileDefaults.h"
#include "Platform/Time/QtScheduler.h"
#include "Platform/Time/SystemClock.h"
#include "Services/UsageStatsStore.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "BenchTiming.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>
#include "QtBenchmarkMain.h"

using namespace tavirel;
using tavirel::bench::median;
using tavirel::bench::steadySeconds;

namespace {

// The settings file, with every write counted on the way in.
class CountingDefaults final : public Defaults {
public:
    explicit CountingDefaults(const QString& folder) : file_(QStringLiteral("bench"), SystemClock::shared(), folder) { }
    std::optional<DefaultsValue> value(const QString& key) const override { return file_.value(key); }
    void setValue(const QString& key, const DefaultsValue& value) override
    {
        ++writes;
        file_.setValue(key, value);
    }
    void remove(const QString& key) override
    {
        ++writes;
        file_.remove(key);
    }
    QStringList keysStartingWith(const QString& prefix) const override { return file_.keysStartingWith(prefix); }
    int writes = 0;

private:
    FileDefaults file_;
};

// (a) Calls are timed in batches of 64 (reading the clock costs about as much as a call); the figure is
// the median over batches of the time per call.
void BM_StatsRecord(benchmark::State& state)
{
    constexpr int batch = 64;
    QTemporaryDir folder;
    CountingDefaults defaults(folder.path());
    std::vector<double> perCall;
    int writes = 0;
    for (auto _ : state) {
        UsageStatsStore store(defaults, QtScheduler::shared(), SystemClock::shared());
        const int before = defaults.writes;
        for (int b = 0; b < 200; ++b) {
            const double start = steadySeconds();
            for (int i = 0; i < batch; ++i)
                store.recordAdjustment(ControlTarget::volume, 0.8, false);
            perCall.push_back((steadySeconds() - start) / batch);
        }
        writes += defaults.writes - before;
    }
    const double figure = median(perCall) * 1e6;
    state.counters["median_us"] = figure;
    std::printf("stats (a) record call on every gesture step: median %.3f µs (goal <= 1 µs), settings writes on that "
                "path: %d (goal 0)\n",
        figure, writes);
}
BENCHMARK(BM_StatsRecord)->Iterations(20)->Unit(benchmark::kMillisecond);

// (b)
void BM_StatsSaveFull(benchmark::State& state)
{
    QTemporaryDir folder;
    CountingDefaults defaults(folder.path());
    const Clock& clock = SystemClock::shared();
    // Ninety busy days, every counter in use.
    UsageStats full;
    const int64_t today = *LocalCalendar::dayNumber(clock.now(), clock);
    for (int64_t d = 0; d < UsageStats::defaultKeepingDays; ++d) {
        const double noon = LocalCalendar::startOfDay(today - d, clock) + 12 * 3600;
        full.mutateDay(noon, clock, [d](UsageDay& day) {
            day = { 120 + d, 40 + d, 1234.56 + double(d), 321.5 + double(d), 17, 33, 9 };
        });
    }
    defaults.setData(QString::fromLatin1(UsageStatsStore::defaultsKey), QByteArray::fromStdString(*full.encode(UsageStats::Layout::compact)));
    UsageStatsStore loaded(defaults, QtScheduler::shared(), clock);
    std::vector<double> times;
    for (auto _ : state) {
        const double start = steadySeconds();
        loaded.saveNow();
        times.push_back(steadySeconds() - start);
    }
    const double figure = median(times) * 1e3;
    state.counters["median_ms"] = figure;
    std::printf("stats (b) saveNow of a full %zu-day record to the settings file: median %.3f ms (goal <= 5 ms)\n",
        loaded.currentStats().days.size(), figure);
}
BENCHMARK(BM_StatsSaveFull)->Iterations(200)->Unit(benchmark::kMillisecond);

} // namespace

TAVIREL_QT_BENCHMARK_MAIN()
