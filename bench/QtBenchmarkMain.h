#pragma once

// The entry of a benchmark program whose code under test needs Qt's application object (timers,
// queued calls, settings files): the object lives for the whole run, around Google Benchmark's usual main.

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#define TAVIREL_QT_BENCHMARK_MAIN()                                                                                  \
    int main(int argc, char** argv)                                                                                \
    {                                                                                                              \
        QCoreApplication app(argc, argv);                                                                          \
        benchmark::Initialize(&argc, argv);                                                                        \
        benchmark::RunSpecifiedBenchmarks();                                                                       \
        benchmark::Shutdown();                                                                                     \
        return 0;                                                                                                  \
    }
