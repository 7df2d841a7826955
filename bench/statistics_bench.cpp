// Statistics of 10,000,000 samples (compare_numpy.py times numpy's mean, variance and the
// third and fourth central moments on the same values).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "processing/statistics.h"

namespace {

void BM_Statistics(benchmark::State& state) {
  std::vector<int16_t> s(10'000'000);
  uint32_t seed = 1;
  for (std::size_t i = 0; i < s.size(); ++i) {
    seed = seed * 1664525u + 1013904223u;
    s[i] = static_cast<int16_t>(8000 * std::sin(0.01 * static_cast<double>(i)) + static_cast<int>(seed >> 20) - 2048);
  }
  const merak::LevelScale scale = merak::LevelScale::linear(0, 0.01);
  for (auto _ : state) {
    merak::StatisticsResult r = merak::statisticsOf(s, scale);
    benchmark::DoNotOptimize(r.kurtosis);
  }
}
BENCHMARK(BM_Statistics)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
