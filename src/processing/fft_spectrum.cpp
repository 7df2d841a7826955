#include "processing/fft_spectrum.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "processing/spectrum_kernels.h"
#include "processing/spectrum_windows.h"
#include "text/number_text.h"

namespace merak {

SpectrumResult spectrumResult;

namespace {

constexpr double kRmsFactor = 0.7071065623731627;
constexpr double kDegrees = 57.29577951308232;

// Stored settings come from task files unchecked; keep them where the loops stay finite and the
// tables are indexed inside their bounds.
SpectrumInput sanitised(SpectrumInput in) {
  SpectrumSettings& s = in.settings;
  s.segmentLengthChoice = std::clamp<int16_t>(s.segmentLengthChoice, 1, 6);
  s.segmentStep = std::clamp<int16_t>(s.segmentStep, 1, 4096);
  s.smoothingPasses = std::clamp<int16_t>(s.smoothingPasses, 0, 99);
  if (in.window < 0 || in.window >= kWindowCount) in.window = 0;
  if (in.weighting < 0 || in.weighting > 3) in.weighting = 0;
  return in;
}

double wrapDegrees(double a) {
  while (a >= 180) a -= 360;
  while (a < -180) a += 360;
  return a;
}

// Just below 180 a phase can round up to 180 as a float: that is -180.
float phaseAsStored(double degrees) {
  const float f = static_cast<float>(degrees);
  return f >= 180.0f ? -180.0f : f;
}

double phaseOf(int32_t re, int32_t im) {
  if (re > 0) return std::atan(static_cast<double>(im) / re) * kDegrees;
  if (re < 0) return std::atan(static_cast<double>(im) / re) * kDegrees + (im > 0 ? 180 : -180);
  return im > 0 ? 90 : im < 0 ? -90 : 0;
}

// The largest |level - zero| of n levels: from the plain scan, or from the extremes (the
// distance to a fixed point is largest at one of them), which vectorises.
int64_t largestOffset(const int16_t* src, int n, int64_t zero, bool fromExtremes) {
  int64_t D = 0;
  if (!fromExtremes) {
    for (int i = 0; i < n; ++i) D = std::max(D, std::abs(src[i] - zero));
    return D;
  }
  int16_t lo = INT16_MAX, hi = INT16_MIN;
  for (int i = 0; i < n; ++i) {
    lo = std::min(lo, src[i]);
    hi = std::max(hi, src[i]);
  }
  return n > 0 ? std::max(std::abs(hi - zero), std::abs(lo - zero)) : 0;
}

// Loads one segment as 16-bit values (level - zeroLevel scaled into +-16383), centres and
// windows it; returns the physical units per FFT unit. With a plan the window comes from it,
// else from applyWindow (the plain form).
double loadSegment(std::span<const int16_t> samples, int32_t p, int32_t right, const SpectrumInput& in,
                   const WindowPlan* plan, std::vector<int32_t>& x) {
  const int N = static_cast<int>(x.size());
  const int n = static_cast<int>(std::min<int64_t>(N, int64_t{right} - p + 1));
  const int16_t* src = samples.data() + p;
  const int64_t zero = in.zeroLevel;
  const int64_t D = largestOffset(src, n, zero, plan != nullptr);
  int j = 0;
  while ((D >> j) > 16383 || ((D >> j) == 16383 && (D & ((int64_t{1} << j) - 1)) != 0)) ++j;
  const double div = std::ldexp(1.0, j);
  if (j == 0) {
    // Every difference lies within +-16383 here, so 32 bits hold it.
    const int32_t z = static_cast<int32_t>(std::clamp<int64_t>(zero, -65536, 65536));
    for (int i = 0; i < n; ++i) x[i] = src[i] - z;
  } else {
    const double inv = 1.0 / div;  // a power of two: the product is the exact quotient
    for (int i = 0; i < n; ++i) x[i] = static_cast<int32_t>(std::rint(static_cast<double>(src[i] - zero) * inv));
  }
  std::fill(x.begin() + n, x.end(), 0);
  double scale = std::abs(in.sensitivity) * div;
  if (in.settings.centreSegments == 2) {
    int64_t sum = 0;
    for (int i = 0; i < n; ++i) sum += x[i];
    const int32_t m = static_cast<int32_t>(sum / N);
    for (int i = 0; i < n; ++i) x[i] -= m;
  }
  if (plan)
    plan->apply(x.data());
  else
    applyWindow(in.window, x);
  // The Kaiser-Bessel window (peak 2.49) can take a value beyond 16 bits; halve once more for
  // each bit over, instead of letting it wrap. Anything within 16 bits the transform takes as
  // it stands, since its sums are 32 bits wide.
  if (plan && !plan->mayLeave16Bits()) return scale;
  int32_t peak = 0;
  for (int32_t value : x) peak = std::max(peak, std::abs(value));
  while (peak > 32767) {
    for (int32_t& value : x) value = static_cast<int32_t>(std::rint(value * 0.5));
    peak = (peak + 1) / 2;
    scale *= 2;
  }
  return scale;
}

std::string startText(int32_t p) { return "Start: " + intText(p, 6); }

}  // namespace

int spectrumSegmentLength(int choice, int64_t blockLength) {
  double N;
  if (choice <= 1) {
    double L = static_cast<double>(std::max<int64_t>(blockLength, 1));
    N = std::rint(std::exp(std::rint(std::log(L) / std::log(2.0)) * std::log(2.0)));
  } else {
    N = std::ldexp(1.0, std::min(choice, 6) + 6);
  }
  return static_cast<int>(std::clamp(N, 64.0, 4096.0));
}

namespace {

// Split of the N/2-point complex transform z (in order) into the spectrum of the real
// sequence, halving again.
void splitRealSpectrum(int32_t* z, int N) {
  const int half = N / 2;
  const int step = 4096 / N;
  for (int k = 1; k <= N / 4; ++k) {
    const int32_t c = cosTable[k * step], d = cosTable[k * step + 1024];
    int32_t* A = z + 2 * k;
    int32_t* B = z + 2 * (half - k);
    const int32_t f = A[1] + B[1], e = A[0] - B[0];
    const int32_t g = q14(c, f) + q14(d, e);
    const int32_t h = A[0] + B[0];
    const int32_t m = q14(d, f) - q14(c, e);
    const int32_t t = A[1] - B[1];
    A[0] = (h + g) >> 1;
    A[1] = (m + t) >> 1;
    B[0] = (h - g) >> 1;
    B[1] = (m - t) >> 1;
  }
  // Line 0 is the sum of both parts of z_0, halved once as a whole: halving the two parts
  // separately would floor twice and show an odd constant one unit low.
  z[0] = (z[0] + z[1]) >> 1;
  z[1] = 0;
}

}  // namespace

void realFft(std::span<int32_t> x) {
  const int N = static_cast<int>(x.size());
  const int L = std::countr_zero(static_cast<unsigned>(N));
  const int half = N / 2;
  int32_t* z = x.data();  // z_n = (z[2n], z[2n + 1])
  // Decimation in frequency. Sums and the twiddle products are formed in 32 bits and halved
  // before they are stored: wherever 16-bit arithmetic would not have wrapped the result is the
  // same.
  for (int s = 1; s <= L - 1; ++s) {
    const int H = N >> (s + 1);
    const int shift = s + 12 - L;
    for (int base = 0; base < half; base += 2 * H) {
      {
        // m = 0: W = 1, and q14(d, 16384) = d, q14(d, 0) = 0 exactly.
        int32_t* u = z + 2 * base;
        int32_t* v = z + 2 * (base + H);
        const int32_t dr = u[0] - v[0], di = u[1] - v[1];
        u[0] = (u[0] + v[0]) >> 1;
        u[1] = (u[1] + v[1]) >> 1;
        v[0] = dr >> 1;
        v[1] = di >> 1;
      }
      for (int m = 1; m < H; ++m) {
        int32_t* u = z + 2 * (base + m);
        int32_t* v = z + 2 * (base + m + H);
        const int t = m << shift;
        const int32_t wr = cosTable[t], wi = cosTable[t + 1024];
        const int32_t dr = u[0] - v[0], di = u[1] - v[1];
        u[0] = (u[0] + v[0]) >> 1;
        u[1] = (u[1] + v[1]) >> 1;
        v[0] = (q14(dr, wr) - q14(di, wi)) >> 1;
        v[1] = (q14(di, wr) + q14(dr, wi)) >> 1;
      }
    }
  }
  // Bit-reversed order over L - 1 bits.
  for (int i = 0, r = 0; i < half; ++i) {
    if (i < r) {
      std::swap(z[2 * i], z[2 * r]);
      std::swap(z[2 * i + 1], z[2 * r + 1]);
    }
    int bit = half >> 1;
    while (bit > 0 && (r & bit)) {
      r ^= bit;
      bit >>= 1;
    }
    r |= bit;
  }
  splitRealSpectrum(z, N);
}

namespace {

// q14 in 32 bits: with 16-bit inputs a stage never grows a complex value's magnitude (beyond
// rounding), so parts stay within 46400 and differences within 92800, and 92800 * 16384 < 2^31:
// the product is the one the 64-bit form gives. Unsigned, so that inputs outside the range wrap
// instead of being undefined.
inline int32_t q14w(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b) + 8192u) >> 14;
}

// Twiddles of a stage by its index step 2^shift (shift 1..11): wr[m] = cosTable[m << shift],
// wi[m] = cosTable[(m << shift) + 1024], for m < 2048 >> shift. The step, not N, fixes them.
struct TwiddleRows {
  std::array<std::vector<int32_t>, 12> wr, wi;
  // reversed[L][i]: i with its L - 1 bits reversed, for the N / 2 = 2^(L - 1) complex values.
  std::array<std::vector<uint16_t>, 13> reversed;
  TwiddleRows() {
    for (int L = 1; L <= 12; ++L) {
      const int half = 1 << (L - 1);
      reversed[L].resize(half);
      for (int i = 0; i < half; ++i) {
        int r = 0;
        for (int b = 0; b < L - 1; ++b) r |= ((i >> b) & 1) << (L - 2 - b);
        reversed[L][i] = static_cast<uint16_t>(r);
      }
    }
    for (int shift = 1; shift <= 11; ++shift) {
      const int n = 2048 >> shift;
      wr[shift].resize(n);
      wi[shift].resize(n);
      for (int m = 0; m < n; ++m) {
        wr[shift][m] = cosTable[m << shift];
        wi[shift][m] = cosTable[(m << shift) + 1024];
      }
    }
  }
};
const TwiddleRows& twiddleRows() {
  static const TwiddleRows rows;
  return rows;
}

// Four lanes of 32 bits: every x86-64 has them; the avx2 clone multiplies them in one step.
typedef int32_t Lanes __attribute__((vector_size(16)));
typedef uint32_t ULanes __attribute__((vector_size(16)));

struct VectorOps {
  using V = Lanes;
  static constexpr int width = 4;
  [[gnu::always_inline]] static V load(const int32_t* p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
  }
  [[gnu::always_inline]] static void store(int32_t* p, const V& v) { std::memcpy(p, &v, sizeof v); }
  [[gnu::always_inline]] static V q14(const V& a, const V& b) {
    return reinterpret_cast<V>(reinterpret_cast<ULanes>(a) * reinterpret_cast<ULanes>(b) + 8192u) >> 14;
  }
};

struct ScalarOps {
  using V = int32_t;
  static constexpr int width = 1;
  static V load(const int32_t* p) { return *p; }
  static void store(int32_t* p, const V& v) { *p = v; }
  static V q14(const V& a, const V& b) { return q14w(a, b); }
};

// Two decimation-in-frequency stages at once over groups of 4Q complex values: the first with
// butterflies 2Q apart and twiddles w1, the second Q apart with twiddles w2, each value rounded
// and halved exactly as the single stages do. Ops::width values of m at a time.
template <class Ops>
[[gnu::always_inline]] inline void radix4Group(int32_t* re, int32_t* im, int Q, const int32_t* w1r, const int32_t* w1i,
                        const int32_t* w2r, const int32_t* w2i) {
  using V = typename Ops::V;
  int32_t* ar = re;
  int32_t* br = ar + Q;
  int32_t* cr = br + Q;
  int32_t* dr = cr + Q;
  int32_t* ai = im;
  int32_t* bi = ai + Q;
  int32_t* ci = bi + Q;
  int32_t* di = ci + Q;
  for (int m = 0; m < Q; m += Ops::width) {
    const V a0 = Ops::load(ar + m), a1 = Ops::load(ai + m), b0 = Ops::load(br + m), b1 = Ops::load(bi + m);
    const V c0 = Ops::load(cr + m), c1 = Ops::load(ci + m), d0 = Ops::load(dr + m), d1 = Ops::load(di + m);
    const V x1r = Ops::load(w1r + m), x1i = Ops::load(w1i + m);
    const V y1r = Ops::load(w1r + m + Q), y1i = Ops::load(w1i + m + Q);
    const V x2r = Ops::load(w2r + m), x2i = Ops::load(w2i + m);
    // First stage: (a, c) with w1[m], (b, d) with w1[m + Q].
    const V acr = a0 - c0, aci = a1 - c1, bdr = b0 - d0, bdi = b1 - d1;
    const V Ar = (a0 + c0) >> 1, Ai = (a1 + c1) >> 1, Br = (b0 + d0) >> 1, Bi = (b1 + d1) >> 1;
    const V Cr = (Ops::q14(acr, x1r) - Ops::q14(aci, x1i)) >> 1;
    const V Ci = (Ops::q14(aci, x1r) + Ops::q14(acr, x1i)) >> 1;
    const V Dr = (Ops::q14(bdr, y1r) - Ops::q14(bdi, y1i)) >> 1;
    const V Di = (Ops::q14(bdi, y1r) + Ops::q14(bdr, y1i)) >> 1;
    // Second stage: (A, B) and (C, D), both with w2[m].
    const V abr = Ar - Br, abi = Ai - Bi, cdr = Cr - Dr, cdi = Ci - Di;
    Ops::store(ar + m, (Ar + Br) >> 1);
    Ops::store(ai + m, (Ai + Bi) >> 1);
    Ops::store(br + m, (Ops::q14(abr, x2r) - Ops::q14(abi, x2i)) >> 1);
    Ops::store(bi + m, (Ops::q14(abi, x2r) + Ops::q14(abr, x2i)) >> 1);
    Ops::store(cr + m, (Cr + Dr) >> 1);
    Ops::store(ci + m, (Ci + Di) >> 1);
    Ops::store(dr + m, (Ops::q14(cdr, x2r) - Ops::q14(cdi, x2i)) >> 1);
    Ops::store(di + m, (Ops::q14(cdi, x2r) + Ops::q14(cdr, x2i)) >> 1);
  }
}

__attribute__((target_clones("avx2", "default"))) void radix4Stages(
    int32_t* re, int32_t* im, int count, int Q, const int32_t* w1r, const int32_t* w1i,
    const int32_t* w2r, const int32_t* w2i) {
  for (int base = 0; base < count; base += 4 * Q) {
    if (Q % VectorOps::width == 0)
      radix4Group<VectorOps>(re + base, im + base, Q, w1r, w1i, w2r, w2i);
    else
      radix4Group<ScalarOps>(re + base, im + base, Q, w1r, w1i, w2r, w2i);
  }
}

// The last two stages (Q = 1): the second stage's twiddle and the first one of the first stage
// are 1, which q14 multiplies exactly.
void lastRadix4Stages(int32_t* re, int32_t* im, int count, const int32_t* w1r, const int32_t* w1i) {
  const int32_t wr = w1r[1], wi = w1i[1];
  for (int base = 0; base < count; base += 4) {
    int32_t* r = re + base;
    int32_t* i = im + base;
    const int32_t acr = r[0] - r[2], aci = i[0] - i[2];
    const int32_t bdr = r[1] - r[3], bdi = i[1] - i[3];
    const int32_t Ar = (r[0] + r[2]) >> 1, Ai = (i[0] + i[2]) >> 1;
    const int32_t Br = (r[1] + r[3]) >> 1, Bi = (i[1] + i[3]) >> 1;
    const int32_t Cr = acr >> 1, Ci = aci >> 1;
    const int32_t Dr = (q14w(bdr, wr) - q14w(bdi, wi)) >> 1;
    const int32_t Di = (q14w(bdi, wr) + q14w(bdr, wi)) >> 1;
    r[0] = (Ar + Br) >> 1;
    i[0] = (Ai + Bi) >> 1;
    r[1] = (Ar - Br) >> 1;
    i[1] = (Ai - Bi) >> 1;
    r[2] = (Cr + Dr) >> 1;
    i[2] = (Ci + Di) >> 1;
    r[3] = (Cr - Dr) >> 1;
    i[3] = (Ci - Di) >> 1;
  }
}

// A last single stage (H = 1, W = 1).
void lastRadix2Stage(int32_t* re, int32_t* im, int count) {
  for (int base = 0; base < count; base += 2) {
    const int32_t dr = re[base] - re[base + 1], di = im[base] - im[base + 1];
    re[base] = (re[base] + re[base + 1]) >> 1;
    im[base] = (im[base] + im[base + 1]) >> 1;
    re[base + 1] = dr >> 1;
    im[base + 1] = di >> 1;
  }
}

}  // namespace

void realFftRadix4(std::span<int32_t> x) {
  const int N = static_cast<int>(x.size());
  // The rows below hold up to 4096 values.
  if (N < 4 || N > 4096 || !std::has_single_bit(static_cast<unsigned>(N))) return realFft(x);
  const int L = std::countr_zero(static_cast<unsigned>(N));
  const int half = N / 2;
  int32_t re[2048], im[2048];
  for (int n = 0; n < half; ++n) {
    re[n] = x[2 * n];
    im[n] = x[2 * n + 1];
  }
  const TwiddleRows& tw = twiddleRows();
  int s = 1;
  for (; s + 1 <= L - 1; s += 2) {
    const int Q = N >> (s + 2);
    const int shift = s + 12 - L;
    if (Q == 1)
      lastRadix4Stages(re, im, half, tw.wr[shift].data(), tw.wi[shift].data());
    else
      radix4Stages(re, im, half, Q, tw.wr[shift].data(), tw.wi[shift].data(),
                   tw.wr[shift + 1].data(), tw.wi[shift + 1].data());
  }
  if (s == L - 1) lastRadix2Stage(re, im, half);
  // Bit-reversed order over L - 1 bits, back into the interleaved buffer.
  const uint16_t* reversed = tw.reversed[L].data();
  for (int i = 0; i < half; ++i) {
    x[2 * i] = re[reversed[i]];
    x[2 * i + 1] = im[reversed[i]];
  }
  splitRealSpectrum(x.data(), N);
}

namespace {

// sums[k] += round(|line k|) * factor. Below 2^52, adding and taking away 2^52 rounds to the
// nearest integer, ties to even, as rint does, but without a library call per line.
__attribute__((target_clones("avx2", "default"))) void addMagnitudes(
    const int32_t* x, int M, double factor, double* sums) {
  constexpr double kRound = 0x1p52;
  for (int k = 0; k < M; ++k) {
    const double re = x[2 * k], im = x[2 * k + 1];
    const double magnitude = (std::sqrt(re * re + im * im) + kRound) - kRound;
    sums[k] += magnitude * factor;
  }
}

}  // namespace

namespace {

// Whether a segment follows the one at p.
bool anotherSegment(const SpectrumSettings& s, int32_t p, int N, int32_t right) {
  if (s.segmentLengthChoice <= 1 || s.averaged != 1 || int64_t{p} + s.segmentStep > INT32_MAX) return false;
  return int64_t{p} + s.segmentStep + N <= right;
}

// Adds the segments' magnitudes into sums; x keeps the lines of the last segment. The fast path
// and the plain one (window, transform and magnitudes as defined, one value at a time) give the
// same sums bit for bit.
void addSegments(std::span<const int16_t> samples, int32_t left, int32_t right, const SpectrumInput& in,
                 bool fast, SpectrumResult& out, std::vector<double>& sums, std::vector<int32_t>& x,
                 const SpectrumStatusFn& status) {
  const int N = static_cast<int>(x.size());
  const double g = in.gainCorrection ? windowGainFactor(in.window) : 1.0;
  const WindowPlan* plan = fast ? &windowPlan(in.window, N) : nullptr;
  for (int32_t p = left;; p += in.settings.segmentStep) {
    if (status) status(p == left ? startText(p) + " L=" + intText(N, 5) : startText(p));
    out.sampleScale = loadSegment(samples, p, right, in, plan, x);
    const double factor = out.sampleScale * g;
    const bool more = anotherSegment(in.settings, p, N, right);
    if (fast && N >= 128) {
      transformAndAddMagnitudes(x.data(), N, factor, sums.data(), !more);
    } else {
      if (fast)
        realFftRadix4(x);
      else
        realFft(x);
      addMagnitudes(x.data(), N / 2, factor, sums.data());
    }
    ++out.segmentCount;
    if (!more) break;
  }
}

void computeSpectrumWith(bool fast, std::span<const int16_t> samples, int32_t left, int32_t right,
                         const SpectrumInput& rawInput, SpectrumResult& out, const SpectrumStatusFn& status) {
  const SpectrumInput in = sanitised(rawInput);
  const SpectrumSettings& s = in.settings;
  const int N = spectrumSegmentLength(s.segmentLengthChoice, int64_t{right} - left + 1);
  const int M = N / 2;
  out.segmentLength = static_cast<int16_t>(N);
  out.lineCount = static_cast<int16_t>(M);
  out.lineAmplitude.assign(M, 0.0f);
  out.linePhase.assign(M, 0.0f);
  out.exactPhase.assign(M, 0.0);
  out.segmentCount = 0;
  out.smoothingDone = 0;
  out.maxAmplitude = 0;
  out.rmsFactor = in.rms ? kRmsFactor : 1.0;
  if (right < left || left < 0 || static_cast<std::size_t>(right) >= samples.size()) return;

  std::vector<double> sums(M, 0.0);
  std::vector<int32_t> x(N);
  addSegments(samples, left, right, in, fast, out, sums, x, status);
  for (int k = 0; k < M; ++k) out.lineAmplitude[k] = static_cast<float>(sums[k]);

  if (out.segmentCount == 1) {
    // A negative sensitivity must not make every line's phase count.
    const double floor = 3 * std::abs(in.sensitivity);
    for (int k = 0; k < M; ++k)
      if (out.lineAmplitude[k] > floor) {
        out.exactPhase[k] = phaseOf(x[2 * k], x[2 * k + 1]);
        out.linePhase[k] = phaseAsStored(out.exactPhase[k]);
      }
  }

  if (status) status("Smooth & average");
  for (int i = 0; i < s.smoothingPasses; ++i) smoothSpectrumOf(out);
  for (float& a : out.lineAmplitude) a = static_cast<float>(a / static_cast<double>(out.segmentCount));

  if (in.weighting != 0) {
    for (int k = 0; k < M; ++k) {
      double w = weightingDecibels(in.weighting, lineFrequencyOf(k, N, in.fs));
      out.lineAmplitude[k] = static_cast<float>(out.lineAmplitude[k] * std::pow(10.0, w / 20));
    }
  }
  out.maxAmplitude = 0;
  for (float a : out.lineAmplitude) out.maxAmplitude = std::max(out.maxAmplitude, double{a});
}

}  // namespace

void computeSpectrumOf(std::span<const int16_t> samples, int32_t left, int32_t right, const SpectrumInput& input,
                       SpectrumResult& out, const SpectrumStatusFn& status) {
  computeSpectrumWith(true, samples, left, right, input, out, status);
}

void computeSpectrumPlainOf(std::span<const int16_t> samples, int32_t left, int32_t right,
                            const SpectrumInput& input, SpectrumResult& out) {
  computeSpectrumWith(false, samples, left, right, input, out, {});
}

void smoothSpectrumOf(SpectrumResult& r) {
  const int M = static_cast<int>(r.lineAmplitude.size());
  if (M >= 3) {
    std::vector<float> a = r.lineAmplitude;
    for (int k = 1; k <= M - 2; ++k)
      r.lineAmplitude[k] = static_cast<float>(0.25 * a[k - 1] + 0.5 * a[k] + 0.25 * a[k + 1]);
    if (r.segmentCount == 1 && static_cast<int>(r.linePhase.size()) == M) {
      if (static_cast<int>(r.exactPhase.size()) != M) r.exactPhase.assign(r.linePhase.begin(), r.linePhase.end());
      const std::vector<double> f = r.exactPhase;
      for (int k = 1; k <= M - 2; ++k) {
        const double step = wrapDegrees(f[k] - f[k - 1]) + wrapDegrees(f[k] - f[k + 1]);
        r.exactPhase[k] = wrapDegrees(f[k] - 0.25 * step);
        r.linePhase[k] = phaseAsStored(r.exactPhase[k]);
      }
    }
  }
  ++r.smoothingDone;
  if (r.maxAmplitude > 0) {
    r.maxAmplitude = 0;
    for (float a : r.lineAmplitude) r.maxAmplitude = std::max(r.maxAmplitude, double{a});
  }
}

namespace {

constexpr int kWeightPoints = 34;
constexpr double kWeightF[kWeightPoints] = {
    10,  12.5, 16,   20,   25,   31.5, 40,   50,   63,   80,    100,   125,   160,   200,   250,   315,   400,
    500, 630,  800,  1000, 1250, 1600, 2000, 2500, 3150, 4000,  5000,  6300,  8000,  10000, 12500, 16000, 20000};
constexpr double kWeightDb[3][kWeightPoints] = {
    {-70.4, -63.4, -56.7, -50.5, -44.7, -39.4, -34.6, -30.2, -26.2, -22.5, -19.1, -16.1,
     -13.4, -10.9, -8.6,  -6.6,  -4.8,  -3.2,  -1.9,  -0.8,  0.0,   0.6,   1.0,   1.2,
     1.3,   1.2,   1.0,   0.5,   -0.1,  -1.1,  -2.5,  -4.3,  -6.6,  -9.3},
    {-38.2, -33.2, -28.5, -24.2, -20.5, -17.1, -14.2, -11.6, -9.3, -7.4, -5.6, -4.2,
     -3.0,  -2.0,  -1.3,  -0.8,  -0.5,  -0.3,  -0.1,  0.0,   0.0,  0.0,  0.0,  -0.1,
     -0.2,  -0.4,  -0.7,  -1.2,  -1.9,  -2.9,  -4.3,  -6.1,  -8.4, -11.1},
    {-14.3, -11.2, -8.5, -6.2, -4.4, -3.0, -2.0, -1.3, -0.8, -0.5, -0.3, -0.2,
     -0.1,  0.0,   0.0,  0.0,  0.0,  0.0,  0.0,  0.0,  0.0,  0.0,  -0.1, -0.2,
     -0.3,  -0.5,  -0.8, -1.3, -2.0, -3.0, -4.4, -6.2, -8.5, -11.2}};

double lin(const double* w, int i, double f) {
  return w[i] + (w[i + 1] - w[i]) * (f - kWeightF[i]) / (kWeightF[i + 1] - kWeightF[i]);
}

// The curve at f, searching on from segment `i` (lines come in rising order).
double weightAt(const double* w, double f, int& i) {
  if (f <= kWeightF[0]) return lin(w, 0, f);
  if (f >= kWeightF[kWeightPoints - 1]) return lin(w, kWeightPoints - 2, f);
  if (i < 0 || i > kWeightPoints - 2 || f <= kWeightF[i]) i = 0;
  while (!(kWeightF[i] < f && f <= kWeightF[i + 1])) ++i;
  const double w0 = lin(w, i, f);
  const double wp = i > 0 ? lin(w, i - 1, f) : w0;
  const double wn = i + 2 <= kWeightPoints - 1 ? lin(w, i + 1, f) : w0;
  const double span = kWeightF[i + 1] - kWeightF[i];
  const double u = (kWeightF[i + 1] - f) / span, v = (f - kWeightF[i]) / span;
  return w0 + (wp - w0) * u * u / 2 + (wn - w0) * v * v / 2;
}

}  // namespace

double weightingDecibels(int filter, double f) {
  if (filter < 1 || filter > 3) return 0;
  int i = 0;
  return weightAt(kWeightDb[filter - 1], f, i);
}

double spectrumValueOf(double a, const SpectrumValueContext& c) {
  const double floor = 3 * std::abs(c.sensitivity);
  if (c.amplitudeAxis != 0 && a < floor) a = floor;
  const bool db = c.amplitudeAxis == 2;
  if (c.spectrumKind == 0) return db ? 20 * std::log10(a * c.rmsFactor / c.dbReference) + c.dbAtReference
                                     : a * c.rmsFactor;
  if (db) return 40 * std::log10(a / c.dbReference) + c.dbAtReference;
  double power = a * a * 0.5;
  return c.spectrumKind == 1 ? power : power / (c.fs / c.segmentLength);
}

std::string spectrumUnitTextOf(const std::string& unit, int16_t spectrumKind, int16_t amplitudeAxis) {
  if (amplitudeAxis == 2) return "dB";
  if (spectrumKind == 1) return unit + "^2";
  if (spectrumKind == 2) return unit + "^2/Hz";
  return unit;
}

int lineOfFrequencyOf(double f, int segmentLength, double fs) {
  double k = std::rint(f / fs * segmentLength);
  if (!(k >= INT32_MIN && k <= INT32_MAX)) return k > 0 ? INT32_MAX : 0;
  return static_cast<int>(k);
}

}  // namespace merak
