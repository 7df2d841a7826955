/*
 * Corrects a block in place, in one of two domains. Centring and the two outlier operations work
 * on physical values through a LevelScale and take the mean, and for outliers the deviation, from
 * blockSpread before the first write. Drift removal and drop-out repair work directly on levels.
 * Integration and differentiation make a first pass for the range of the result, derive a new
 * calibration from it, and only then rewrite the samples, so a refusal leaves both samples and
 * calibration as they were.
 */
#include "processing/signal_repair.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace merak {

namespace {

// The + 1 is there because right is inclusive. Callers rule out right < left beforehand, since a
// negative length would not survive the cast.
std::span<int16_t> blockOf(std::span<int16_t> samples, int32_t left, int32_t right) {
  return samples.subspan(left, static_cast<std::size_t>(right - left) + 1);
}

}  // namespace

BlockSpread blockSpread(std::span<const int16_t> block, const LevelScale& scale) {
  BlockSpread r;
  if (block.empty()) return r;
  long double sum = 0;
  for (int16_t l : block) sum += scale.physical(l);
  const long double n = static_cast<long double>(block.size());
  long double mean = sum / n;
  // Second pass about the first mean, with the usual correction for its rounding.
  long double d1 = 0, d2 = 0;
  for (int16_t l : block) {
    long double d = scale.physical(l) - mean;
    d1 += d;
    d2 += d * d;
  }
  mean += d1 / n;
  // Takes out what the first mean's rounding added to the squares. Rounding can still leave a tiny
  // negative value, which the test below turns into 0 before the square root.
  long double var = d2 / n - (d1 / n) * (d1 / n);
  r.mean = static_cast<double>(mean);
  r.stdDev = var > 0 ? static_cast<double>(std::sqrt(var)) : 0.0;
  return r;
}

// The mean is subtracted in physical units, so the block ends up around physical 0 and not around
// level 0.
void centreBlock(std::span<int16_t> samples, int32_t left, int32_t right, const LevelScale& scale,
                 const ProgressFn& progress) {
  if (right - left <= 2) return;
  std::span<int16_t> block = blockOf(samples, left, right);
  double mean = blockSpread(block, scale).mean;
  ProgressPercent percent(progress, left, right);
  for (std::size_t i = 0; i < block.size(); ++i) {
    percent.at(left + static_cast<int64_t>(i));
    block[i] = scale.level(scale.physical(block[i]) - mean);
  }
}

void removeDrift(std::span<int16_t> samples, int32_t left, int32_t right,
                 const ProgressFn& progress) {
  if (right - left <= 2) return;
  // Taken before the loop, which overwrites samples[right] at its end. From level 100 to 140 over
  // 20 steps the slope is 2: the first sample loses nothing, the middle one 20 and the last 40, so
  // it returns to 100.
  const double slope = (static_cast<double>(samples[right]) - samples[left]) / (right - left);
  ProgressPercent percent(progress, left, right);
  for (int32_t j = 0; j <= right - left; ++j) {
    percent.at(left + j);
    samples[left + j] = saturatedLevel(samples[left + j] - j * slope);
  }
}

// The first pass sums level deviations in integers, free of rounding. Both extremes start at 0
// because the integral itself starts there, so zero is always within the range.
RescaleOutcome integrateBlock(std::span<int16_t> samples, int32_t left, int32_t right, double fs,
                              LinearCalibration& cal, const ProgressFn& progress) {
  if (right < left || !(fs > 0)) return RescaleOutcome::zeroRange;
  int64_t r = 0, rmax = 0, rmin = 0;
  for (int32_t n = left; n <= right; ++n) {
    r += samples[n] - int64_t{cal.zeroLevel};
    rmax = std::max(rmax, r);
    rmin = std::min(rmin, r);
  }
  const double dt = 1 / fs, g = cal.sensitivity;
  const double lo = dt * g * static_cast<double>(rmin);
  // Maps the range onto levels 0..4000. With dt * g = 1, rmin = -1000 and rmax = 3000, lo is
  // -1000, g2 is 1 and z2 is 1000. A negative sensitivity makes lo and g2 change sign together,
  // which leaves z2 the same.
  const double g2 = (dt * g * static_cast<double>(rmax) - lo) / 4000;
  // A zero range (a signal without any deviation from its zero) would give a zero sensitivity.
  if (!(g2 != 0) || !std::isfinite(g2)) return RescaleOutcome::zeroRange;
  const double z2 = std::rint(-lo / g2);
  ProgressPercent percent(progress, left, right);
  double u = 0;
  for (int32_t n = left; n <= right; ++n) {
    percent.at(n);
    int16_t level = samples[n];
    // Stored before the current sample is added, so each position holds the sum of the samples
    // before it and the first holds 0.
    samples[n] = saturatedLevel(u / g2 + z2);
    u += dt * (level - cal.zeroLevel) * g;
  }
  // Replaced only after the loop, which still converts the old levels with the old calibration.
  cal.sensitivity = g2;
  cal.zeroLevel = static_cast<int32_t>(z2);
  return RescaleOutcome::done;
}

// Uses the same scaling as the integral. With fs * g = 10, dmin = -100 and dmax = 300, lo is
// -1000, g2 is 1 and z2 is 1000, so the steepest fall becomes level 0 and the steepest rise 4000.
// A block of one sample has no differences and gives zeroRange.
RescaleOutcome differentiateBlock(std::span<int16_t> samples, int32_t left, int32_t right,
                                  double fs, LinearCalibration& cal, const ProgressFn& progress) {
  if (right < left || !(fs > 0)) return RescaleOutcome::zeroRange;
  // Extremes in level differences, scaled afterwards as the integral is: a negative
  // sensitivity then stays negative and the new levels do not depend on its sign.
  int32_t dmax = 0, dmin = 0;
  for (int32_t n = left + 1; n <= right; ++n) {
    int32_t d = samples[n] - samples[n - 1];
    dmax = std::max(dmax, d);
    dmin = std::min(dmin, d);
  }
  const double g = cal.sensitivity;
  const double lo = fs * g * dmin;
  const double g2 = (fs * g * dmax - lo) / 4000;
  if (!(g2 != 0) || !std::isfinite(g2)) return RescaleOutcome::zeroRange;
  const double z2 = std::rint(-lo / g2);
  ProgressPercent percent(progress, left, right);
  // Carries the unmodified level of the preceding sample, which has already been overwritten in
  // the record.
  int16_t previous = samples[left];
  for (int32_t n = left; n <= right; ++n) {
    percent.at(n);
    int16_t level = samples[n];
    double v = n == left ? 0.0 : (level - previous) * g * fs;
    samples[n] = saturatedLevel(z2 + v / g2);
    previous = level;
  }
  cal.sensitivity = g2;
  cal.zeroLevel = static_cast<int32_t>(z2);
  return RescaleOutcome::done;
}

// A run is opened at its first level outside the limits and bridged once a valid level follows.
// The scan starts at left + 1, so there is always a sample inside the block to anchor the line.
void repairDropOuts(std::span<int16_t> samples, int32_t left, int32_t right, int16_t trigger0,
                    int16_t trigger1, const ProgressFn& progress) {
  if (right - left <= 2) return;
  auto valid = [&](int16_t l) { return trigger0 <= l && l <= trigger1; };
  ProgressPercent percent(progress, left, right);
  bool open = false;
  int32_t a = left;
  for (int32_t n = left + 1; n <= right; ++n) {
    percent.at(n);
    if (!open) {
      if (!valid(samples[n])) {
        open = true;
        a = n - 1;
      }
    } else if (valid(samples[n])) {
      // Both anchors are copied before the loop writes over them. From 100 at index 10 to 180 at
      // index 14, the three samples between become 120, 140 and 160.
      const double la = samples[a], ln = samples[n];
      for (int32_t i = a; i <= n; ++i)
        samples[i] = saturatedLevel(la + static_cast<double>(i - a) / (n - a) * (ln - la));
      open = false;
    }
  }
  // No valid sample follows to draw a line to, so the last level before the run is held.
  if (open)
    for (int32_t i = a + 1; i <= right; ++i) samples[i] = samples[a];
}

void compressOutliers(std::span<int16_t> samples, int32_t left, int32_t right, double k,
                      const LevelScale& scale, const ProgressFn& progress) {
  if (right < left) return;
  std::span<int16_t> block = blockOf(samples, left, right);
  const BlockSpread spread = blockSpread(block, scale);
  const double mu = spread.mean, sigma = spread.stdDev;
  // With k at 1 or below there is no room beyond sigma to bend into, and w, a divisor below, would
  // be zero or negative.
  if (sigma <= 1E-10 || !(k > 1)) return;
  const double w = sigma * (k - 1) / 2;
  ProgressPercent percent(progress, left, right);
  for (std::size_t i = 0; i < block.size(); ++i) {
    percent.at(left + static_cast<int64_t>(i));
    double d = scale.physical(block[i]) - mu;
    if (std::abs(d) <= sigma) continue;
    // At d = sigma the curve joins the untouched samples with the same slope, and far out it
    // approaches sigma + 2w = k sigma. For sigma 1 and k 3, w is 1 and a deviation of 2 becomes
    // 1.92. copysign puts the result back on its own side of the mean.
    double bent = sigma + 2 * w * (2 / (1 + std::exp(-(std::abs(d) - sigma) / w)) - 1);
    block[i] = scale.level(mu + std::copysign(bent, d));
  }
}

void rescaleOutlierRuns(std::span<int16_t> samples, int32_t left, int32_t right, double k,
                        int width, const LevelScale& scale, const ProgressFn& progress) {
  if (right < left) return;
  const BlockSpread spread = blockSpread(blockOf(samples, left, right), scale);
  const double mu = spread.mean, sigma = spread.stdDev;
  // A band of no width would make every sample an outlier and flip the scaled runs.
  if (sigma <= 1E-10 || !(k > 0)) return;
  // h is both the margin and the quiet stretch that ends a run, and at least 1. With width 6 and
  // outliers at 10 and 12, the run closes at 15 and samples 7..15 are scaled.
  const int32_t h = std::max(width / 2, 1);
  const double band = k * sigma;
  ProgressPercent percent(progress, left, right);
  bool open = false;
  int32_t t = left, lastOutlier = left;
  double peak = 0;
  for (int32_t n = left; n <= right; ++n) {
    percent.at(n);
    double d = std::abs(scale.physical(samples[n]) - mu);
    if (d > band) {
      if (!open) t = n;
      open = true;
      lastOutlier = n;
      peak = std::max(peak, d);
    } else if (open && n - lastOutlier >= h) {
      // One factor for the whole run keeps its shape: with a band of 3 and a peak of 6, every
      // deviation in it is halved. peak exceeds band here, so the factor stays below 1, and it is
      // cleared afterwards so that the next run is measured on its own.
      const double factor = band / peak;
      for (int32_t i = std::max(t - h, left); i <= n; ++i)
        samples[i] = scale.level(mu + (scale.physical(samples[i]) - mu) * factor);
      open = false;
      peak = 0;
    }
  }
}

}  // namespace merak
