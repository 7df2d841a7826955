/*
 * Holds the inner loops for counting on converter levels: finding turns in raw samples, taking
 * closed inner pairs out of a row of points, and adding cycles to table cells. Each loop has a
 * portable form and, on x86-64, at least one vector form that applies the same tests to several
 * elements a step. The processor's features choose the forms on first use, setRainflowKernel can
 * switch them, and the entry points at the end call through atomic function pointers. The vector
 * forms load and store whole registers, so some buffers need margins, noted at the loops.
 */
#include "evaluation/rainflow_kernels.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdlib>

#include "evaluation/level_grid.h"

#if defined(__x86_64__)
// GCC 12 reports the intrinsics' own placeholder for an undefined value as uninitialised.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#define MERAK_X86_TURNS 1
#endif

namespace merak {

namespace {

// Compares each sample with the one before, so data[begin - 1] must exist. slope goes in and comes
// out as the direction of the last change. turns needs room for end - begin values. For 1, 3, 3,
// 2, 4 with begin 1, end 5, slope 1 and falling false it stores 3 and 2 and returns 2.
int turnsPortable(const int16_t* data, int64_t begin, int64_t end, bool falling, int& slope, int16_t* turns) {
  int count = 0;
  int s = slope;
  // With falling set, a drop in the data counts as a rise.
  const int sign = falling ? -1 : 1;
  for (int64_t i = begin; i < end; ++i) {
    int change = sign * ((data[i] > data[i - 1]) - (data[i] < data[i - 1]));
    // Stored whether or not it is a turn; count moves on only for a turn, so the next store
    // overwrites the rest. That saves a branch which depends on the data.
    turns[count] = data[i - 1];
    // slope has to come in as 1 or -1: with 0, a flat step would match here.
    count += change == -s;
    // Flat steps keep the old direction, so a turn after a plateau is found where the plateau ends
    // and carries its value.
    s = change != 0 ? change : s;
  }
  slope = s;
  return count;
}

double cycleValue(int32_t code, const CycleCells& c) {
  // The code for the top has a value of its own; other codes are limited to 16 bits, so that the
  // index stays within 0..65535.
  return code == CycleCells::kTopCode ? c.top : c.physical[std::clamp(code, int32_t{-32768}, int32_t{32767}) + 32768];
}

void cellsPortable(const RainflowCycle* cycles, std::size_t count, const CycleCells& c, uint32_t* cells) {
  const int columns = c.halfLevels + 1;
  for (std::size_t n = 0; n < count; ++n) {
    // The same operations in the same order as CycleCounter::classify, so that, given the same
    // grid values, rounding leads to the same cell.
    const double older = cycleValue(cycles[n].older, c), newer = cycleValue(cycles[n].newer, c);
    const double range = std::fabs(newer - older);
    const double mean = (newer + older) / 2;
    const int j = clampRound(range * c.scale * 0.5, 0, c.halfLevels);
    const int m = clampRound((mean - c.low) * c.scale, 0, c.levels);
    // Consecutive cycles go to different copies of the table, copyStride cells apart: with
    // copyMask 3, cycle 5 lands in copy 1. Whoever reads the counts has to add up the copies. A
    // cycle within the ignored range adds 0, which needs no branch.
    cells[(n & c.copyMask) * c.copyStride + static_cast<std::size_t>(m * columns + j)] += range > c.ignoredRange;
  }
}

int innerCyclesPortable(const int32_t* points, int count, int32_t firstSign, int32_t* kept, int32_t* sums,
                        int32_t* differences, int& pairs) {
  // The formulas expect points with alternating signs, firstSign being that of the even ones.
  // Levels 1, 5, 3, 8 come as -1, 5, -3, 8 with firstSign -1: the pair 5, 3 goes out with sum 8
  // and difference 2, and -1, 8 are kept.
  int keptCount = 0, pairCount = 0;
  bool removedBefore = false;
  for (int i = 0; i < count; ++i) {
    // Takes out points i and i + 1 when their range lies within both neighbouring ranges. One
    // comparison is strict and the other is not, so pairs cannot overlap: removing i needs
    // points[i] <= points[i + 2], removing i + 1 needs the opposite.
    const bool removed = i >= 1 && i + 2 < count && points[i - 1] > points[i + 1] && points[i] <= points[i + 2];
    kept[keptCount] = points[i];
    keptCount += !(removed || removedBefore);
    const int32_t sign = (i & 1) ? -firstSign : firstSign;
    // At the last point this reads points[count], so one element past the row must be readable.
    // That result is dropped, as pairCount moves on only for a removed pair.
    sums[pairCount] = sign * (points[i] - points[i + 1]);
    differences[pairCount] = std::abs(points[i] + points[i + 1]);
    pairCount += removed;
    removedBefore = removed;
  }
  pairs = pairCount;
  return keptCount;
}

#ifdef MERAK_X86_TURNS

// Sixteen points a step; the pairs are marked by two comparisons of shifted rows, and both the
// points kept and the pairs taken out are compressed in registers and stored whole.
__attribute__((target("avx512f"))) int innerCyclesAvx512(const int32_t* points, int count, int32_t firstSign,
                                                          int32_t* kept, int32_t* sums, int32_t* differences,
                                                          int& pairs) {
  const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  // Lanes whose sign is -firstSign: the odd ones (every step starts at an even index).
  const __mmask16 odd = 0xAAAA;
  // firstSign belongs to the even points, so it decides whether the odd or the even lanes are
  // negated.
  const __mmask16 negated = firstSign > 0 ? odd : static_cast<__mmask16>(~odd);
  int keptCount = 0, pairCount = 0;
  unsigned carry = 0;  // a pair taken out at the last lane of the step before
  for (int i = 0; i < count; i += 16) {
    // The loads of a step reach from points[-1] to at most points[count + 16], so the row needs
    // readable margins on both sides. Their contents do not matter: inner and present mask them
    // out.
    const __m512i before = _mm512_loadu_si512(points + i - 1);
    const __m512i point = _mm512_loadu_si512(points + i);
    const __m512i next = _mm512_loadu_si512(points + i + 1);
    const __m512i afterNext = _mm512_loadu_si512(points + i + 2);
    const __m512i index = _mm512_add_epi32(lanes, _mm512_set1_epi32(i));
    const __mmask16 inner = _mm512_cmpge_epi32_mask(index, _mm512_set1_epi32(1)) &
                            _mm512_cmplt_epi32_mask(index, _mm512_set1_epi32(count - 2));
    const __mmask16 present = _mm512_cmplt_epi32_mask(index, _mm512_set1_epi32(count));
    const __mmask16 removed = inner & _mm512_cmpgt_epi32_mask(before, next) & _mm512_cmple_epi32_mask(point, afterNext);
    const unsigned removedBits = removed;
    // A removed lane also drops the lane after it. The shift loses this for lane 15, so carry
    // brings it to lane 0 of the next step: removedBits 0x8000 gives carry 1.
    const __mmask16 keep = present & static_cast<__mmask16>(~(removedBits | (removedBits << 1) | carry));
    carry = removedBits >> 15;
    // Writes sixteen lanes even when fewer are kept, so kept needs room up to the next multiple of
    // sixteen. It must not overlap points, whose last lane is loaded again as `before` in the next
    // step.
    _mm512_storeu_si512(kept + keptCount, _mm512_maskz_compress_epi32(keep, point));
    keptCount += std::popcount(static_cast<unsigned>(keep));
    if (removedBits == 0) continue;
    const __m512i difference = _mm512_sub_epi32(point, next);
    // Subtracts from zero in the marked lanes, where the portable loop multiplies by a sign of -1.
    const __m512i sum = _mm512_mask_sub_epi32(difference, negated, _mm512_setzero_si512(), difference);
    const __m512i range = _mm512_abs_epi32(_mm512_add_epi32(point, next));
    _mm512_storeu_si512(sums + pairCount, _mm512_maskz_compress_epi32(removed, sum));
    _mm512_storeu_si512(differences + pairCount, _mm512_maskz_compress_epi32(removed, range));
    pairCount += std::popcount(removedBits);
  }
  pairs = pairCount;
  return keptCount;
}

// For each mask of eight 32-bit lanes, the lane order that moves the marked lanes to the front.
struct LaneOrders {
  alignas(32) std::array<std::array<int32_t, 8>, 256> lanes{};
  constexpr LaneOrders() {
    // Mask 0b00100100 gives the row 2, 5, 0, 0, 0, 0, 0, 0. The filler copies lane 0 and lands
    // behind the marked lanes, outside the caller's count.
    for (int m = 0; m < 256; ++m) {
      int out = 0;
      for (int lane = 0; lane < 8; ++lane)
        if (m & (1 << lane)) lanes[m][out++] = lane;
      for (; out < 8; ++out) lanes[m][out] = 0;
    }
  }
};
// Built at compile time. A row is 32 bytes and the array is aligned to 32, so each row suits the
// aligned load in packMarkedLanes.
constexpr LaneOrders kLaneOrders;

__attribute__((target("avx2"))) inline __m256i packMarkedLanes(__m256i values, unsigned mask) {
  return _mm256_permutevar8x32_epi32(values, _mm256_load_si256(reinterpret_cast<const __m256i*>(kLaneOrders.lanes[mask].data())));
}

// innerCyclesAvx512 with eight points a step.
__attribute__((target("avx2,popcnt"))) int innerCyclesAvx2(const int32_t* points, int count, int32_t firstSign,
                                                           int32_t* kept, int32_t* sums, int32_t* differences,
                                                           int& pairs) {
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  // lanes whose sign is -firstSign: the odd ones (every step starts at an even index)
  const __m256i odd = _mm256_setr_epi32(0, -1, 0, -1, 0, -1, 0, -1);
  const __m256i negated = firstSign > 0 ? odd : _mm256_xor_si256(odd, _mm256_set1_epi32(-1));
  int keptCount = 0, pairCount = 0;
  unsigned carry = 0;
  for (int i = 0; i < count; i += 8) {
    // With eight lanes the loads of a step end at points[count + 8] at the latest, and kept needs
    // room up to the next multiple of eight.
    const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(points + i - 1));
    const __m256i point = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(points + i));
    const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(points + i + 1));
    const __m256i afterNext = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(points + i + 2));
    const __m256i index = _mm256_add_epi32(lanes, _mm256_set1_epi32(i));
    const __m256i inner = _mm256_and_si256(_mm256_cmpgt_epi32(index, _mm256_setzero_si256()),
                                           _mm256_cmpgt_epi32(_mm256_set1_epi32(count - 2), index));
    const unsigned present =
        static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_set1_epi32(count), index))));
    // AVX2 compares signed lanes only for greater and equal, so point <= afterNext is written as
    // "not greater".
    const __m256i removed = _mm256_andnot_si256(_mm256_cmpgt_epi32(point, afterNext),
                                                _mm256_and_si256(inner, _mm256_cmpgt_epi32(before, next)));
    const unsigned removedBits = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(removed)));
    // A pair removed at lane 7 shifts into bit 8, which is cut off here; carry hands it to the
    // next step.
    const unsigned keep = present & ~(removedBits | (removedBits << 1) | carry) & 0xFFu;
    carry = removedBits >> 7;
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(kept + keptCount), packMarkedLanes(point, keep));
    keptCount += std::popcount(keep);
    if (removedBits == 0) continue;
    const __m256i difference = _mm256_sub_epi32(point, next);
    const __m256i sum = _mm256_blendv_epi8(difference, _mm256_sub_epi32(_mm256_setzero_si256(), difference), negated);
    const __m256i range = _mm256_abs_epi32(_mm256_add_epi32(point, next));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + pairCount), packMarkedLanes(sum, removedBits));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(differences + pairCount), packMarkedLanes(range, removedBits));
    pairCount += std::popcount(removedBits);
  }
  pairs = pairCount;
  return keptCount;
}

// The vector kernels work on bit masks of the changes. Squeezing the rising bits down to the
// changing samples only (pext) puts the direction of the previous change in the neighbouring
// bit, through any flat stretch; a turn is a bit that differs from its neighbour, and pdep puts
// it back on its sample. `carry` is 1 when the last change rose.
struct TurnBits {
  // One bit a sample, set where the change into that sample reverses the change before it.
  uint64_t turns;
  uint64_t carry;
};

__attribute__((target("bmi2,popcnt"))) inline TurnBits turnBitsOf(uint64_t rising, uint64_t changing,
                                                                   uint64_t carry) {
  // For the steps up, flat, down, up, with bit 0 first, rising is 0b1001 and changing 0b1101.
  // Squeezed this is 0b101; against its neighbours, with carry 1, it gives 0b110, and pdep spreads
  // that to 0b1100: turns at the third and fourth step.
  const uint64_t squeezed = _pext_u64(rising, changing);
  const int k = std::popcount(changing);
  // A shift by 64 is undefined in C++, so a full word gets its mask separately.
  const uint64_t valid = k == 64 ? ~uint64_t{0} : (uint64_t{1} << k) - 1;
  const uint64_t turnBits = (squeezed ^ ((squeezed << 1) | carry)) & valid;
  // Without a change the old direction stays; otherwise the highest squeezed bit is the last
  // change. The shift by k - 1 also needs k above 0.
  const uint64_t nextCarry = k == 0 ? carry : (squeezed >> (k - 1)) & 1;
  return {_pdep_u64(turnBits, changing), nextCarry};
}

__attribute__((target("avx512f,avx512bw,avx512vbmi2,bmi2,popcnt"))) int turnsAvx512(
    const int16_t* data, int64_t begin, int64_t end, bool falling, int& slope, int16_t* turns) {
  int count = 0;
  // Slope 1 or -1 becomes bit 1 or 0, and is turned back before the portable loop takes the
  // samples left over.
  uint64_t carry = slope > 0;
  int64_t i = begin;
  // count is at most i - begin here, so a store of a whole register still ends within the end -
  // begin values of turns.
  for (; i + 32 <= end; i += 32) {
    const __m512i current = _mm512_loadu_si512(data + i);
    // One sample back: both the partner of the comparison and the value delivered for a turn.
    const __m512i previous = _mm512_loadu_si512(data + i - 1);
    const uint32_t above = _mm512_cmpgt_epi16_mask(current, previous);
    const uint32_t below = _mm512_cmplt_epi16_mask(current, previous);
    const TurnBits t = turnBitsOf(falling ? below : above, above | below, carry);
    carry = t.carry;
    // Compressed in a register and stored whole: a compressing store to memory is slow on some CPUs.
    _mm512_storeu_si512(turns + count, _mm512_maskz_compress_epi16(static_cast<__mmask32>(t.turns), previous));
    count += std::popcount(t.turns);
  }
  slope = carry ? 1 : -1;
  return count + turnsPortable(data, i, end, falling, slope, turns + count);
}

// For each mask of eight 16-bit lanes, the byte shuffle that moves the marked lanes to the front.
struct LaneShuffles {
  alignas(16) std::array<std::array<uint8_t, 16>, 256> bytes{};
  constexpr LaneShuffles() {
    for (int m = 0; m < 256; ++m) {
      int out = 0;
      for (int lane = 0; lane < 8; ++lane)
        if (m & (1 << lane)) {
          // The shuffle works on bytes, so a lane takes two entries: lane 3 is bytes 6 and 7.
          bytes[m][2 * out] = static_cast<uint8_t>(2 * lane);
          bytes[m][2 * out + 1] = static_cast<uint8_t>(2 * lane + 1);
          ++out;
        }
      // An index with its top bit set makes the shuffle write a zero byte.
      for (int b = 2 * out; b < 16; ++b) bytes[m][b] = 0x80;
    }
  }
};
constexpr LaneShuffles kLaneShuffles;

__attribute__((target("avx2,bmi2,popcnt"))) inline int storeMarkedLanes(__m128i lanes, unsigned mask,
                                                                        int16_t* out) {
  const __m128i shuffle = _mm_load_si128(reinterpret_cast<const __m128i*>(kLaneShuffles.bytes[mask].data()));
  // Writes all eight lanes; the returned number tells how many count, and the caller's next store
  // starts behind those.
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(lanes, shuffle));
  return std::popcount(mask);
}

__attribute__((target("avx2,bmi2,popcnt"))) int turnsAvx2(const int16_t* data, int64_t begin, int64_t end,
                                                           bool falling, int& slope, int16_t* turns) {
  int count = 0;
  uint64_t carry = slope > 0;
  int64_t i = begin;
  for (; i + 16 <= end; i += 16) {
    const __m256i current = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i));
    const __m256i previous = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i - 1));
    // movemask gives two bits a lane; pext keeps one.
    const uint64_t above = _pext_u32(static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpgt_epi16(current, previous))), 0x55555555u);
    // The operands are swapped because AVX2 has no less-than for 16-bit lanes.
    const uint64_t below = _pext_u32(static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpgt_epi16(previous, current))), 0x55555555u);
    const TurnBits t = turnBitsOf(falling ? below : above, above | below, carry);
    carry = t.carry;
    // The low eight lanes go out first, which keeps the turns in sample order.
    count += storeMarkedLanes(_mm256_castsi256_si128(previous), static_cast<unsigned>(t.turns & 0xff), turns + count);
    count += storeMarkedLanes(_mm256_extracti128_si256(previous, 1), static_cast<unsigned>(t.turns >> 8), turns + count);
  }
  slope = carry ? 1 : -1;
  return count + turnsPortable(data, i, end, falling, slope, turns + count);
}

// clampRound of eight values at once, by the same operations.
__attribute__((target("avx512f"))) inline __m256i clampRound8(__m512d v, int lo, int hi) {
  const __m512d shift = _mm512_set1_pd(4503599627370496.0);
  const __m512d magnitude = _mm512_abs_pd(v);
  const __m512d rounded = _mm512_sub_pd(_mm512_add_pd(magnitude, shift), shift);
  // The sign of v on the rounded magnitude: -((-v + 2^52) - 2^52) below zero.
  const __m512d negative = _mm512_sub_pd(_mm512_setzero_pd(), rounded);
  __m512d r = _mm512_mask_blend_pd(_mm512_cmp_pd_mask(v, _mm512_setzero_pd(), _CMP_GE_OQ), negative, rounded);
  // The limits are tested on v, not on the rounded value, so a huge or infinite lane is replaced
  // whatever the rounding made of it.
  r = _mm512_mask_blend_pd(_mm512_cmp_pd_mask(v, _mm512_set1_pd(hi), _CMP_GT_OQ), r, _mm512_set1_pd(hi));
  // NaN fails this comparison and becomes lo, as in clampRound.
  r = _mm512_mask_blend_pd(_mm512_cmp_pd_mask(v, _mm512_set1_pd(lo), _CMP_GE_OQ), _mm512_set1_pd(lo), r);
  // The lanes are whole numbers by now, so cutting off the fraction changes nothing.
  return _mm512_cvttpd_epi32(r);
}

__attribute__((target("avx512f,avx512vl"))) inline __m512d cycleValues8(__m256i codes, const CycleCells& c) {
  const __mmask8 top = _mm256_cmpeq_epi32_mask(codes, _mm256_set1_epi32(CycleCells::kTopCode));
  // Lanes with the top code are gathered too, so they are limited as well to keep the address
  // inside the table; the blend then replaces their value.
  const __m256i clamped = _mm256_min_epi32(_mm256_max_epi32(codes, _mm256_set1_epi32(-32768)), _mm256_set1_epi32(32767));
  const __m512d values = _mm512_i32gather_pd(_mm256_add_epi32(clamped, _mm256_set1_epi32(32768)), c.physical, 8);
  return _mm512_mask_blend_pd(top, values, _mm512_set1_pd(c.top));
}

__attribute__((target("avx512f,avx512vl"))) void cellsAvx512(const RainflowCycle* cycles, std::size_t count,
                                                              const CycleCells& c, uint32_t* cells) {
  const int columns = c.halfLevels + 1;
  std::size_t n = 0;
  alignas(32) int32_t cellOf[8];
  for (; n + 8 <= count; n += 8) {
    const __m512i pairs = _mm512_loadu_si512(cycles + n);  // older in the low half of each 64 bits
    const __m512d older = cycleValues8(_mm512_cvtepi64_epi32(pairs), c);
    const __m512d newer = cycleValues8(_mm512_cvtepi64_epi32(_mm512_srli_epi64(pairs, 32)), c);
    const __m512d range = _mm512_abs_pd(_mm512_sub_pd(newer, older));
    const __m512d mean = _mm512_div_pd(_mm512_add_pd(newer, older), _mm512_set1_pd(2.0));
    const __m256i j = clampRound8(_mm512_mul_pd(_mm512_mul_pd(range, _mm512_set1_pd(c.scale)), _mm512_set1_pd(0.5)),
                                  0, c.halfLevels);
    const __m256i m =
        clampRound8(_mm512_mul_pd(_mm512_sub_pd(mean, _mm512_set1_pd(c.low)), _mm512_set1_pd(c.scale)), 0, c.levels);
    _mm256_store_si256(reinterpret_cast<__m256i*>(cellOf),
                       _mm256_add_epi32(_mm256_mullo_epi32(m, _mm256_set1_epi32(columns)), j));
    const unsigned counted = _mm512_cmp_pd_mask(range, _mm512_set1_pd(c.ignoredRange), _CMP_GT_OQ);
    // Added one at a time, because several lanes can name the same cell and each must count. n is
    // a multiple of 8, so for a copyMask up to 7 k picks the same copy as the portable loop would.
    for (std::size_t k = 0; k < 8; ++k)
      cells[(k & c.copyMask) * c.copyStride + static_cast<std::size_t>(cellOf[k])] += (counted >> k) & 1;
  }
  // Takes the last cycles, fewer than eight.
  cellsPortable(cycles + n, count - n, c, cells);
}

#endif

using CellKernel = void (*)(const RainflowCycle*, std::size_t, const CycleCells&, uint32_t*);

// The AVX2 kind has no cell loop of its own and gets the portable one.
CellKernel cellKernelFor(RainflowKernel k) {
#ifdef MERAK_X86_TURNS
  if (k == RainflowKernel::avx512) return cellsAvx512;
#endif
  (void)k;
  return cellsPortable;
}

using InnerCycleKernel = int (*)(const int32_t*, int, int32_t, int32_t*, int32_t*, int32_t*, int&);

InnerCycleKernel innerCycleKernelFor(RainflowKernel k) {
#ifdef MERAK_X86_TURNS
  if (k == RainflowKernel::avx512) return innerCyclesAvx512;
  if (k == RainflowKernel::avx2) return innerCyclesAvx2;
#endif
  (void)k;
  return innerCyclesPortable;
}

using TurnKernel = int (*)(const int16_t*, int64_t, int64_t, bool, int&, int16_t*);

TurnKernel kernelFor(RainflowKernel k) {
  switch (k) {
#ifdef MERAK_X86_TURNS
    case RainflowKernel::avx512: return turnsAvx512;
    case RainflowKernel::avx2: return turnsAvx2;
#endif
    default: return turnsPortable;
  }
}

RainflowKernel bestKernel() {
  // Ordered from the widest registers down; the first kind the processor supports wins.
  for (RainflowKernel k : {RainflowKernel::avx512, RainflowKernel::avx2})
    if (rainflowKernelAvailable(k)) return k;
  return RainflowKernel::portable;
}

// A local static is set up on the first call, and thread-safely, so the order in which globals are
// initialised does not matter. The three functions below work the same way.
std::atomic<TurnKernel>& currentKernel() {
  static std::atomic<TurnKernel> k{kernelFor(bestKernel())};
  return k;
}

std::atomic<CellKernel>& currentCellKernel() {
  static std::atomic<CellKernel> k{cellKernelFor(bestKernel())};
  return k;
}

std::atomic<InnerCycleKernel>& currentInnerCycleKernel() {
  static std::atomic<InnerCycleKernel> k{innerCycleKernelFor(bestKernel())};
  return k;
}

std::atomic<RainflowKernel>& currentKind() {
  static std::atomic<RainflowKernel> k{bestKernel()};
  return k;
}

}  // namespace

bool rainflowKernelAvailable(RainflowKernel k) {
  switch (k) {
    case RainflowKernel::portable:
      return true;
#ifdef MERAK_X86_TURNS
    case RainflowKernel::avx2:
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
    case RainflowKernel::avx512:
      // The features used by the three AVX-512 loops have to be present together, since one kind
      // selects them all; a missing one would end in an illegal instruction.
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&
             __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi2") &&
             __builtin_cpu_supports("popcnt");
#endif
    default:
      return false;
  }
}

RainflowKernel rainflowKernel() { return currentKind().load(std::memory_order_relaxed); }

void setRainflowKernel(RainflowKernel k) {
  // A kind the processor lacks is replaced by the best one, and rainflowKernel() then reports the
  // replacement.
  const RainflowKernel chosen = rainflowKernelAvailable(k) ? k : bestKernel();
  currentKind().store(chosen, std::memory_order_relaxed);
  // Relaxed order is enough, as the pointers refer to code and publish no other data.
  currentKernel().store(kernelFor(chosen), std::memory_order_relaxed);
  currentCellKernel().store(cellKernelFor(chosen), std::memory_order_relaxed);
  currentInnerCycleKernel().store(innerCycleKernelFor(chosen), std::memory_order_relaxed);
}

// Makes a single pass, so nested pairs need another call on the kept points. Of the levels 0, 8,
// 2, 6, 4, 10 the first pass takes out 6, 4 and the second 8, 2. Points leave in neighbouring
// pairs, so the signs still alternate and firstSign stays right.
int removeInnerCycles(const int32_t* points, int count, int32_t firstSign, int32_t* kept, int32_t* sums,
                      int32_t* differences, int& pairs) {
  return currentInnerCycleKernel().load(std::memory_order_relaxed)(points, count, firstSign, kept, sums, differences,
                                                                   pairs);
}

// Adds to what cells already holds, so the copies have to be zeroed before the first call.
void countCycleCells(const RainflowCycle* cycles, std::size_t count, const CycleCells& c, uint32_t* cells) {
  currentCellKernel().load(std::memory_order_relaxed)(cycles, count, c, cells);
}

// To scan a row in pieces, pass the old end as the next begin and slope as it came back; a turn at
// the joint is then found as in a single call.
int findLevelTurns(const int16_t* data, int64_t begin, int64_t end, bool falling, int& slope, int16_t* turns) {
  return currentKernel().load(std::memory_order_relaxed)(data, begin, end, falling, slope, turns);
}

}  // namespace merak
