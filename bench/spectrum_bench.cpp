// Averaged spectrum of a 10,000,000-sample block, Hanning window, step N/2 (compare_numpy.py
// times numpy.fft.rfft over the same windowed segments).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "processing/fft_spectrum.h"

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

void BM_AveragedSpectrum(benchmark::State& state) {
  static const std::vector<int16_t> samples = testSignal(10'000'000);
  const int N = static_cast<int>(state.range(0));
  merak::SpectrumInput in;
  in.settings.segmentLengthChoice = static_cast<int16_t>(N == 1024 ? 4 : 6);
  in.settings.segmentStep = static_cast<int16_t>(N / 2);
  in.window = 2;
  in.fs = 10000;
  merak::SpectrumResult r;
  for (auto _ : state) {
    merak::computeSpectrumOf(samples, 0, static_cast<int32_t>(samples.size()) - 1, in, r);
    benchmark::DoNotOptimize(r.maxAmplitude);
  }
  state.counters["segments"] = r.segmentCount;
}
BENCHMARK(BM_AveragedSpectrum)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

// One transform of full-scale values: the plain stage-by-stage form against the paired stages
// the spectrum uses (the same results bit for bit).
template <void (*Transform)(std::span<int32_t>)>
void BM_Transform(benchmark::State& state) {
  const int N = static_cast<int>(state.range(0));
  std::vector<int32_t> input(N);
  uint32_t seed = 3;
  for (int32_t& v : input) {
    seed = seed * 1664525u + 1013904223u;
    v = static_cast<int32_t>(seed % 32767) - 16383;
  }
  std::vector<int32_t> x(N);
  for (auto _ : state) {
    x = input;
    Transform(x);
    benchmark::DoNotOptimize(x.data());
  }
}
BENCHMARK(BM_Transform<merak::realFft>)->Name("BM_PlainFft")->Arg(1024)->Arg(4096);
BENCHMARK(BM_Transform<merak::realFftRadix4>)->Name("BM_PairedStageFft")->Arg(1024)->Arg(4096);

}  // namespace

BENCHMARK_MAIN();
