// The entry point of the benchmarks of the real application (ostrel_add_app_bench): a Qt event loop's
// application object for the fake server and the accessibility driver, then the registered benchmarks.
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
