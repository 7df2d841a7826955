// Butterworth order-6 low pass over 10,000,000 samples (compare_numpy.py times
// scipy.signal.sosfilt on the same signal).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "processing/butterworth.h"

namespace {

std::vector<int16_t> testSignal(std::size_t n) {
  std::vector<int16_t> s(n);
  uint32_t seed = 1;
  for (std::size_t i = 0; i < n; ++i) {
    seed = seed * 1664525u + 1013904223u;
    s[i] = static_cast<int16_t>(8000 * std::sin(0.01 * static_cast<double>(i)) + static_cast<int>(seed >> 20) - 2048);
  }
  return s;
}

// The whole operation on a channel: levels to physical values, the cascade, back to levels.
void BM_ButterworthLowPassOnLevels(benchmark::State& state) {
  static const std::vector<int16_t> original = testSignal(10'000'000);
  const merak::LevelScale scale = merak::LevelScale::linear(0, 0.01);
  std::vector<int16_t> s;
  for (auto _ : state) {
    state.PauseTiming();
    s = original;
    state.ResumeTiming();
    double fc = 100;
    merak::butterworthLowPass(s, scale, 1000, fc, 6);
    benchmark::DoNotOptimize(s.data());
  }
}
BENCHMARK(BM_ButterworthLowPassOnLevels)->Unit(benchmark::kMillisecond);

// The cascade alone over doubles, like sosfilt.
void BM_ButterworthCascade(benchmark::State& state) {
  static const std::vector<int16_t> original = testSignal(10'000'000);
  const merak::ButterworthDesign d = merak::designLowPass(6, 100, 1000);
  std::vector<double> x(original.size());
  for (auto _ : state) {
    state.PauseTiming();
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = original[i] * 0.01;
    state.ResumeTiming();
    merak::runCascade(d, x);
    benchmark::DoNotOptimize(x.data());
  }
}
BENCHMARK(BM_ButterworthCascade)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
