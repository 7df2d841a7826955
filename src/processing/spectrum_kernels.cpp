#include "processing/spectrum_kernels.h"

#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "processing/spectrum_windows.h"

#if defined(__x86_64__) || defined(__i386__)
// GCC 12 reports the intrinsics' own placeholder for an undefined value as uninitialised.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#define MERAK_X86_KERNELS 1
#endif

// The 32-byte vectors below never cross a call boundary outside this file (everything is inlined
// into each instruction set's kernel), so the note that their ABI differs with AVX is moot.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace merak {

namespace {

// Eight lanes of 32 bits. On x86 the SSE4.2, AVX2 and AVX-512 variants below compile the same
// code with their instruction sets (AVX-512 at 256 bits for the stages, 512 for the magnitudes);
// elsewhere the compiler maps the lanes onto what the CPU has.
typedef int32_t V __attribute__((vector_size(32)));
typedef uint32_t UV __attribute__((vector_size(32)));
constexpr int kLanes = 8;

[[gnu::always_inline]] inline V load(const int32_t* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
[[gnu::always_inline]] inline void store(int32_t* p, const V& v) { std::memcpy(p, &v, sizeof v); }
// q14 in 32 bits. With 16-bit inputs the transform's values stay within 46400 and their
// differences within 92800, and 92800 * 16384 < 2^31: the product is the 64-bit one. Unsigned,
// so that nothing is undefined whatever the values.
[[gnu::always_inline]] inline V q14v(const V& a, const V& b) {
  return reinterpret_cast<V>(reinterpret_cast<UV>(a) * reinterpret_cast<UV>(b) + 8192u) >> 14;
}
[[gnu::always_inline]] inline V splat(int32_t s) { return V{} + s; }
[[gnu::always_inline]] inline V reversed(const V& v) { return __builtin_shufflevector(v, v, 7, 6, 5, 4, 3, 2, 1, 0); }

int reverseBits(int value, int bits) {
  int r = 0;
  for (int b = 0; b < bits; ++b) r |= ((value >> b) & 1) << (bits - 1 - b);
  return r;
}

// Twiddle rows by stage step (wr[shift][m] = cosTable[m << shift]) and the split's rows by
// length (splitC[L][k] = cosTable[k << (12 - L)]), padded for whole vectors.
struct KernelTables {
  std::vector<int32_t> wr[12], wi[12];
  std::vector<int32_t> splitC[13], splitD[13];
  KernelTables() {
    for (int shift = 1; shift <= 11; ++shift) {
      const int n = 2048 >> shift;
      wr[shift].assign(n + kLanes, 0);
      wi[shift].assign(n + kLanes, 0);
      for (int m = 0; m < n; ++m) {
        wr[shift][m] = cosTable[m << shift];
        wi[shift][m] = cosTable[(m << shift) + 1024];
      }
    }
    for (int L = 7; L <= 12; ++L) {
      const int quarter = 1 << (L - 2);
      splitC[L].assign(quarter + 1 + kLanes, 0);
      splitD[L].assign(quarter + 1 + kLanes, 0);
      for (int k = 0; k <= quarter; ++k) {
        splitC[L][k] = cosTable[k << (12 - L)];
        splitD[L][k] = cosTable[(k << (12 - L)) + 1024];
      }
    }
  }
};
const KernelTables& tables() {
  static const KernelTables t;
  return t;
}

// One decimation-in-frequency butterfly of the transform on eight independent lanes.
[[gnu::always_inline]] inline void butterfly(V& ur, V& ui, V& vr, V& vi, const V& wr, const V& wi) {
  const V dr = ur - vr, di = ui - vi;
  ur = (ur + vr) >> 1;
  ui = (ui + vi) >> 1;
  vr = (q14v(dr, wr) - q14v(di, wi)) >> 1;
  vi = (q14v(di, wr) + q14v(dr, wi)) >> 1;
}

// Two stages at once over groups of 4Q values (Q a multiple of the lanes): butterflies 2Q apart
// with the rows w1, then Q apart with w2.
[[gnu::always_inline]] inline void radix4Stages(int32_t* re, int32_t* im, int half, int Q, const int32_t* w1r,
                                                const int32_t* w1i, const int32_t* w2r, const int32_t* w2i) {
  for (int base = 0; base < half; base += 4 * Q) {
    int32_t *ar = re + base, *br = ar + Q, *cr = br + Q, *dr = cr + Q;
    int32_t *ai = im + base, *bi = ai + Q, *ci = bi + Q, *di = ci + Q;
    for (int m = 0; m < Q; m += kLanes) {
      V a0 = load(ar + m), a1 = load(ai + m), b0 = load(br + m), b1 = load(bi + m);
      V c0 = load(cr + m), c1 = load(ci + m), d0 = load(dr + m), d1 = load(di + m);
      butterfly(a0, a1, c0, c1, load(w1r + m), load(w1i + m));
      butterfly(b0, b1, d0, d1, load(w1r + m + Q), load(w1i + m + Q));
      const V x2r = load(w2r + m), x2i = load(w2i + m);
      butterfly(a0, a1, b0, b1, x2r, x2i);
      butterfly(c0, c1, d0, d1, x2r, x2i);
      store(ar + m, a0);
      store(ai + m, a1);
      store(br + m, b0);
      store(bi + m, b1);
      store(cr + m, c0);
      store(ci + m, c1);
      store(dr + m, d0);
      store(di + m, d1);
    }
  }
}

// One stage with butterflies H apart (H a multiple of the lanes).
[[gnu::always_inline]] inline void radix2Stage(int32_t* re, int32_t* im, int half, int H, const int32_t* wr,
                                               const int32_t* wi) {
  for (int base = 0; base < half; base += 2 * H)
    for (int m = 0; m < H; m += kLanes) {
      V ur = load(re + base + m), ui = load(im + base + m);
      V vr = load(re + base + H + m), vi = load(im + base + H + m);
      butterfly(ur, ui, vr, vi, load(wr + m), load(wi + m));
      store(re + base + m, ur);
      store(im + base + m, ui);
      store(re + base + H + m, vr);
      store(im + base + H + m, vi);
    }
}

// Rows become columns: three rounds, each swapping one bit of the row index with the same bit
// of the lane index.
[[gnu::always_inline]] inline void transpose(V r[8]) {
  for (int g : {0, 2, 4, 6}) {
    const V a = r[g], b = r[g + 1];
    r[g] = __builtin_shufflevector(a, b, 0, 8, 2, 10, 4, 12, 6, 14);
    r[g + 1] = __builtin_shufflevector(a, b, 1, 9, 3, 11, 5, 13, 7, 15);
  }
  for (int g : {0, 1, 4, 5}) {
    const V a = r[g], b = r[g + 2];
    r[g] = __builtin_shufflevector(a, b, 0, 1, 8, 9, 4, 5, 12, 13);
    r[g + 2] = __builtin_shufflevector(a, b, 2, 3, 10, 11, 6, 7, 14, 15);
  }
  for (int g : {0, 1, 2, 3}) {
    const V a = r[g], b = r[g + 4];
    r[g] = __builtin_shufflevector(a, b, 0, 1, 2, 3, 8, 9, 10, 11);
    r[g + 4] = __builtin_shufflevector(a, b, 4, 5, 6, 7, 12, 13, 14, 15);
  }
}

// The last three stages work inside blocks of eight values. Eight blocks nb/8 apart are loaded
// as rows and turned into columns, so that each register holds one place of eight blocks; after
// the stages, place j of block b belongs at the bit reversal of 8b + j, which for these blocks
// is eight neighbouring places: the values go out to zr, zi in natural order.
[[gnu::always_inline]] inline void lastStagesInOrder(const int32_t* re, const int32_t* im, int32_t* zr, int32_t* zi,
                                                     int L) {
  const int half = 1 << (L - 1), blocks = half / 8, apart = blocks / 8;
  const V one = splat(16384), zero = splat(0);
  // Twiddles of the stage with butterflies 4 apart (m << 9), and 2 apart (m << 10).
  const V w4r[4] = {splat(cosTable[0]), splat(cosTable[512]), splat(cosTable[1024]), splat(cosTable[1536])};
  const V w4i[4] = {splat(cosTable[1024]), splat(cosTable[1536]), splat(cosTable[2048]), splat(cosTable[2560])};
  const V w2r[2] = {one, splat(cosTable[1024])};
  const V w2i[2] = {zero, splat(cosTable[2048])};
  static constexpr int kRev3[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int c = 0; c < apart; ++c) {
    V R[8], I[8];
    for (int g = 0; g < 8; ++g) {
      R[g] = load(re + 8 * (c + g * apart));
      I[g] = load(im + 8 * (c + g * apart));
    }
    transpose(R);
    transpose(I);
    for (int j = 0; j < 4; ++j) butterfly(R[j], I[j], R[j + 4], I[j + 4], w4r[j], w4i[j]);
    for (int j : {0, 1, 4, 5}) butterfly(R[j], I[j], R[j + 2], I[j + 2], w2r[j & 1], w2i[j & 1]);
    for (int j : {0, 2, 4, 6}) butterfly(R[j], I[j], R[j + 1], I[j + 1], one, zero);
    const int offset = 8 * reverseBits(c, L - 7);
    for (int j = 0; j < 8; ++j) {
      const int at = kRev3[j] * blocks + offset;
      store(zr + at, __builtin_shufflevector(R[j], R[j], 0, 4, 2, 6, 1, 5, 3, 7));
      store(zi + at, __builtin_shufflevector(I[j], I[j], 0, 4, 2, 6, 1, 5, 3, 7));
    }
  }
}

// The split into the real spectrum, as splitRealSpectrum does it, on lines in natural order:
// eight k at a time against the eight N/2 - k below them, the rest one by one.
[[gnu::always_inline]] inline void splitInOrder(int32_t* zr, int32_t* zi, int L) {
  const int half = 1 << (L - 1), quarter = half / 2;
  const int32_t* C = tables().splitC[L].data();
  const int32_t* D = tables().splitD[L].data();
  int k = 1;
  for (; k + kLanes - 1 < quarter; k += kLanes) {
    const int b = half - k - (kLanes - 1);
    const V Ar = load(zr + k), Ai = load(zi + k);
    const V Br = reversed(load(zr + b)), Bi = reversed(load(zi + b));
    const V c = load(C + k), d = load(D + k);
    const V f = Ai + Bi, e = Ar - Br;
    const V g = q14v(c, f) + q14v(d, e);
    const V h = Ar + Br;
    const V m = q14v(d, f) - q14v(c, e);
    const V t = Ai - Bi;
    store(zr + k, (h + g) >> 1);
    store(zi + k, (m + t) >> 1);
    store(zr + b, reversed((h - g) >> 1));
    store(zi + b, reversed((m - t) >> 1));
  }
  for (; k <= quarter; ++k) {
    const int32_t c = C[k], d = D[k];
    const int b = half - k;
    const int32_t f = zi[k] + zi[b], e = zr[k] - zr[b];
    const int32_t g = q14(c, f) + q14(d, e);
    const int32_t h = zr[k] + zr[b];
    const int32_t m = q14(d, f) - q14(c, e);
    const int32_t t = zi[k] - zi[b];
    zr[k] = (h + g) >> 1;
    zi[k] = (m + t) >> 1;
    zr[b] = (h - g) >> 1;
    zi[b] = (m - t) >> 1;
  }
  zr[0] = (zr[0] + zi[0]) >> 1;
  zi[0] = 0;
}

// The whole transform of x into natural-order lines zr, zi.
[[gnu::always_inline]] inline void transformInOrder(const int32_t* x, int N, int32_t* zr, int32_t* zi) {
  const int L = std::countr_zero(static_cast<unsigned>(N));
  const int half = N / 2;
  alignas(64) int32_t re[2048], im[2048];
  for (int n = 0; n < half; n += kLanes) {
    const V a = load(x + 2 * n), b = load(x + 2 * n + kLanes);
    store(re + n, __builtin_shufflevector(a, b, 0, 2, 4, 6, 8, 10, 12, 14));
    store(im + n, __builtin_shufflevector(a, b, 1, 3, 5, 7, 9, 11, 13, 15));
  }
  const KernelTables& tw = tables();
  // Stages 1 .. L - 4 keep butterflies at least eight apart; the last three go by blocks.
  int s = 1;
  for (; s + 1 <= L - 4; s += 2) {
    const int shift = s + 12 - L;
    radix4Stages(re, im, half, N >> (s + 2), tw.wr[shift].data(), tw.wi[shift].data(), tw.wr[shift + 1].data(),
                 tw.wi[shift + 1].data());
  }
  if (s == L - 4) radix2Stage(re, im, half, N >> (s + 1), tw.wr[s + 12 - L].data(), tw.wi[s + 12 - L].data());
  lastStagesInOrder(re, im, zr, zi, L);
  splitInOrder(zr, zi, L);
}

void addMagnitudesPortable(const int32_t* zr, const int32_t* zi, int M, double factor, double* sums) {
  constexpr double kRound = 0x1p52;
  for (int k = 0; k < M; ++k) {
    const double re = zr[k], im = zi[k];
    sums[k] += ((std::sqrt(re * re + im * im) + kRound) - kRound) * factor;
  }
}

[[gnu::always_inline]] inline void keepLinesIn(int32_t* x, const int32_t* zr, const int32_t* zi, int half) {
  for (int k = 0; k < half; k += kLanes) {
    const V r = load(zr + k), i = load(zi + k);
    store(x + 2 * k, __builtin_shufflevector(r, i, 0, 8, 1, 9, 2, 10, 3, 11));
    store(x + 2 * k + kLanes, __builtin_shufflevector(r, i, 4, 12, 5, 13, 6, 14, 7, 15));
  }
}

using Kernel = void (*)(int32_t*, int, double, double*, bool);

void kernelPortable(int32_t* x, int N, double factor, double* sums, bool keepLines) {
  alignas(64) int32_t zr[2048], zi[2048];
  transformInOrder(x, N, zr, zi);
  addMagnitudesPortable(zr, zi, N / 2, factor, sums);
  if (keepLines) keepLinesIn(x, zr, zi, N / 2);
}

#ifdef MERAK_X86_KERNELS
// Every x86-64 from about 2009 on (x86-64-v2) multiplies 32-bit lanes in one step.
__attribute__((target("sse4.2"))) void kernelSse42(int32_t* x, int N, double factor, double* sums, bool keepLines) {
  alignas(64) int32_t zr[2048], zi[2048];
  transformInOrder(x, N, zr, zi);
  const __m128d round = _mm_set1_pd(0x1p52), f = _mm_set1_pd(factor);
  for (int k = 0; k < N / 2; k += 2) {
    const __m128d re = _mm_cvtepi32_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(zr + k)));
    const __m128d im = _mm_cvtepi32_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(zi + k)));
    const __m128d power = _mm_add_pd(_mm_mul_pd(re, re), _mm_mul_pd(im, im));
    const __m128d magnitude = _mm_sub_pd(_mm_add_pd(_mm_sqrt_pd(power), round), round);
    _mm_storeu_pd(sums + k, _mm_add_pd(_mm_loadu_pd(sums + k), _mm_mul_pd(magnitude, f)));
  }
  if (keepLines) keepLinesIn(x, zr, zi, N / 2);
}

// Magnitudes four or eight lines at a time: the same products, sum, square root and rounding
// as the portable loop (no fused multiply-add), so the same sums.
__attribute__((target("avx2"))) void kernelAvx2(int32_t* x, int N, double factor, double* sums, bool keepLines) {
  alignas(64) int32_t zr[2048], zi[2048];
  transformInOrder(x, N, zr, zi);
  const __m256d round = _mm256_set1_pd(0x1p52), f = _mm256_set1_pd(factor);
  for (int k = 0; k < N / 2; k += 4) {
    const __m256d re = _mm256_cvtepi32_pd(_mm_load_si128(reinterpret_cast<const __m128i*>(zr + k)));
    const __m256d im = _mm256_cvtepi32_pd(_mm_load_si128(reinterpret_cast<const __m128i*>(zi + k)));
    const __m256d power = _mm256_add_pd(_mm256_mul_pd(re, re), _mm256_mul_pd(im, im));
    const __m256d magnitude = _mm256_sub_pd(_mm256_add_pd(_mm256_sqrt_pd(power), round), round);
    _mm256_storeu_pd(sums + k, _mm256_add_pd(_mm256_loadu_pd(sums + k), _mm256_mul_pd(magnitude, f)));
  }
  if (keepLines) keepLinesIn(x, zr, zi, N / 2);
}

__attribute__((target("avx512f,avx512vl,avx512dq,avx512bw"))) void kernelAvx512(int32_t* x, int N, double factor,
                                                                                double* sums, bool keepLines) {
  alignas(64) int32_t zr[2048], zi[2048];
  transformInOrder(x, N, zr, zi);
  const __m512d round = _mm512_set1_pd(0x1p52), f = _mm512_set1_pd(factor);
  for (int k = 0; k < N / 2; k += 8) {
    const __m512d re = _mm512_cvtepi32_pd(_mm256_load_si256(reinterpret_cast<const __m256i*>(zr + k)));
    const __m512d im = _mm512_cvtepi32_pd(_mm256_load_si256(reinterpret_cast<const __m256i*>(zi + k)));
    const __m512d power = _mm512_add_pd(_mm512_mul_pd(re, re), _mm512_mul_pd(im, im));
    const __m512d magnitude = _mm512_sub_pd(_mm512_add_pd(_mm512_sqrt_pd(power), round), round);
    _mm512_storeu_pd(sums + k, _mm512_add_pd(_mm512_loadu_pd(sums + k), _mm512_mul_pd(magnitude, f)));
  }
  if (keepLines) keepLinesIn(x, zr, zi, N / 2);
}
#endif

struct KernelChoice {
  SpectrumKernel kind;
  Kernel kernel;
};

KernelChoice kernelFor(SpectrumKernel k) {
#ifdef MERAK_X86_KERNELS
  if (k == SpectrumKernel::avx512) return {k, kernelAvx512};
  if (k == SpectrumKernel::avx2) return {k, kernelAvx2};
  if (k == SpectrumKernel::sse42) return {k, kernelSse42};
#endif
  return {SpectrumKernel::portable, kernelPortable};
}

SpectrumKernel bestKernel() {
  for (SpectrumKernel k : {SpectrumKernel::avx512, SpectrumKernel::avx2, SpectrumKernel::sse42})
    if (spectrumKernelAvailable(k)) return k;
  return SpectrumKernel::portable;
}

std::atomic<SpectrumKernel>& currentKernel() {
  static std::atomic<SpectrumKernel> k{bestKernel()};
  return k;
}

}  // namespace

bool spectrumKernelAvailable(SpectrumKernel k) {
  switch (k) {
    case SpectrumKernel::portable:
      return true;
#ifdef MERAK_X86_KERNELS
    case SpectrumKernel::sse42:
      return __builtin_cpu_supports("sse4.2");
    case SpectrumKernel::avx2:
      return __builtin_cpu_supports("avx2");
    case SpectrumKernel::avx512:
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
             __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512bw");
#endif
    default:
      return false;
  }
}

SpectrumKernel spectrumKernel() { return currentKernel().load(std::memory_order_relaxed); }

void setSpectrumKernel(SpectrumKernel k) {
  currentKernel().store(spectrumKernelAvailable(k) ? k : bestKernel(), std::memory_order_relaxed);
}

const char* spectrumKernelName(SpectrumKernel k) {
  switch (k) {
    case SpectrumKernel::avx512: return "avx512";
    case SpectrumKernel::avx2: return "avx2";
    case SpectrumKernel::sse42: return "sse4.2";
    default: return "portable";
  }
}

void transformAndAddMagnitudes(int32_t* x, int N, double factor, double* sums, bool keepLines) {
  kernelFor(spectrumKernel()).kernel(x, N, factor, sums, keepLines);
}

}  // namespace merak
