// The evaluations of `merak eval`, each over one channel's block with the task's own settings and
// the engines the screens call, as result trees.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/result_tree.h"

namespace merak::cli {

enum class Analysis { spectrum, statistics, stationarity, histogram, rainflow, fatigue };
inline constexpr std::array<Analysis, 6> kAllAnalyses = {Analysis::spectrum,  Analysis::statistics,
                                                        Analysis::stationarity, Analysis::histogram,
                                                        Analysis::rainflow,  Analysis::fatigue};
std::string_view analysisName(Analysis a);
std::optional<Analysis> analysisNamed(std::string_view name);

// Settings given on the command line in place of the task's own; unset ones stay the task's.
struct Overrides {
  std::optional<int16_t> segmentLengthChoice;  // 1 automatic, 2..6 for 256..4096
  std::optional<int16_t> segmentStep;
  std::optional<uint8_t> averaged;
  std::optional<int16_t> window;  // 0..10
  std::optional<int16_t> histogramBars;
  std::optional<int16_t> stationarityDivisions;
  // Rainflow grid: levels below 10 is automatic.
  std::optional<int16_t> gridLevels;
  std::optional<double> gridLow, gridHigh;
  std::optional<double> ignoredRange;
};

// Puts the overrides into the task read last (channel records included); nothing is saved.
void applyOverrides(const Overrides& o);

// The block of channel ch the screens would take: the task's block, or from..to when given,
// cut to the record. False when nothing of it lies in the record.
bool channelBlock(int ch, std::optional<std::pair<int32_t, int32_t>> block, int32_t& from, int32_t& to);

// The analysis of channel ch over from..to: an object with the channel's fields and the
// analysis's values, or with "error" when the block or the settings do not allow it.
Node analyseChannel(Analysis a, int ch, int32_t from, int32_t to);

// The English names of the windows, in the order of their numbers.
extern const std::array<std::string_view, 11> kWindowNamesEnglish;
// The hypotheses' keys in the output, in their order.
extern const std::array<std::string_view, 4> kHypothesisKeys;

}  // namespace merak::cli
