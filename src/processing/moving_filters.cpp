/*
 * Computes each filtered value of a block in physical units or levels and stores it back over the
 * input as a saturated level. The window filters therefore take their means from a WindowSums
 * built before the first write, and the deviation filter works from a copy of the block. The
 * recursive low pass keeps its input history in local variables instead. Decimation writes the
 * shortened record over its own beginning. The public summation and moving functions only choose,
 * by a flag, between the mean and the sample minus the mean in a shared helper.
 */
#include "processing/moving_filters.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace merak {

namespace {

// Prefix sums of the block's physical values, in extended precision so that a difference of two
// of them is as good as summing the window afresh.
class WindowSums {
 public:
  // prefix_[i] is the sum of the first i values, with prefix_[0] = 0, so a window costs one
  // subtraction whatever its width. The values are summed here once, which lets callers overwrite
  // the block while they go on asking for means.
  WindowSums(std::span<const int16_t> block, const LevelScale& scale) : prefix_(block.size() + 1) {
    long double s = 0;
    for (std::size_t i = 0; i < block.size(); ++i) {
      s += scale.physical(block[i]);
      prefix_[i + 1] = s;
    }
  }
  // Mean of block indices a..b inclusive.
  double mean(std::size_t a, std::size_t b) const {
    return static_cast<double>((prefix_[b + 1] - prefix_[a]) / static_cast<long double>(b - a + 1));
  }

 private:
  std::vector<long double> prefix_;
};

// The window looks forward from sample i and shrinks near the end. With width 4 and last index 9,
// sample 8 averages 8..9 and sample 9 only itself, so the high pass leaves 0 there. Blocks of
// three samples or fewer stay as they are.
void summationFilter(std::span<int16_t> samples, int32_t left, int32_t right, int width,
                     const LevelScale& scale, const ProgressFn& progress, bool high) {
  if (right - left <= 2 || width < 1) return;
  std::span<int16_t> block = samples.subspan(left, static_cast<std::size_t>(right - left) + 1);
  WindowSums sums(block, scale);
  ProgressPercent percent(progress, left, right);
  const std::size_t last = block.size() - 1;
  for (std::size_t i = 0; i <= last; ++i) {
    percent.at(left + static_cast<int64_t>(i));
    double m = sums.mean(i, std::min(i + width - 1, last));
    // For the high pass, block[i] still holds its input here, because each sample is read just
    // before its own store.
    block[i] = scale.level(high ? scale.physical(block[i]) - m : m);
  }
}

// Needs a block of at least width + 2 samples, otherwise nothing changes; the end windows below
// rely on this to stay inside the block.
void movingMean(std::span<int16_t> samples, int32_t left, int32_t right, int width,
                const LevelScale& scale, const ProgressFn& progress, bool difference) {
  if (width < 1 || right - left <= width) return;
  std::span<int16_t> block = samples.subspan(left, static_cast<std::size_t>(right - left) + 1);
  WindowSums sums(block, scale);
  // h samples lie after the centre and q before it. Width 5 gives h = 2 and q = 2; an even width 4
  // gives h = 2 and q = 1, so its full window reaches one sample further forward than back.
  const std::size_t M = width, h = M / 2, q = M - h - 1, last = block.size() - 1;
  std::vector<double> means(block.size());
  // Near the start the window grows symmetrically: index 0 averages itself, index 1 averages 0..2,
  // and so on until a full window fits.
  for (std::size_t k = 0; k < q; ++k) means[k] = sums.mean(0, 2 * k);
  for (std::size_t n = 0; n + M - 1 <= last; ++n) means[n + q] = sums.mean(n, n + M - 1);
  // This runs last and includes k = h, so it replaces the mean at last - h. For an odd width the
  // value is the same; for width 4 the window last-3..last gives way to the symmetric five samples
  // last-4..last.
  for (std::size_t k = 0; k <= h; ++k) means[last - k] = sums.mean(last - 2 * k, last);
  ProgressPercent percent(progress, left, right);
  for (std::size_t i = 0; i <= last; ++i) {
    percent.at(left + static_cast<int64_t>(i));
    block[i] = scale.level(difference ? scale.physical(block[i]) - means[i] : means[i]);
  }
}

}  // namespace

void nearNyquistLowPass(std::span<int16_t> samples, int32_t left, int32_t right,
                        const LevelScale& scale, const ProgressFn& progress) {
  // The recursion needs four earlier samples, so the first four of the record are never changed,
  // even when the block starts at 0.
  const int32_t s = std::max(left, int32_t{4});
  if (s > right) return;
  double x1 = scale.physical(samples[s - 1]), x2 = scale.physical(samples[s - 2]),
         x3 = scale.physical(samples[s - 3]), x4 = scale.physical(samples[s - 4]);
  // There is no output before the block, so the stored samples stand in for it. For a constant
  // signal the recursion settles at 5.3333 / 5.5491 = 0.961 of the input, hence a short transient
  // at the start.
  double y1 = x1, y2 = x2, y3 = x3, y4 = x4;
  ProgressPercent percent(progress, left, right);
  for (int32_t n = s; n <= right; ++n) {
    percent.at(n);
    double x0 = scale.physical(samples[n]);
    double y0 = (x0 + x4) * 0.33333333333 + (x1 + x3) * 1.33333333333 + 2 * x2 -
                1.9684278222 * y1 - 1.7358607864 * y2 - 0.72447087129 * y3 - 0.12038960448 * y4;
    samples[n] = scale.level(y0);
    // The output history is what was stored, rounded and saturated.
    y4 = y3;
    y3 = y2;
    y2 = y1;
    y1 = scale.physical(samples[n]);
    x4 = x3;
    x3 = x2;
    x2 = x1;
    x1 = x0;
  }
}

void summationLowPass(std::span<int16_t> samples, int32_t left, int32_t right, int width,
                      const LevelScale& scale, const ProgressFn& progress) {
  summationFilter(samples, left, right, width, scale, progress, false);
}

void summationHighPass(std::span<int16_t> samples, int32_t left, int32_t right, int width,
                       const LevelScale& scale, const ProgressFn& progress) {
  summationFilter(samples, left, right, width, scale, progress, true);
}

void movingAverage(std::span<int16_t> samples, int32_t left, int32_t right, int width,
                   const LevelScale& scale, const ProgressFn& progress) {
  movingMean(samples, left, right, width, scale, progress, false);
}

void movingDifference(std::span<int16_t> samples, int32_t left, int32_t right, int width,
                      const LevelScale& scale, const ProgressFn& progress) {
  movingMean(samples, left, right, width, scale, progress, true);
}

// Works on levels, not physical values, with a window of width samples on either side. For width 1
// and levels 0, 0, 3: S = 3, Q = 9, W = 3, and sqrt(27 - 9) / 3 = 1.41, stored as zeroLevel + 1
// after rounding.
void movingStdDeviation(std::span<int16_t> samples, int32_t left, int32_t right, int width,
                        int32_t zeroLevel, const ProgressFn& progress) {
  if (width <= 0 || right - left <= 2) return;
  std::span<int16_t> block = samples.subspan(left, static_cast<std::size_t>(right - left) + 1);
  // The window reaches back over samples already replaced, so both ends of it are read from this
  // copy.
  const std::vector<int16_t> original(block.begin(), block.end());
  const int64_t last = static_cast<int64_t>(original.size()) - 1;
  auto levelAt = [&](int64_t i) -> int64_t { return original[std::clamp<int64_t>(i, 0, last)]; };
  // Integer sums are exact, so the variance W Q - S^2 can never come out negative.
  const int64_t W = 2 * int64_t{width} + 1;
  int64_t S = 0, Q = 0;
  for (int64_t i = -width; i <= width; ++i) {
    S += levelAt(i);
    Q += levelAt(i) * levelAt(i);
  }
  ProgressPercent percent(progress, left, right);
  for (int64_t n = 0; n <= last; ++n) {
    percent.at(left + n);
    double sigma = std::sqrt(static_cast<double>(W * Q - S * S)) / static_cast<double>(W);
    block[n] = saturatedLevel(sigma + zeroLevel);
    // Moves the window from n to n + 1: n - width leaves and n + width + 1 enters. Clamping lets
    // the end levels enter or leave repeatedly, in step with the starting sum.
    int64_t out = levelAt(n - width), in = levelAt(n + width + 1);
    S += in - out;
    Q += in * in - out * out;
  }
}

int32_t decimate(std::span<int16_t> samples, int32_t count, int factor, DecimationKind kind,
                 const LevelScale& scale, const ProgressFn& progress) {
  if (factor < 2) return count;
  count = std::clamp<int32_t>(count, 0, static_cast<int32_t>(samples.size()));
  // Integer division drops the remainder: 10 samples by 3 give 3 groups, and sample 9 is lost.
  const int32_t groups = count / factor;
  ProgressPercent percent(progress, 0, count);
  for (int32_t g = 0; g < groups; ++g) {
    percent.at(int64_t{g} * factor);
    const int16_t* first = samples.data() + int64_t{g} * factor;
    double v = scale.physical(first[0]);
    if (kind == DecimationKind::mean) {
      for (int i = 1; i < factor; ++i) v += scale.physical(first[i]);
      v /= factor;
    } else {
      for (int i = 1; i < factor; ++i) {
        double x = scale.physical(first[i]);
        v = kind == DecimationKind::maximum ? std::max(v, x) : std::min(v, x);
      }
    }
    // The write index g never passes the group's first index g * factor, and the group has been
    // read in full by now, so no unread sample is overwritten. Samples from index groups onward
    // keep their old contents; the caller must take the returned count.
    samples[g] = scale.level(v);
  }
  return groups;
}

}  // namespace merak
