// The entry point of the benchmarks that need a Qt application object (OSTREL_QT_BENCH_MAIN): for the
// event loop of the code they measure, of the fake server or of the accessibility driver; then the
// registered benchmarks.
#include <QCoreApplication>
#include <benchmark/benchmark.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
