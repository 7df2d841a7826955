// Averaged spectrum of a 10,000,000-sample block, Hanning window, step N/2, against FFTW doing
// the same work: int16 -> window -> real transform -> magnitudes -> average over the segments.
// Both sides run in this one process, so the ratio of their medians holds however busy the
// machine is (run with --benchmark_repetitions=9 and compare the medians).
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <bit>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "processing/channel_spectrum.h"
#include "processing/fft_spectrum.h"
#include "processing/spectrum_kernels.h"
#include "processing/spectrum_screen.h"
#include "task/acquisition_services.h"
#include "task/task.h"

namespace {

constexpr std::size_t kSamples = 10'000'000;

std::vector<int16_t> testSignal(std::size_t n) {
  std::vector<int16_t> s(n);
  uint32_t seed = 1;
  for (std::size_t i = 0; i < n; ++i) {
    seed = seed * 1664525u + 1013904223u;
    s[i] = static_cast<int16_t>(8000 * std::sin(0.01 * static_cast<double>(i)) + static_cast<int>(seed >> 20) - 2048);
  }
  return s;
}

const std::vector<int16_t>& samples() {
  static const std::vector<int16_t> s = testSignal(kSamples);
  return s;
}

void BM_AveragedSpectrum(benchmark::State& state) {
  const std::vector<int16_t>& s = samples();
  const int N = static_cast<int>(state.range(0));
  merak::SpectrumInput in;
  in.settings.segmentLengthChoice = static_cast<int16_t>(std::countr_zero(unsigned(N)) - 6);
  in.settings.segmentStep = static_cast<int16_t>(N / 2);
  in.window = 2;
  in.fs = 10000;
  merak::SpectrumResult r;
  for (auto _ : state) {
    merak::computeSpectrumOf(s, 0, static_cast<int32_t>(s.size()) - 1, in, r);
    benchmark::DoNotOptimize(r.maxAmplitude);
  }
  state.counters["segments"] = r.segmentCount;
}
BENCHMARK(BM_AveragedSpectrum)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

// The same with each instruction set the CPU has (0 portable, 1 AVX2, 2 AVX-512, 3 SSE4.2); the one above
// is the best of them, as the program picks it.
void BM_AveragedSpectrumWithKernel(benchmark::State& state) {
  const auto kernel = static_cast<merak::SpectrumKernel>(state.range(1));
  if (!merak::spectrumKernelAvailable(kernel)) {
    state.SkipWithError("not on this CPU");
    return;
  }
  const merak::SpectrumKernel before = merak::spectrumKernel();
  merak::setSpectrumKernel(kernel);
  BM_AveragedSpectrum(state);
  merak::setSpectrumKernel(before);
  state.SetLabel(merak::spectrumKernelName(kernel));
}
BENCHMARK(BM_AveragedSpectrumWithKernel)->ArgsProduct({{1024, 4096}, {0, 3, 1, 2}})->Unit(benchmark::kMillisecond);

// The same spectrum as the user gets it: the analysis entry opens the graphics screen, computes
// with its progress texts on the emulated screen and draws; Esc waits in the keyboard, so the
// screen closes as soon as it is up. Real clock, headless display.
void BM_SpectrumThroughTheScreen(benchmark::State& state) {
  const std::vector<int16_t>& s = samples();
  const int N = static_cast<int>(state.range(0));
  static const bool ready = [] {
    plat::useRealClock();
    merak::bindIdleAcquisitionServices();
    return merak::reserveSamplePool(std::size_t{64} << 20);
  }();
  merak::initialiseTask();
  merak::initSpectrumSettings();
  std::span<int16_t> channel = merak::channelSamples(1);
  if (!ready || channel.size() < s.size()) {
    state.SkipWithError("the sample pool does not hold the block");
    return;
  }
  std::copy(s.begin(), s.end(), channel.begin());
  merak::task.sampleCount = static_cast<int32_t>(s.size());
  merak::task.dataValid = 1;
  merak::task.currentChannel = 1;
  merak::task.channelTable[1].zeroLevel = 0;
  merak::task.channelTable[1].sensitivity = 1;
  merak::spectrumSettings.segmentLengthChoice = static_cast<int16_t>(std::countr_zero(unsigned(N)) - 6);
  merak::spectrumSettings.segmentStep = static_cast<int16_t>(N / 2);
  merak::task.spectrumWindow = 2;
  for (auto _ : state) {
    plat::keyboard().flush();
    plat::keyboard().press({27, 1});
    merak::openSpectrum(0, merak::task.sampleCount - 1);
  }
}
BENCHMARK(BM_SpectrumThroughTheScreen)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

// FFTW's pipeline over the same segments: the levels to double, the Hanning weights, a real
// transform planned with FFTW_MEASURE, the magnitudes of lines 0..N/2-1 added up, divided by
// the count at the end.
template <class Real, class Plan, class Complex>
struct FftwPipeline;

template <>
struct FftwPipeline<double, fftw_plan, fftw_complex> {
  int N;
  double* in;
  fftw_complex* out;
  fftw_plan plan;
  explicit FftwPipeline(int n) : N(n) {
    in = fftw_alloc_real(N);
    out = fftw_alloc_complex(N / 2 + 1);
    plan = fftw_plan_dft_r2c_1d(N, in, out, FFTW_MEASURE);
  }
  ~FftwPipeline() {
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
  }
  void execute() { fftw_execute(plan); }
};

template <>
struct FftwPipeline<float, fftwf_plan, fftwf_complex> {
  int N;
  float* in;
  fftwf_complex* out;
  fftwf_plan plan;
  explicit FftwPipeline(int n) : N(n) {
    in = fftwf_alloc_real(N);
    out = fftwf_alloc_complex(N / 2 + 1);
    plan = fftwf_plan_dft_r2c_1d(N, in, out, FFTW_MEASURE);
  }
  ~FftwPipeline() {
    fftwf_destroy_plan(plan);
    fftwf_free(in);
    fftwf_free(out);
  }
  void execute() { fftwf_execute(plan); }
};

template <class Pipeline, class Real>
void BM_Fftw(benchmark::State& state) {
  const std::vector<int16_t>& s = samples();
  const int N = static_cast<int>(state.range(0)), M = N / 2;
  Pipeline f(N);
  std::vector<Real> window(N);
  for (int i = 0; i < N; ++i) window[i] = static_cast<Real>(0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / N));
  std::vector<double> sums(M);
  int64_t segments = 0;
  for (auto _ : state) {
    std::fill(sums.begin(), sums.end(), 0.0);
    segments = 0;
    for (std::size_t p = 0; p + N <= s.size(); p += M) {
      for (int i = 0; i < N; ++i) f.in[i] = static_cast<Real>(s[p + i]) * window[i];
      f.execute();
      for (int k = 0; k < M; ++k) sums[k] += std::sqrt(double(f.out[k][0]) * f.out[k][0] + double(f.out[k][1]) * f.out[k][1]);
      ++segments;
    }
    for (double& v : sums) v /= static_cast<double>(segments);
    benchmark::DoNotOptimize(sums.data());
  }
  state.counters["segments"] = static_cast<double>(segments);
}
BENCHMARK(BM_Fftw<FftwPipeline<double, fftw_plan, fftw_complex>, double>)
    ->Name("BM_FftwSpectrum")->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fftw<FftwPipeline<float, fftwf_plan, fftwf_complex>, float>)
    ->Name("BM_FftwSinglePrecisionSpectrum")->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

// One transform of full-scale values: the plain stage-by-stage form against the paired stages
// the spectrum uses (the same results bit for bit), and FFTW's real transform of N doubles.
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

void BM_FftwTransform(benchmark::State& state) {
  const int N = static_cast<int>(state.range(0));
  FftwPipeline<double, fftw_plan, fftw_complex> f(N);
  std::vector<double> input(N);
  uint32_t seed = 3;
  for (double& v : input) {
    seed = seed * 1664525u + 1013904223u;
    v = static_cast<double>(seed % 32767) - 16383;
  }
  for (auto _ : state) {
    std::copy(input.begin(), input.end(), f.in);
    f.execute();
    benchmark::DoNotOptimize(f.out);
  }
}
BENCHMARK(BM_FftwTransform)->Arg(1024)->Arg(4096);

}  // namespace

BENCHMARK_MAIN();
