// Operations that correct a block of one channel rather than filter it: centring, drift
// removal, integration and differentiation into a new calibration, drop-out repair and the two
// ways of taming outlying values.
//
// `samples` is the channel's whole record; left..right (inclusive) is the block, already inside
// the record. Results are written back in place.
#pragma once

#include <cstdint>
#include <span>

#include "processing/sample_levels.h"

namespace merak {

// Mean and population standard deviation of the block's physical values, computed in two passes
// so that a large offset does not cancel the spread (never negative, never NaN).
struct BlockSpread {
  double mean = 0;
  double stdDev = 0;
};
BlockSpread blockSpread(std::span<const int16_t> block, const LevelScale& scale);

void centreBlock(std::span<int16_t> samples, int32_t left, int32_t right, const LevelScale& scale,
                 const ProgressFn& progress = {});

// Removes the straight line through the first and last level, so the block ends where it began.
void removeDrift(std::span<int16_t> samples, int32_t left, int32_t right,
                 const ProgressFn& progress = {});

// The linear calibration of a channel, replaced by integration and differentiation.
struct LinearCalibration {
  int32_t zeroLevel = 0;
  double sensitivity = 1.0;
};

enum class RescaleOutcome {
  done,
  zeroRange,  // the result would be constant: the channel is left unchanged
};

// Running integral (the first sample holds 0), rescaled to span about 4000 levels; the new
// calibration is stored in `calibration`.
RescaleOutcome integrateBlock(std::span<int16_t> samples, int32_t left, int32_t right, double fs,
                              LinearCalibration& calibration, const ProgressFn& progress = {});
// Differences times fs (0 at the first sample), rescaled to 4000 levels.
RescaleOutcome differentiateBlock(std::span<int16_t> samples, int32_t left, int32_t right,
                                  double fs, LinearCalibration& calibration,
                                  const ProgressFn& progress = {});

// Levels outside trigger0..trigger1 are drop-outs: each run is bridged by a straight line from
// the valid sample before it to the one after it, or held at the level before it when the run
// reaches the end of the block.
void repairDropOuts(std::span<int16_t> samples, int32_t left, int32_t right, int16_t trigger0,
                    int16_t trigger1, const ProgressFn& progress = {});

// Deviations beyond one sigma are bent smoothly into a band of k sigma (k = outlierWidth).
void compressOutliers(std::span<int16_t> samples, int32_t left, int32_t right, double k,
                      const LevelScale& scale, const ProgressFn& progress = {});
// Runs of samples beyond k sigma are scaled down, with `width` div 2 samples of margin, so their
// peak lands on k sigma.
void rescaleOutlierRuns(std::span<int16_t> samples, int32_t left, int32_t right, double k,
                        int width, const LevelScale& scale, const ProgressFn& progress = {});

}  // namespace merak
