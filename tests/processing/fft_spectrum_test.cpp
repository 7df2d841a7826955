#include "processing/fft_spectrum.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "processing/spectrum_kernels.h"
#include "processing/spectrum_windows.h"

namespace merak {
namespace {

constexpr double kPi = std::numbers::pi;

// Error bound of the transform in output units, as a complex magnitude. Each of the L - 1
// stages adds at most 2.41: 0.5 for the floor of the halving of each part (0.71), and for the
// twiddle product, before its halving, 1 per part for the two q14 roundings (1.41) plus the
// quantised twiddle (|W - Wq| <= 0.5 sqrt 2 / 16384 on |d| <= 46340: 2.0); errors carried in
// are averaged, not amplified. The split combines two such errors (2 eps) and adds 2.41 again.
// Hence |error| <= 2.41 (2 L - 1); 55 units at N = 4096, against outputs up to 32766.
double fftErrorBound(int N) { return 2.42 * (2 * std::log2(N) - 1); }

uint32_t lcg(uint32_t& s) { return s = s * 1664525u + 1013904223u; }

TEST(RealFft, AgreesWithADoublePrecisionDftForEveryLength) {
  uint32_t seed = 12345;
  for (int N = 64; N <= 4096; N *= 2) {
    std::vector<std::vector<int32_t>> inputs;
    std::vector<int32_t> noise(N), sine(N), extremes(N);
    for (int i = 0; i < N; ++i) {
      noise[i] = static_cast<int32_t>(lcg(seed) % 32767) - 16383;  // full scale
      sine[i] = static_cast<int32_t>(std::lround(16383 * std::sin(2 * kPi * 7.3 * i / N + 0.4)));
      extremes[i] = (i % 2 ? -16383 : 16383) * (i % 3 ? 1 : -1);
    }
    inputs = {noise, sine, extremes, std::vector<int32_t>(N, 16383), std::vector<int32_t>(N, -16383)};
    std::vector<std::complex<double>> tw(N);
    for (int j = 0; j < N; ++j) tw[j] = std::polar(1.0, -2 * kPi * j / N);
    double worst = 0;
    for (const auto& in : inputs) {
      std::vector<int32_t> x = in;
      realFft(x);
      for (int k = 0; k < N / 2; ++k) {
        std::complex<double> X = 0;
        for (int n = 0; n < N; ++n) X += double(in[n]) * tw[(int64_t{k} * n) % N];
        X *= (k == 0 ? 1.0 : 2.0) / N;
        worst = std::max(worst, std::abs(std::complex<double>(x[2 * k], x[2 * k + 1]) - X));
      }
    }
    EXPECT_LE(worst, fftErrorBound(N)) << "N " << N;
  }
}

// The paired-stage transform must give the plain transform's values bit for bit, rounding
// and halving included, over the whole input range.
TEST(RealFft, PairedStagesGiveThePlainTransformBitForBit) {
  uint32_t seed = 99;
  for (int N = 64; N <= 4096; N *= 2) {
    std::vector<std::vector<int32_t>> inputs;
    for (int trial = 0; trial < 20; ++trial) {
      std::vector<int32_t> x(N);
      const int32_t amplitude = trial % 2 ? 16383 : static_cast<int32_t>(lcg(seed) % 16384);
      for (int i = 0; i < N; ++i)
        x[i] = static_cast<int32_t>(lcg(seed) % (2 * amplitude + 1)) - amplitude;
      inputs.push_back(x);
    }
    std::vector<int32_t> alternating(N), impulse(N, 0), odd(N, -16383);
    for (int i = 0; i < N; ++i) alternating[i] = (i / 2) % 2 ? -16383 : 16383;
    impulse[N / 2 + 1] = -16383;
    odd[0] = 16383;
    inputs.insert(inputs.end(), {alternating, impulse, odd, std::vector<int32_t>(N, 16383)});
    // Beyond +-16383, as windows and centring can leave them: up to the 16-bit limits.
    std::vector<int32_t> wide(N), wideAlternating(N), wideSine(N);
    for (int i = 0; i < N; ++i) {
      wide[i] = static_cast<int32_t>(lcg(seed) % 65535) - 32767;
      wideAlternating[i] = ((i / 2) % 2 ? -32767 : 32767) * (i % 3 ? 1 : -1);
      wideSine[i] = static_cast<int32_t>(std::lround(32767 * std::cos(2 * kPi * 5 * i / N)));
    }
    inputs.insert(inputs.end(), {wide, wideAlternating, wideSine, std::vector<int32_t>(N, -32767)});
    for (const auto& in : inputs) {
      std::vector<int32_t> plain = in, paired = in;
      realFft(plain);
      realFftRadix4(paired);
      ASSERT_EQ(paired, plain) << "N " << N;
    }
  }
}

// Every instruction set this CPU has, each in turn; the one in use is restored afterwards.
template <class F>
void forEachKernel(F f) {
  const SpectrumKernel before = spectrumKernel();
  for (SpectrumKernel k : {SpectrumKernel::portable, SpectrumKernel::sse42, SpectrumKernel::avx2, SpectrumKernel::avx512}) {
    if (!spectrumKernelAvailable(k)) continue;
    setSpectrumKernel(k);
    SCOPED_TRACE(spectrumKernelName(k));
    f();
  }
  setSpectrumKernel(before);
}

// The vector transform leaves the plain transform's lines and adds their rounded magnitudes.
TEST(RealFft, VectorKernelsGiveThePlainLinesAndMagnitudesBitForBit) {
  forEachKernel([] {
    uint32_t seed = 41;
    for (int N = 128; N <= 4096; N *= 2) {
      for (int trial = 0; trial < 12; ++trial) {
        const int32_t amplitude = trial < 4 ? 32767 : trial < 8 ? 16383 : static_cast<int32_t>(lcg(seed) % 2000);
        std::vector<int32_t> in(N);
        for (int i = 0; i < N; ++i) in[i] = static_cast<int32_t>(lcg(seed) % (2 * amplitude + 1)) - amplitude;
        if (trial == 3) std::fill(in.begin(), in.end(), -32767);
        std::vector<int32_t> plain = in, fast = in;
        realFft(plain);
        std::vector<double> want(N / 2, 1.5), got(N / 2, 1.5);
        for (int k = 0; k < N / 2; ++k) {
          const double re = plain[2 * k], im = plain[2 * k + 1];
          want[k] += std::rint(std::sqrt(re * re + im * im)) * 0.75;
        }
        transformAndAddMagnitudes(fast.data(), N, 0.75, got.data(), true);
        ASSERT_EQ(fast, plain) << "N " << N << " trial " << trial;
        ASSERT_EQ(got, want) << "N " << N << " trial " << trial;
      }
    }
  });
}

// The whole computation, fast against plain: every window, every segment length, with and
// without centring, a single segment (its phases) and averages, values that need scaling, and
// Kaiser-Bessel values that leave 16 bits.
TEST(Spectrum, FastPathGivesThePlainSpectrumBitForBitForEveryWindowAndLength) {
  uint32_t seed = 7;
  std::vector<int16_t> loud(20000), quiet(20000), offset(20000);
  for (std::size_t i = 0; i < loud.size(); ++i) {
    const double t = static_cast<double>(i);
    loud[i] = static_cast<int16_t>(std::lround(30000 * std::sin(0.0123 * t)) + static_cast<int>(lcg(seed) % 2001) - 1000);
    quiet[i] = static_cast<int16_t>(std::lround(900 * std::sin(0.31 * t)) + static_cast<int>(lcg(seed) % 41) - 20);
    offset[i] = static_cast<int16_t>(12000 + static_cast<int>(lcg(seed) % 8001) - 4000);
  }
  struct Signal {
    const char* name;
    const std::vector<int16_t>* samples;
    int32_t zero;
  } signals[] = {{"loud", &loud, -700}, {"quiet", &quiet, 3}, {"offset", &offset, 0}};
  forEachKernel([&] {
    for (const Signal& sig : signals)
      for (int choice = 1; choice <= 6; ++choice)
        for (int w = 0; w < kWindowCount; ++w)
          for (int variant = 0; variant < 3; ++variant) {
            SpectrumInput in;
            in.settings.segmentLengthChoice = static_cast<int16_t>(choice);
            in.settings.segmentStep = static_cast<int16_t>(choice == 6 ? 2048 : 700);
            in.settings.centreSegments = variant == 1 ? 2 : 1;
            in.settings.averaged = variant == 2 ? 0 : 1;
            in.window = static_cast<int16_t>(w);
            in.zeroLevel = sig.zero;
            in.sensitivity = -0.37;
            in.gainCorrection = w % 2 == 0;
            const int32_t right = choice == 1 ? 28 + 64 * w : static_cast<int32_t>(sig.samples->size()) - 1;
            SpectrumResult fast, plain;
            computeSpectrumOf(*sig.samples, 3, right, in, fast);
            computeSpectrumPlainOf(*sig.samples, 3, right, in, plain);
            SCOPED_TRACE(testing::Message() << sig.name << " choice " << choice << " window " << w << " variant "
                                            << variant << " N " << plain.segmentLength);
            ASSERT_GT(plain.segmentCount, 0);
            ASSERT_EQ(fast.segmentCount, plain.segmentCount);
            ASSERT_EQ(fast.lineAmplitude, plain.lineAmplitude);
            ASSERT_EQ(fast.linePhase, plain.linePhase);
            ASSERT_EQ(fast.exactPhase, plain.exactPhase);
            ASSERT_EQ(fast.sampleScale, plain.sampleScale);
            ASSERT_EQ(fast.maxAmplitude, plain.maxAmplitude);
          }
  });
}

// Fixed-point spectrum of a sampled signal through the whole computation.
SpectrumResult spectrumOf(const std::vector<int16_t>& s, SpectrumInput in) {
  SpectrumResult r;
  computeSpectrumOf(s, 0, static_cast<int32_t>(s.size()) - 1, in, r);
  return r;
}

SpectrumInput singleSegment(int choice = 4) {
  SpectrumInput in;
  in.settings.segmentLengthChoice = static_cast<int16_t>(choice);
  in.settings.averaged = 0;
  return in;
}

std::vector<int16_t> sineLevels(int n, double amplitude, double cyclesPerN, int N, int zero,
                                double phase = 0) {
  std::vector<int16_t> s(n);
  for (int i = 0; i < n; ++i)
    s[i] = static_cast<int16_t>(zero + std::lround(amplitude * std::cos(2 * kPi * cyclesPerN * i / N + phase)));
  return s;
}

TEST(Spectrum, SineAtALineShowsItsAmplitudeTimesTheSensitivity) {
  SpectrumInput in = singleSegment();
  in.zeroLevel = 100;
  in.sensitivity = -0.5;
  SpectrumResult r = spectrumOf(sineLevels(1024, 3000, 50, 1024, 100), in);
  ASSERT_EQ(r.segmentLength, 1024);
  EXPECT_NEAR(r.lineAmplitude[50], 1500.0, 1500 * 0.002);
  for (int k = 0; k < 512; ++k)
    if (k != 50) {
      EXPECT_LT(r.lineAmplitude[k], 2.0) << k;
    }
  EXPECT_DOUBLE_EQ(r.maxAmplitude, r.lineAmplitude[50]);
}

TEST(Spectrum, ConstantShowsItsMeanAtLineZeroOnly) {
  for (int level : {1001, 1000, -7, 20001}) {
    SpectrumInput in = singleSegment();
    in.sensitivity = 0.1;
    SpectrumResult r = spectrumOf(std::vector<int16_t>(1024, static_cast<int16_t>(level)), in);
    // Above 16383 the load halves the values, which can cost half a level (20001 -> 10000 * 2).
    EXPECT_NEAR(r.lineAmplitude[0], std::abs(level) * 0.1, level > 16383 ? 0.1001 : 1e-3) << level;
    for (int k = 1; k < 512; ++k) ASSERT_EQ(r.lineAmplitude[k], 0.0f) << level << " line " << k;
  }
}

double windowWeight(int w, int i, int N) {
  const double t = 2 * kPi * i / N;
  switch (w) {
    case 1: return 1 - std::abs(2.0 * i - N) / N;
    case 2: return 0.5 - 0.5 * std::cos(t);
    case 3: return 0.54 - 0.46 * std::cos(t);
    case 4: return 0.42 - 0.5 * std::cos(t) + 0.08 * std::cos(2 * t);
    case 5: {
      if (i == 0) return 0;
      int d = std::min(i, N - i);
      return d <= N / 10 ? 0.5 - 0.5 * std::cos(10 * kPi * d / N) : 1.0;
    }
    case 6: return 0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
    case 7: return 1 - 1.24 * std::cos(t) + 0.244 * std::cos(2 * t) - 0.00305 * std::cos(3 * t);
    case 8: return std::pow(0.5, double(i) / N);
    case 9: return std::pow(0.2, double(i) / N);
    case 10: return std::pow(0.1, double(i) / N);
    default: return 1;
  }
}

TEST(Spectrum, EveryWindowWithGainCorrectionGivesTheAmplitudeWithinItsScalloping) {
  const int N = 1024;
  const double A = 4000;
  for (int w = 0; w < kWindowCount; ++w) {
    for (double cycles : {64.0, 64.5}) {
      SpectrumInput in = singleSegment();
      in.window = static_cast<int16_t>(w);
      in.gainCorrection = true;
      std::vector<int16_t> s = sineLevels(N, A, cycles, N, 0);
      SpectrumResult r = spectrumOf(s, in);
      // Reference: the same window in doubles, a plain DFT at the strongest line.
      double expected = 0;
      for (int k : {64, 65}) {
        std::complex<double> X = 0;
        for (int n = 0; n < N; ++n) X += windowWeight(w, n, N) * s[n] * std::polar(1.0, -2 * kPi * k * n / N);
        expected = std::max(expected, 2 * std::abs(X) / N * windowGainFactor(w));
      }
      double got = std::max(r.lineAmplitude[64], r.lineAmplitude[65]);
      SCOPED_TRACE(testing::Message() << windowName(w) << " at " << cycles << " cycles");
      EXPECT_NEAR(got, expected, 0.003 * expected + 4);
      if (cycles == 64.0) {
        EXPECT_NEAR(got, A, 0.015 * A);
      } else {
        EXPECT_LT(got, A * 1.015);
      }
    }
  }
}

TEST(Spectrum, KaiserBesselAndCentringDoNotWrapLargeValues) {
  const int N = 1024;
  SpectrumInput in = singleSegment();
  in.window = 7;
  SpectrumResult r = spectrumOf(sineLevels(N, 16000, 40, N, 0), in);
  EXPECT_NEAR(r.lineAmplitude[40], 16000, 16000 * 0.01);  // the window's coherent gain is 1
  // Values all above zero: centring moves them towards +-32766 after the scaling.
  std::vector<int16_t> s(N);
  for (int i = 0; i < N; ++i) s[i] = static_cast<int16_t>(i < N / 2 ? 32000 : 0);
  SpectrumInput c = singleSegment();
  c.settings.centreSegments = 2;
  SpectrumResult q = spectrumOf(s, c);
  // A square wave of amplitude 16000 has a fundamental of 4/pi * 16000.
  EXPECT_NEAR(q.lineAmplitude[1], 4 / kPi * 16000, 60);
  EXPECT_LT(q.lineAmplitude[0], 2.0);
}

TEST(Spectrum, SegmentLengthsAndCounts) {
  struct Case { int choice; int length; int step; int N; int segments; };
  const Case cases[] = {
      {1, 21, 512, 64, 1},     // automatic minimum: 21 samples and 43 zeros
      {1, 1448, 512, 1024, 1}, {1, 1449, 512, 2048, 1}, {1, 100000, 512, 4096, 1},
      {2, 256 + 100, 100, 256, 1}, {2, 256 + 101, 100, 256, 2},
      {6, 9000, 4096, 4096, 2},
  };
  for (const Case& c : cases) {
    SpectrumInput in;
    in.settings.segmentLengthChoice = static_cast<int16_t>(c.choice);
    in.settings.segmentStep = static_cast<int16_t>(c.step);
    SpectrumResult r = spectrumOf(std::vector<int16_t>(c.length, 5), in);
    EXPECT_EQ(r.segmentLength, c.N) << c.choice << " " << c.length;
    EXPECT_EQ(r.segmentCount, c.segments) << c.choice << " " << c.length;
  }
  // A step of 0 read from a task file must not loop for ever.
  SpectrumInput in;
  in.settings.segmentLengthChoice = 2;
  in.settings.segmentStep = 0;
  EXPECT_EQ(spectrumOf(std::vector<int16_t>(300, 5), in).segmentCount, 300 - 256);
}

TEST(Spectrum, PhaseOfASingleSpectrumOnly) {
  const int N = 512;
  for (double deg : {0.0, 60.0, -90.0, 135.0}) {
    SpectrumInput in = singleSegment(3);
    SpectrumResult r = spectrumOf(sineLevels(N, 5000, 20, N, 0, deg * kPi / 180), in);
    EXPECT_NEAR(r.linePhase[20], deg, 0.1) << deg;
    EXPECT_EQ(r.linePhase[33], 0.0f);  // below three levels
  }
  SpectrumInput avg;
  avg.settings.segmentLengthChoice = 3;
  avg.settings.segmentStep = 256;
  SpectrumResult r = spectrumOf(sineLevels(2 * N, 5000, 20, N, 0, 1.0), avg);
  ASSERT_GT(r.segmentCount, 1);
  for (float p : r.linePhase) ASSERT_EQ(p, 0.0f);
}

TEST(Spectrum, SmoothingAveragesNeighboursAndKeepsTheEnds) {
  SpectrumResult r;
  r.lineAmplitude = {8, 0, 0, 4, 0, 0, 8};
  r.linePhase = {0, -170, 170, -170, 0, 0, 0};
  r.segmentCount = 1;
  smoothSpectrumOf(r);
  EXPECT_EQ(r.lineAmplitude, (std::vector<float>{8, 2, 1, 2, 1, 2, 8}));
  EXPECT_EQ(r.smoothingDone, 1);
  // Angles are smoothed across the +-180 seam: 170 between two -170 becomes 180, not 56.7.
  EXPECT_NEAR(r.linePhase[2], -180.0, 1e-4);
}

// The transform as written, in 16-bit arithmetic where every sum and product wraps: the 32-bit
// transform must give its results wherever nothing wraps, and `wrapped` tells whether anything
// did. Line 0 halves the sum of both parts once, as the spectrum does.
class LiteralTransform {
 public:
  bool wrapped = false;

  // Rounded magnitudes of lines 0..N/2-1 of the values in x.
  std::vector<int64_t> magnitudes(const std::vector<int32_t>& x) {
    const int N = static_cast<int>(x.size()), half = N / 2, L = std::countr_zero(unsigned(N));
    std::vector<int16_t> re(half), im(half);
    for (int n = 0; n < half; ++n) {
      re[n] = w16(x[2 * n]);
      im[n] = w16(x[2 * n + 1]);
    }
    for (int s = 1; s <= L - 1; ++s) {
      const int H = N >> (s + 1);
      for (int base = 0; base < half; base += 2 * H)
        for (int m = 0; m < H; ++m) {
          const int u = base + m, v = u + H, t = m << (s + 12 - L);
          const int16_t wr = cosTable[t], wi = cosTable[t + 1024];
          const int16_t dr = w16(re[u] - re[v]), di = w16(im[u] - im[v]);
          re[u] = w16(re[u] + re[v]);
          im[u] = w16(im[u] + im[v]);
          re[v] = w16(q(dr, wr) - q(di, wi));
          im[v] = w16(q(di, wr) + q(dr, wi));
        }
      for (int n = 0; n < half; ++n) {
        re[n] = static_cast<int16_t>(re[n] >> 1);
        im[n] = static_cast<int16_t>(im[n] >> 1);
      }
    }
    std::vector<int16_t> zr(half), zi(half);
    for (int n = 0; n < half; ++n) {
      int r = 0;
      for (int b = 0; b < L - 1; ++b) r |= ((n >> b) & 1) << (L - 2 - b);
      zr[n] = re[r];
      zi[n] = im[r];
    }
    for (int k = 1; k <= N / 4; ++k) {
      const int16_t c = cosTable[k * (4096 / N)], d = cosTable[k * (4096 / N) + 1024];
      const int a = k, b = half - k;
      const int16_t f = w16(zi[a] + zi[b]), e = w16(zr[a] - zr[b]);
      const int16_t g = w16(q(c, f) + q(d, e)), h = w16(zr[a] + zr[b]);
      const int16_t m = w16(q(d, f) - q(c, e)), t = w16(zi[a] - zi[b]);
      zr[a] = w16(h + g);
      zi[a] = w16(m + t);
      zr[b] = w16(h - g);
      zi[b] = w16(m - t);
    }
    std::vector<int64_t> out(half);
    out[0] = std::abs(w16(zr[0] + zi[0]) >> 1);
    for (int k = 1; k < half; ++k) {
      const double r = zr[k] >> 1, i = zi[k] >> 1;
      out[k] = std::llrint(std::sqrt(r * r + i * i));
    }
    return out;
  }

 private:
  int16_t w16(int64_t v) {
    wrapped = wrapped || v < -32768 || v > 32767;
    return static_cast<int16_t>(static_cast<uint16_t>(v));
  }
  int16_t q(int16_t a, int16_t b) { return w16((int32_t{a} * b + 8192) >> 14); }
};

// One segment as written: the offset levels scaled into +-16383, centred, windowed (the window's
// weights as in windowWeight), in 16 bits.
std::vector<int32_t> literalSegment(const std::vector<int16_t>& s, int p, int N, int window, bool centre) {
  std::vector<int32_t> x(s.begin() + p, s.begin() + p + N);
  int32_t D = 0;
  for (int32_t v : x) D = std::max(D, std::abs(v));
  int j = 0;
  while (D > (16383 << j)) ++j;
  for (int32_t& v : x) v = static_cast<int32_t>(std::rint(std::ldexp(v, -j)));
  if (centre) {
    int32_t sum = 0;
    for (int32_t v : x) sum += v;
    for (int32_t& v : x) v -= sum / N;
  }
  for (int i = 0; i < N; ++i) x[i] = static_cast<int32_t>(std::rint(x[i] * windowWeight(window, i, N)));
  return x;
}

// Large values after the window or the centring go to the transform as they stand, as long as
// the 16-bit arithmetic holds them: then every line is the literal one.
TEST(Spectrum, LargeValuesWithinSixteenBitsGiveTheLiteralLines) {
  const int N = 1024;
  std::vector<int16_t> spikes(N, 16383);
  for (int i : {3, 200, 517, 900}) spikes[i] = -16383;  // centred: +64 and -32702
  struct Case {
    const char* what;
    std::vector<int16_t> samples;
    int window;
    bool centre;
  } cases[] = {
      {"Kaiser-Bessel sine of 10000", sineLevels(N, 10000, 40, N, 0, 0.3), 7, false},
      {"Kaiser-Bessel sine of 8000", sineLevels(N, 8000, 123, N, 0, 2.0), 7, false},
      {"centred spikes", spikes, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SpectrumInput in = singleSegment();
    in.window = static_cast<int16_t>(c.window);
    in.settings.centreSegments = c.centre ? 2 : 1;
    SpectrumResult r = spectrumOf(c.samples, in);
    LiteralTransform literal;
    const std::vector<int64_t> want = literal.magnitudes(literalSegment(c.samples, 0, N, c.window, c.centre));
    ASSERT_FALSE(literal.wrapped) << "a case where the literal arithmetic holds";
    for (int k = 0; k < N / 2; ++k) ASSERT_EQ(r.lineAmplitude[k], static_cast<float>(want[k])) << "line " << k;
  }
  SpectrumInput in = singleSegment();
  in.window = 7;
  EXPECT_EQ(spectrumOf(sineLevels(N, 10000, 40, N, 0), in).lineAmplitude[40], 9999.0f);
}

// Tens of thousands of segments: the count holds them, and each line is the mean of the
// segments' lines. The signal repeats every 97 samples, so the reference transforms 97 segments
// and adds each as often as it occurs.
TEST(Spectrum, AveragesOverTensOfThousandsOfSegments) {
  const int N = 256, period = 97;
  uint32_t seed = 5;
  std::vector<int16_t> pattern(period);
  for (int16_t& v : pattern) v = static_cast<int16_t>(static_cast<int>(lcg(seed) % 6001) - 3000);
  for (int segments : {40000, 80000}) {
    SCOPED_TRACE(segments);
    std::vector<int16_t> s(segments + N);
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = pattern[i % period];
    SpectrumInput in;
    in.settings.segmentLengthChoice = 2;  // N = 256
    in.settings.segmentStep = 1;
    in.sensitivity = 0.5;
    SpectrumResult r = spectrumOf(s, in);
    ASSERT_EQ(r.segmentCount, segments);
    std::vector<int64_t> sums(N / 2, 0);
    for (int start = 0; start < period; ++start) {
      const int64_t occurs = (segments - start + period - 1) / period;  // starts start, start + 97, ...
      LiteralTransform literal;
      const std::vector<int64_t> m = literal.magnitudes(literalSegment(s, start, N, 0, false));
      ASSERT_FALSE(literal.wrapped);
      for (int k = 0; k < N / 2; ++k) sums[k] += occurs * m[k];
    }
    for (int k = 0; k < N / 2; ++k)
      ASSERT_FLOAT_EQ(r.lineAmplitude[k], static_cast<float>(0.5 * static_cast<double>(sums[k]) / segments))
          << "line " << k;
  }
}

// Smoothing works on the phases in double. Neighbours that lie just under 180 degrees apart
// must stay under it: a float's rounding would put them on the seam, and a quarter of 360 on
// the line. The reference smooths the same doubles by the formula.
TEST(Spectrum, PhasesNearTheSeamSmoothAsInDoubles) {
  uint32_t seed = 17;
  std::vector<double> phases(400);
  for (std::size_t k = 0; k < phases.size(); ++k) {
    const double off = (lcg(seed) % 1000) * 1e-9;
    switch (k % 4) {
      case 0: phases[k] = -90.0; break;
      case 1: phases[k] = 90.0 - 3e-6 + off; break;  // 180 - 3e-6 from both neighbours
      case 2: phases[k] = -90.0 + off; break;
      default: phases[k] = (lcg(seed) % 2 ? 180 : -180) - std::copysign(1e-7 + off, k % 8 - 3.5); break;
    }
  }
  SpectrumResult r;
  r.segmentCount = 1;
  r.lineAmplitude.assign(phases.size(), 1.0f);
  r.exactPhase = phases;
  r.linePhase.assign(phases.begin(), phases.end());
  auto wrap = [](double a) { return a - 360 * std::floor((a + 180) / 360); };
  std::vector<double> want = phases;
  for (int pass = 0; pass < 2; ++pass) {
    smoothSpectrumOf(r);
    const std::vector<double> f = want;
    for (std::size_t k = 1; k + 1 < f.size(); ++k) want[k] = wrap(f[k] - 0.25 * (wrap(f[k] - f[k - 1]) + wrap(f[k] - f[k + 1])));
  }
  for (std::size_t k = 1; k + 1 < phases.size(); ++k) {
    const double got = r.linePhase[k];
    EXPECT_GE(got, -180.0) << k;
    EXPECT_LT(got, 180.0) << k;
    EXPECT_NEAR(wrap(got - want[k]), 0.0, 1e-4) << "line " << k << ", started at " << phases[k];
  }
}

double analyticWeighting(int filter, double f) {
  const double f2 = f * f, a = 20.6 * 20.6, b = 12194.0 * 12194.0;
  double r;
  if (filter == 1) r = b * f2 * f2 / ((f2 + a) * std::sqrt((f2 + 107.7 * 107.7) * (f2 + 737.9 * 737.9)) * (f2 + b));
  else if (filter == 2) r = b * f2 * f / ((f2 + a) * std::sqrt(f2 + 158.5 * 158.5) * (f2 + b));
  else r = b * f2 / ((f2 + a) * (f2 + b));
  const double offset[] = {0, 2.00, 0.17, 0.06};
  return 20 * std::log10(r) + offset[filter];
}

TEST(Weighting, TablePointsAndBetweenThem) {
  EXPECT_DOUBLE_EQ(weightingDecibels(3, 10), -14.3);
  EXPECT_DOUBLE_EQ(weightingDecibels(1, 10), -70.4);
  for (int filter = 1; filter <= 3; ++filter) EXPECT_NEAR(weightingDecibels(filter, 1000), 0.0, 1e-12);
  // Straight extrapolation below the first point.
  EXPECT_NEAR(weightingDecibels(1, 0), -70.4 - 7.0 * 10 / 2.5, 1e-9);
  // Between the one-third-octave points the curve stays close to the analytic weightings.
  const double F[] = {10, 12.5, 16, 20, 25, 31.5, 40, 50, 63, 80, 100, 125, 160, 200, 250, 315, 400,
                      500, 630, 800, 1000, 1250, 1600, 2000, 2500, 3150, 4000, 5000, 6300, 8000, 10000,
                      12500, 16000, 20000};
  for (int filter = 1; filter <= 3; ++filter)
    for (int i = 0; i + 1 < 34; ++i) {
      double mid = std::sqrt(F[i] * F[i + 1]);
      EXPECT_NEAR(weightingDecibels(filter, mid), analyticWeighting(filter, mid), 0.25)
          << "filter " << filter << " at " << mid;
    }
}

TEST(Weighting, AppliedToTheLines) {
  // fs 2048, N 2048: line k lies at k Hz.
  SpectrumInput in = singleSegment(6);
  in.fs = 4096;
  in.weighting = 3;
  std::vector<int16_t> s(4096);
  for (int i = 0; i < 4096; ++i)
    s[i] = static_cast<int16_t>(std::lround(3000 * std::cos(2 * kPi * 10 * i / 4096) + 3000 * std::cos(2 * kPi * 1000 * i / 4096)));
  SpectrumResult r = spectrumOf(s, in);
  EXPECT_NEAR(r.lineAmplitude[10], 3000 / std::pow(10.0, 14.3 / 20), 1.0);
  EXPECT_NEAR(r.lineAmplitude[1000], 3000, 1.0);
}

TEST(SpectrumValue, KindsAndAxes) {
  SpectrumValueContext c;
  c.sensitivity = -0.01;
  c.dbReference = 2;
  c.dbAtReference = 6;
  c.fs = 1000;
  c.segmentLength = 500;
  struct Case { int16_t kind, axis; double rms, a, expected; };
  const Case cases[] = {
      {0, 0, 1.0, 4, 4},
      {0, 0, 0.7071065623731627, 4, 4 * 0.7071065623731627},
      {0, 2, 1.0, 20, 20 * std::log10(10.0) + 6},
      {1, 0, 1.0, 4, 8},
      {1, 2, 1.0, 20, 40 * std::log10(10.0) + 6},
      {2, 0, 1.0, 4, 8 / 2.0},
      {2, 1, 1.0, 0.001, 0.03 * 0.03 * 0.5 / 2.0},  // log axes floor at three levels
      {0, 2, 1.0, 0, 20 * std::log10(0.03 / 2) + 6},
  };
  for (const Case& k : cases) {
    c.spectrumKind = k.kind;
    c.amplitudeAxis = k.axis;
    c.rmsFactor = k.rms;
    EXPECT_NEAR(spectrumValueOf(k.a, c), k.expected, 1e-12) << k.kind << " " << k.axis << " " << k.a;
  }
  EXPECT_EQ(spectrumUnitTextOf("m/s", 0, 0), "m/s");
  EXPECT_EQ(spectrumUnitTextOf("m/s", 1, 1), "m/s^2");
  EXPECT_EQ(spectrumUnitTextOf("m/s", 2, 0), "m/s^2/Hz");
  EXPECT_EQ(spectrumUnitTextOf("m/s", 2, 2), "dB");
}

TEST(SpectrumLines, FrequencyAndBackRoundToEven) {
  EXPECT_DOUBLE_EQ(lineFrequencyOf(3, 1024, 2048), 6.0);
  EXPECT_EQ(lineOfFrequencyOf(5.0, 1024, 2048), 2);  // 2.5 rounds to even
  EXPECT_EQ(lineOfFrequencyOf(7.0, 1024, 2048), 4);  // 3.5
  EXPECT_EQ(lineOfFrequencyOf(1e300, 1024, 2048), INT32_MAX);
}

TEST(SpectrumWindows, CosTableAndQ14) {
  EXPECT_EQ(cosTable[0], 16384);
  EXPECT_EQ(cosTable[1024], 0);
  EXPECT_EQ(cosTable[2048], -16384);
  for (int i = 0; i < 2048; i += 97) EXPECT_NEAR(cosTable[i + 1024], -16384 * std::sin(2 * kPi * i / 4096), 0.5);
  EXPECT_EQ(q14(16384, 16384), 16384);
  EXPECT_EQ(q14(1, 8192), 1);    // one half rounds up
  EXPECT_EQ(q14(-1, 8192), 0);   // and so does minus one half
  EXPECT_EQ(q14(-3, 8192), -1);
  EXPECT_EQ(windowName(5), "kosinove (flat)");
}

}  // namespace
}  // namespace merak
