// Filters over a block of one channel that are not Butterworth designs: the fixed low pass just
// below the Nyquist frequency, the summation (moving-window) filters and the decimation.
//
// `samples` is the channel's whole record; left..right (inclusive) is the block, already inside
// the record. Results are written back in place.
#pragma once

#include <cstdint>
#include <span>

#include "processing/sample_levels.h"

namespace merak {

// Fourth-order low pass with a fourfold zero at fs/2: 0.961 flat to 0.3 fs, -3 dB near 0.37 fs.
// Starts at max(left, 4) from the samples before it.
void nearNyquistLowPass(std::span<int16_t> samples, int32_t left, int32_t right,
                        const LevelScale& scale, const ProgressFn& progress = {});

// Mean of the window n..n+width-1 (cut at right), or the sample minus that mean.
void summationLowPass(std::span<int16_t> samples, int32_t left, int32_t right, int width,
                      const LevelScale& scale, const ProgressFn& progress = {});
void summationHighPass(std::span<int16_t> samples, int32_t left, int32_t right, int width,
                       const LevelScale& scale, const ProgressFn& progress = {});

// Centred moving mean of `width` samples (shorter, symmetric windows at the ends), or the
// sample minus it. Every window is taken over the unfiltered block.
void movingAverage(std::span<int16_t> samples, int32_t left, int32_t right, int width,
                   const LevelScale& scale, const ProgressFn& progress = {});
void movingDifference(std::span<int16_t> samples, int32_t left, int32_t right, int width,
                      const LevelScale& scale, const ProgressFn& progress = {});

// Standard deviation of the 2 width + 1 levels around each sample (the block's end levels repeat
// beyond it), written as zeroLevel + sigma so that it reads as sigma through the linear
// calibration.
void movingStdDeviation(std::span<int16_t> samples, int32_t left, int32_t right, int width,
                        int32_t zeroLevel, const ProgressFn& progress = {});

enum class DecimationKind { mean, maximum, minimum };

// Groups of `factor` samples of the first `count` become one (mean, maximum or minimum of their
// physical values), written from index 0; a partial group at the end is dropped. Returns the new
// sample count (count itself when factor < 2).
int32_t decimate(std::span<int16_t> samples, int32_t count, int factor, DecimationKind kind,
                 const LevelScale& scale, const ProgressFn& progress = {});

}  // namespace merak
