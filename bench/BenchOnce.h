#pragma once
// The test suite's run of the benchmarks (OSTREL_BENCH_ONCE set, by the "bench" tests of
// bench/CMakeLists.txt): it only checks that each benchmark still runs to its end, so a benchmark that
// names a fixed count of runs runs once. Its figures mean nothing then.
//
//     BENCHMARK(launchToWindow)->UseManualTime()->Iterations(runs(9));
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>

namespace ostrel::bench {

// True in the test suite's run.
inline bool runsOnce()
{
    const char *once = std::getenv("OSTREL_BENCH_ONCE");
    return once && *once;
}

// The count of runs a benchmark asks for, or one in the test suite's run.
inline benchmark::IterationCount runs(benchmark::IterationCount count)
{
    return runsOnce() ? 1 : count;
}

} // namespace ostrel::bench
