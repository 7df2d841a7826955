// Stationarity test: the block (the base interval) in K equal subintervals, their means and
// standard deviations against the base values, and how often the differences change sign.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "processing/sample_levels.h"

namespace merak {

struct StationarityResult {
  int32_t sampleCount = 0;     // N of the base interval
  int32_t intervalLength = 0;  // w = N div K; the last N - K w samples join no subinterval
  double baseMean = 0, baseStdDev = 0;
  std::vector<double> intervalMean, intervalStdDev;  // K of each
  int meanAbove = 0, meanBelow = 0, stdAbove = 0, stdBelow = 0;
  int meanSignChanges = 0, stdSignChanges = 0;
};

// Largest K the entry accepts for a block of N samples: min(N div 10, 99) (at least 2 to be
// usable).
int maxStationarityDivisions(int32_t sampleCount);

// K (2..99, and w >= 1) subintervals of `block`; an empty result when K does not fit.
StationarityResult stationarityOf(std::span<const int16_t> block, int divisions, const LevelScale& scale);

// Over channel ch's samples left..right (clamped by selectViewChannel's rules).
StationarityResult computeStationarity(int ch, int32_t left, int32_t right, int divisions);

}  // namespace merak
