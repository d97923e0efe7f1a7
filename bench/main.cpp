// Benchmarks: an offscreen QApplication, then Google Benchmark.
#include "BenchSupport.h"
#include "DataGenerator.h"

#include <QApplication>
#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A benchmark's step run in a process of its own (see runInChild).
    if (bench::runChildStep()) {
        bench::runBenchExit();
        return 0;
    }
    ::benchmark::Initialize(&argc, argv);
    if (::benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    bench::runBenchExit();   // open databases go while Qt can still close them
    return 0;
}
