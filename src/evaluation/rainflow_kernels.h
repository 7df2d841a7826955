// The parts of rainflow counting that run many samples or cycles at a time: the turns of a history
// of converter levels and the cells of closed cycles. The instruction set is chosen once at run
// time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace merak {

// A turn is a change against the direction of the last change (flat stretches keep the
// direction), and its turning point is the sample before it.
// Turning points of samples begin..end-1 (begin >= 1; data[begin - 1] is read). `slope` is the
// direction of the last change before begin (+1 or -1) and is left as the direction at end.
// With `falling` the order is reversed (a rising level is a falling value). Writes the turning
// points' levels to turns and returns their number; turns must hold end - begin + 32 entries.
int findLevelTurns(const int16_t* data, int64_t begin, int64_t end, bool falling, int& slope, int16_t* turns);

// A closed cycle between two stack entries: converter levels, or kTopCode for the grid top.
struct RainflowCycle {
  int32_t older, newer;
};

// How a cycle's values give its cell: the physical value of each level (indexed by level +
// 32768), the grid top's value, and the grid of the mean-amplitude table.
struct CycleCells {
  static constexpr int32_t kTopCode = 1 << 20;
  const double* physical;
  double top, low, scale, ignoredRange;
  int levels, halfLevels;
  // cells holds copyMask + 1 copies (a power of two) of the table, copyStride apart; their sum
  // is the count.
  std::size_t copyStride, copyMask;
};

// Adds one to cell m * (halfLevels + 1) + j of one of the copies in cells for each cycle whose
// range is above the ignored range, m the class of its mean and j of its amplitude, as the cycle
// counter classes them. Neighbouring cycles count into different copies, so that an increment of
// a busy cell need not wait for the one before.
void countCycleCells(const RainflowCycle* cycles, std::size_t count, const CycleCells& c, uint32_t* cells);

// The four-point rule inside one row of turning points. Points are signed entries: a level times
// +1 or -1 so that peaks and valleys compare alike, the signs alternating along the row and
// points[0] signed `firstSign` (so that a point times its sign is its level). A pair of
// neighbours p[i], p[i+1] with both neighbours of its own in the row is a closed cycle when its
// range is below the one before it and not above the one after it:
//     p[i-1] > p[i+1]  and  p[i] <= p[i+2].
// No two such pairs overlap, and taking one out leaves every other one closed, so one pass takes
// them all out at once. Writes the points that stay to `kept` and, for each pair taken out, the
// sum of its two levels to `sums` and the (positive) difference to `differences`, and returns the
// number kept (`pairs` is the number taken out). points[-1] .. points[count + 16] must be
// readable; kept must hold count + 16 entries, sums and differences count / 2 + 16.
int removeInnerCycles(const int32_t* points, int count, int32_t firstSign, int32_t* kept, int32_t* sums,
                      int32_t* differences, int& pairs);

// The instruction sets it can use; the best one the CPU has is taken at start.
enum class RainflowKernel { portable, avx2, avx512 };
bool rainflowKernelAvailable(RainflowKernel k);
RainflowKernel rainflowKernel();
// Another one the CPU has (the tests compare them all); one it lacks gives the best.
void setRainflowKernel(RainflowKernel k);

}  // namespace merak
