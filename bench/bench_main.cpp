// The benchmark program's entry: runs every benchmark in bench/.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
