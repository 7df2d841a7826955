#include "processing/butterworth.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <utility>
#include <vector>

namespace merak {

namespace {

constexpr double kPi = std::numbers::pi;

int clampOrder(int order) { return std::clamp(order, 1, kMaxButterworthOrder); }

struct BandEdges {
  double f1, f2;  // relative to fs
};

BandEdges bandEdges(double centre, double halfWidth, double fs) {
  return {std::max((centre - halfWidth) / fs, 0.001), std::min((centre + halfWidth) / fs, 0.499)};
}

ButterworthDesign designBand(int order, double centre, double halfWidth, double fs, bool stop) {
  BandEdges b = bandEdges(centre, halfWidth, fs);
  double beta = 2 * kPi * (b.f2 - b.f1) / 2, gamma = 2 * kPi * (b.f2 + b.f1) / 2;
  double e = std::cos(beta) * std::cos(gamma), s = std::sin(beta) * std::sin(gamma);
  double f0 = stop ? 0.0 : (e == 0 ? 0.25 : std::acos(e) / (2 * kPi));
  int a = clampOrder(order);
  a += a % 2;
  ButterworthDesign d;
  d.sectionCount = a / 2;
  d.allPole = false;
  double sumDb = 0;
  for (int i = 1; i <= d.sectionCount; ++i) {
    double theta = kPi * (2 * i - 1) / a;
    double u = e + s * std::cos(theta), v = s * std::sin(theta);
    double A = 1 - (u * u + v * v);
    double E = (std::sqrt(A * A + 4 * v * v) - A) / 2;
    double q = std::sqrt(E) + std::sqrt(E + 1);
    double H = 2 * std::sqrt(1 - v * v / E) / q;
    if (u < 0) H = -H;
    d.a1[i] = -H;
    d.a2[i] = 1 / (q * q);
    d.b0[i] = 1;
    d.b1[i] = stop ? -2 * e : 0;
    d.b2[i] = stop ? 1 : 0;
    sumDb += sectionResponse(d.b0[i], d.b1[i], d.b2[i], d.a1[i], d.a2[i], f0);
  }
  d.gain = std::pow(10.0, -sumDb / (20.0 * d.sectionCount));
  for (int i = 1; i <= d.sectionCount; ++i) {
    d.b0[i] *= d.gain;
    d.b1[i] *= d.gain;
    d.b2[i] *= d.gain;
  }
  return d;
}

void filterBlock(std::span<int16_t> samples, const LevelScale& scale,
                 const ButterworthDesign& design, const ProgressFn& progress);

FilterOutcome limitCutOff(double& frequency, double fs) {
  if (frequency > 0.49 * fs) frequency = 0.49 * fs;
  // Also catches NaN: a zero cut-off would design 0/0 coefficients.
  if (!(frequency > 0) || !(fs > 0)) return FilterOutcome::refusedFrequency;
  return FilterOutcome::done;
}

FilterOutcome bandFilter(std::span<int16_t> samples, const LevelScale& scale, double fs,
                         double& frequency, double halfWidth, int order, bool stop,
                         const ProgressFn& progress) {
  FilterOutcome o = limitCutOff(frequency, fs);
  if (o != FilterOutcome::done) return o;
  BandEdges b = bandEdges(frequency, halfWidth, fs);
  // A zero band width (the setting's value until it is set) makes the design 0/0.
  if (!(b.f2 > b.f1) || !(halfWidth > 0)) return FilterOutcome::refusedBand;
  filterBlock(samples, scale, designBand(order, frequency, halfWidth, fs, stop), progress);
  return FilterOutcome::done;
}

}  // namespace

double sectionResponse(double b0, double b1, double b2, double a1, double a2, double f) {
  double w = 2 * kPi * f;
  std::complex<double> z1 = std::polar(1.0, -w), z2 = std::polar(1.0, -2 * w);
  std::complex<double> n = b0 + b1 * z1 + b2 * z2, q = 1.0 + a1 * z1 + a2 * z2;
  double gain = std::norm(n) / std::norm(q);
  return 10 * std::log10(gain + 1E-30);
}

ButterworthDesign designLowPass(int order, double fc, double fs) {
  int n = clampOrder(order);
  double d = std::sin(kPi * fc / fs);
  double p = 1;
  ButterworthDesign r;
  for (int i = 1; i <= n / 2; ++i) {
    double h = d * std::sin(kPi * (2 * i - 1) / (2 * n));
    double l = 1 - d * d;
    double m = (std::sqrt(l * l + 4 * h * h) - l) / 2;
    double o = std::sqrt(m + 1) + std::sqrt(m);
    r.a1[i] = -2 * (2 * h * h / m - 1) / (o * o);
    r.a2[i] = 1 / (o * o * o * o);
    p *= 1 + r.a1[i] + r.a2[i];
  }
  r.sectionCount = n / 2 + n % 2;
  if (n % 2) {
    r.a1[r.sectionCount] = -(1 + 2 * d * d - 2 * d * std::sqrt(1 + d * d));
    r.a2[r.sectionCount] = 0;
    p *= 1 + r.a1[r.sectionCount];
  }
  r.gain = std::exp(std::log(p) / r.sectionCount);
  return r;
}

// Bilinear transform of the analog prototype with s -> wc / s, wc = tan(pi fc / fs): every
// section gets a double zero at 0 Hz and unity gain at fs / 2.
ButterworthDesign designHighPass(int order, double fc, double fs) {
  int n = clampOrder(order);
  double w = std::tan(kPi * fc / fs);
  ButterworthDesign r;
  r.allPole = false;
  r.sectionCount = n / 2 + n % 2;
  for (int i = 1; i <= n / 2; ++i) {
    double c = 2 * std::sin(kPi * (2 * i - 1) / (2 * n));
    double d0 = 1 + c * w + w * w;
    r.a1[i] = 2 * (w * w - 1) / d0;
    r.a2[i] = (1 - c * w + w * w) / d0;
    r.b0[i] = 1 / d0;
    r.b1[i] = -2 / d0;
    r.b2[i] = 1 / d0;
  }
  if (n % 2) {
    int i = r.sectionCount;
    r.a1[i] = (w - 1) / (w + 1);
    r.a2[i] = 0;
    r.b0[i] = 1 / (w + 1);
    r.b1[i] = -1 / (w + 1);
    r.b2[i] = 0;
  }
  return r;
}

ButterworthDesign designBandPass(int order, double centre, double halfWidth, double fs) {
  ButterworthDesign d = designBand(order, centre, halfWidth, fs, false);
  // The band pass runs as an all-pole cascade with the common gain.
  d.allPole = true;
  for (int i = 1; i <= d.sectionCount; ++i) d.b0[i] = d.b1[i] = d.b2[i] = 0;
  return d;
}

ButterworthDesign designBandStop(int order, double centre, double halfWidth, double fs) {
  return designBand(order, centre, halfWidth, fs, true);
}

namespace {

// One kernel per section count, so the section rows live in registers while a run lasts; the
// sections of one sample are independent enough to overlap in the pipeline. The rows carry over
// from one run to the next, so a long record can be filtered piece by piece.
template <int S, bool AllPole>
struct CascadeKernel {
  double r0[S + 1] = {}, r1[S + 1] = {};
  double a1[S + 1] = {}, a2[S + 1] = {}, b0[S + 1] = {}, b1[S + 1] = {}, b2[S + 1] = {};
  double g;

  explicit CascadeKernel(const ButterworthDesign& d) : g(d.gain) {
    for (int r = 1; r <= S; ++r) {
      a1[r] = d.a1[r];
      a2[r] = d.a2[r];
      b0[r] = d.b0[r];
      b1[r] = d.b1[r];
      b2[r] = d.b2[r];
    }
  }

  // Packing the rows into vector registers would put shuffles into the recursion.
  __attribute__((optimize("no-tree-slp-vectorize"))) void run(double* values, std::size_t count) {
    // Locals, not members: stores through `values` could otherwise alias them.
    double p0[S + 1], p1[S + 1], p2[S + 1];
    double c1[S + 1], c2[S + 1], n0[S + 1], n1[S + 1], n2[S + 1];
#pragma GCC unroll 16
    for (int r = 0; r <= S; ++r) {
      p0[r] = r0[r];
      p1[r] = r1[r];
      c1[r] = a1[r];
      c2[r] = a2[r];
      n0[r] = b0[r];
      n1[r] = b1[r];
      n2[r] = b2[r];
    }
    const double gain = g;
    for (std::size_t n = 0; n < count; ++n) {
      p2[0] = values[n];
#pragma GCC unroll 16
      for (int r = 1; r <= S; ++r) {
        if constexpr (AllPole)
          p2[r] = gain * p2[r - 1] - c1[r] * p1[r] - c2[r] * p0[r];
        else
          p2[r] = n0[r] * p2[r - 1] + n1[r] * p1[r - 1] + n2[r] * p0[r - 1] - c1[r] * p1[r] -
                  c2[r] * p0[r];
      }
      values[n] = p2[S];
#pragma GCC unroll 16
      for (int r = 0; r <= S; ++r) {
        p0[r] = p1[r];
        p1[r] = p2[r];
      }
    }
#pragma GCC unroll 16
    for (int r = 0; r <= S; ++r) {
      r0[r] = p0[r];
      r1[r] = p1[r];
    }
  }
};

// Calls f(kernel) with the kernel that fits the design.
template <class F, int... S>
void withKernel(const ButterworthDesign& d, F&& f, std::integer_sequence<int, S...>) {
  auto one = [&]<int N>() {
    if (d.allPole) {
      CascadeKernel<N, true> k(d);
      f(k);
    } else {
      CascadeKernel<N, false> k(d);
      f(k);
    }
  };
  ((d.sectionCount == S + 1 ? one.template operator()<S + 1>() : void()), ...);
}

template <class F>
void withKernel(const ButterworthDesign& d, F&& f) {
  if (d.sectionCount < 1 || d.sectionCount > kMaxSections) return;
  withKernel(d, f, std::make_integer_sequence<int, kMaxSections>{});
}

// Runs `kernel` over count values from start, in runs that end where the percentage changes.
template <class Kernel>
void runReporting(Kernel& kernel, double* values, int64_t start, int64_t count,
                  ProgressPercent& percent) {
  for (int64_t n = start, end = start + count; n < end;) {
    percent.at(n);
    const int64_t stop = std::min(percent.next(), end);
    kernel.run(values + (n - start), static_cast<std::size_t>(stop - n));
    n = stop;
  }
}

}  // namespace

void runCascade(const ButterworthDesign& design, std::span<double> values,
                const ProgressFn& progress) {
  ProgressPercent percent(progress, 0, static_cast<int64_t>(values.size()) - 1);
  withKernel(design, [&](auto& kernel) {
    runReporting(kernel, values.data(), 0, static_cast<int64_t>(values.size()), percent);
  });
}

namespace {

// Runs `design` straight over the block's levels: each piece is converted into a small buffer
// that stays in the first-level cache, filtered and stored back, instead of a double copy of the
// whole record.
void filterBlock(std::span<int16_t> samples, const LevelScale& scale,
                 const ButterworthDesign& design, const ProgressFn& progress) {
  constexpr int64_t kPiece = 2048;
  const int64_t total = static_cast<int64_t>(samples.size());
  ProgressPercent percent(progress, 0, total - 1);
  withKernel(design, [&](auto& kernel) {
    double buffer[kPiece];
    for (int64_t first = 0; first < total; first += kPiece) {
      const int64_t n = std::min(kPiece, total - first);
      int16_t* s = samples.data() + first;
      for (int64_t i = 0; i < n; ++i) buffer[i] = scale.physical(s[i]);
      runReporting(kernel, buffer, first, n, percent);
      for (int64_t i = 0; i < n; ++i) s[i] = scale.level(buffer[i]);
    }
  });
}

}  // namespace

FilterOutcome butterworthLowPass(std::span<int16_t> samples, const LevelScale& scale, double fs,
                                 double& frequency, int order, const ProgressFn& progress) {
  FilterOutcome o = limitCutOff(frequency, fs);
  if (o == FilterOutcome::done)
    filterBlock(samples, scale, designLowPass(order, frequency, fs), progress);
  return o;
}

FilterOutcome butterworthHighPass(std::span<int16_t> samples, const LevelScale& scale, double fs,
                                  double& frequency, int order, const ProgressFn& progress) {
  FilterOutcome o = limitCutOff(frequency, fs);
  if (o == FilterOutcome::done)
    filterBlock(samples, scale, designHighPass(order, frequency, fs), progress);
  return o;
}

FilterOutcome butterworthBandPass(std::span<int16_t> samples, const LevelScale& scale, double fs,
                                  double& frequency, double halfWidth, int order,
                                  const ProgressFn& progress) {
  return bandFilter(samples, scale, fs, frequency, halfWidth, order, false, progress);
}

FilterOutcome butterworthBandStop(std::span<int16_t> samples, const LevelScale& scale, double fs,
                                  double& frequency, double halfWidth, int order,
                                  const ProgressFn& progress) {
  return bandFilter(samples, scale, fs, frequency, halfWidth, order, true, progress);
}

}  // namespace merak
