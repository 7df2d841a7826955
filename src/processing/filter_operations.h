// The operations of the filter menu over the task: which channels and samples they work on, the
// settings they take from the task, the limits applied when the menu opens, the new sample rate
// after a decimation and the extremes widened when the menu is left. The menu itself only picks
// an operation and shows the progress and the status texts.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>

#include "processing/sample_levels.h"
#include "task/task.h"

namespace merak {

// 0: only the channel the menu was opened for ("Jednotl."); 1: all measured channels
// ("Komplet"). A program setting that lasts for the run.
extern int16_t filterAllChannels;
void initFilterSettings();

enum class FilterOperation {
  nearNyquistLowPass,
  butterworthLowPass,
  butterworthHighPass,
  butterworthBandPass,
  butterworthBandStop,
  summationLowPass,
  summationHighPass,
  movingAverage,
  movingDifference,
  movingStdDeviation,
  decimateByMean,
  decimateByMaximum,
  decimateByMinimum,
  centre,
  removeDrift,
  integrate,
  differentiate,
  repairDropOuts,
  compressOutliers,
  rescaleOutlierRuns,
};

// One opening of the filter menu.
struct FilterSession {
  int channel = 1;
  int32_t left = 0, right = 0;  // the block, inclusive, inside the channel's record
  double fs = 0;                // viewRate of the channel
  // The settings that were brought under 0.49 fs and 0.24 fs on opening.
  bool frequencyLimited = false;
  bool bandLimited = false;
  // Channels whose samples an operation has changed (index ch - kFirstChannelIndex).
  std::bitset<kLastChannelIndex - kFirstChannelIndex + 1> touched;

  // A block of fewer than three samples closes the menu at once.
  bool usable() const { return int64_t{right} - left >= 2; }
};

// Shown for 5 seconds each when the opening limited a setting.
inline const std::string kFrequencyLimitedText = " Frekvence filtru limitovana.";
inline const std::string kBandLimitedText = " Pasmova frekvence limitovana.";

// selectViewChannel for the channel, the boundaries brought into the record by the block rules,
// and filterFrequency above 0.49 fs or bandHalfWidth above 0.24 fs lowered to it (a negative
// value becomes 0).
FilterSession openFilterSession(int channel, int32_t left, int32_t right);

enum class FilterStatus {
  done,
  refusedFrequency,  // a Butterworth filter with a cut-off or centre frequency not above 0
  refusedBand,       // a band filter with a zero band width
  zeroRange,         // integration or differentiation of a flat signal: that channel unchanged
};

// Runs the operation over the session's channels (filterAllChannels) and block, or, for a
// decimation, over the whole records of all measured channels; the progress restarts for each
// channel. Changing any samples sets taskModified. A decimation divides the sample rates and
// cuts the session's block to the shortened record.
FilterStatus runFilterOperation(FilterSession& session, FilterOperation op,
                                const ProgressFn& progress = {});

// The message the menu shows for a status other than done (3 seconds).
std::string filterStatusText(FilterStatus status);

// Leaving the menu: each changed channel's dataMax and dataMin widened to the extremes of the
// part of the block that lies inside its record.
void closeFilterSession(const FilterSession& session);

}  // namespace merak
