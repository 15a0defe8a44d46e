// The settings file's cost near its size bound (1 MiB, what a start reads):
//   (a) one setting change in a file of about 1 MiB that stays within the bound: median under 20 ms;
//   (b) one setting change in a file at the bound that the change takes past it, so that another
//       version's entries give way: median under 20 ms.
// Either is a few encodings of the file at most. Each prints its figure and its goal on a line of its own.

#include "Core/Clock.h"
#include "Core/StoredKeys.h"
#include "Platform/Settings/FileDefaults.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "BenchTiming.h"

#include <cstdio>
#include <vector>
#include "QtBenchmarkMain.h"

using namespace tavirel;
using tavirel::bench::median;
using tavirel::bench::steadySeconds;

namespace {

const FixedClock benchClock(1700000000);

// Entries of another version under keys this version does not store, `size` bytes in all, with no
// space between them that a write would leave out: the last value takes the spaces that make up the
// size.
QByteArray nearTheBound(qint64 size)
{
    QByteArray file = R"({"isEnabled":{"bool":true})";
    for (int n = 0; file.size() < size - 64; ++n)
        file += QStringLiteral(R"(,"N%1":{"double":1000000000})").arg(n).toLatin1();
    file.chop(1);
    return file + QByteArray(size - file.size() - 2, ' ') + "}}";
}

void put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::abort();
}

// (a)
void BM_SettingsChangeNearTheBound(benchmark::State& state)
{
    QTemporaryDir folder;
    const QByteArray file = nearTheBound(FileDefaults::largestFileRead - 4096);
    put(folder.filePath(QStringLiteral("bench.json")), file);
    FileDefaults suite(QStringLiteral("bench"), benchClock, folder.path());
    const QString key = QString::fromLatin1(StoredKeys::isEnabled);
    std::vector<double> times;
    bool on = false;
    for (auto _ : state) {
        on = !on;
        const double start = steadySeconds();
        suite.setBool(key, on);
        times.push_back(steadySeconds() - start);
    }
    const double figure = median(times) * 1e3;
    state.counters["median_ms"] = figure;
    std::printf("settings (a) one setting change in a %.2f MiB settings file: median %.2f ms (goal < 20 ms)\n",
        double(file.size()) / (1024.0 * 1024.0), figure);
}
BENCHMARK(BM_SettingsChangeNearTheBound)->Iterations(50)->Unit(benchmark::kMillisecond);

// (b) Each round starts from the file as another version left it; only the write is timed.
void BM_SettingsChangeThatGivesWay(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bench.json"));
    // At the bound, "true" stored as "false" is a byte more.
    const QByteArray file = nearTheBound(FileDefaults::largestFileRead);
    const QString key = QString::fromLatin1(StoredKeys::isEnabled);
    std::vector<double> times;
    for (auto _ : state) {
        put(path, file);
        FileDefaults suite(QStringLiteral("bench"), benchClock, folder.path());
        const double start = steadySeconds();
        suite.setBool(key, false);
        times.push_back(steadySeconds() - start);
        if (suite.contains(QStringLiteral("N0")) || !suite.contains(key))
            std::abort(); // the entries did not give way, or the change was lost
    }
    const double figure = median(times) * 1e3;
    state.counters["median_ms"] = figure;
    std::printf("settings (b) one setting change that makes another version's entries give way in a %.2f MiB file: "
                "median %.2f ms (goal < 20 ms)\n",
        double(file.size()) / (1024.0 * 1024.0), figure);
}
BENCHMARK(BM_SettingsChangeThatGivesWay)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

TAVIREL_QT_BENCHMARK_MAIN()
