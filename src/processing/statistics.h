// Statistical parameters of a block of one channel and their text lines.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "processing/sample_levels.h"

namespace merak {

// Physical units of the channel unless noted; skewness and kurtosis are 1E30 when the variance
// is 0.
struct StatisticsResult {
  double mean = 0, rms = 0, variance = 0, stdDev = 0, maximum = 0, minimum = 0, range = 0;
  double skewness = 0, kurtosis = 0;  // no unit; kurtosis is the excess kurtosis
};

// The moments are those of the power sums S1..S4 divided by N, but formed as central sums about
// the mean in extended precision over the distinct levels of the block (a physical value depends
// on the level alone), so a large offset with a small spread keeps its digits and a constant
// block gives exactly 0.
StatisticsResult statisticsOf(std::span<const int16_t> block, const LevelScale& scale);

// Valid after computeStatistics.
extern StatisticsResult statisticsResult;
// Lines 2..13 of the result (0 and 1 unused), as the result window and the protocol show them.
extern std::array<std::string, 14> statisticsLines;

// selectViewChannel, the boundaries clamped to the record; nothing happens when right - left < 2.
// Returns whether the result was computed.
bool computeStatistics(int ch, int32_t left, int32_t right);

// Physical-value conversion of channel ch as the task defines it.
LevelScale channelLevelScale(int ch);

}  // namespace merak
