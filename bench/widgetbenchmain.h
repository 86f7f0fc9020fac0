#pragma once

// The main function of the benchmarks of widgets: Google Benchmark inside a QApplication, on the
// offscreen platform unless another one is asked for.

#include <QApplication>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include <functional>

namespace kiv::bench {

// `beforeExit` frees what must go while the application still exists.
inline int runWidgetBenchmarks(int argc, char **argv, const std::function<void()> &beforeExit = {})
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // What the program keeps between runs goes to a test place, not the user's.
    QStandardPaths::setTestModeEnabled(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (beforeExit)
        beforeExit();
    return 0;
}

} // namespace kiv::bench
