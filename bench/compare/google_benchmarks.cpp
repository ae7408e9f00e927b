// The compared closures as Google Benchmark benchmarks.

#include <benchmark/benchmark.h>
#include <cstdint>

#include "closures.hpp"

namespace {

void empty(benchmark::State& state) {
  for (auto _ : state) {
  }
}
BENCHMARK(empty);

void spin_a_microsecond(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(compared::spin_a_microsecond());
}
BENCHMARK(spin_a_microsecond);

void copy_a_kibibyte(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(compared::copy_a_kibibyte());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(sizeof compared::source));
}
BENCHMARK(copy_a_kibibyte);

}  // namespace

BENCHMARK_MAIN();
