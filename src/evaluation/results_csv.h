// Numeric results of the load-cycle screens as CSV tables with their units, computed with the
// task's and the channel's settings exactly as the screens compute them.
#pragma once

#include <cstdint>
#include <string>

#include "evaluation/fatigue_life.h"

namespace merak {

// Classes of the histogram: number, lower edge, centre, upper edge, count.
int writeHistogramCsv(int ch, int32_t start, int32_t end, const std::string& path);
// The rainflow tables: amplitude classes, maxima and minima per level, the mean x amplitude
// matrix, one table after the other in one file.
int writeRainflowCsv(int ch, int32_t start, int32_t end, const std::string& path);
// The fatigue-life estimate of hypothesis h over the rainflow count of the block.
int writeFatigueCsv(int ch, int32_t start, int32_t end, Hypothesis h, const std::string& path);

// The same tables of the results as they are now (the screens' own, smoothed or counted before
// over start..end).
int writeHistogramResultCsv(int ch, int32_t start, int32_t end, const std::string& path);
int writeRainflowResultCsv(int ch, int32_t start, int32_t end, const std::string& path);
int writeFatigueResultCsv(int ch, int32_t start, int32_t end, Hypothesis h, const std::string& path);

}  // namespace merak
