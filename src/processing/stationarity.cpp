/*
 * Splits a block into K equal stretches and compares the mean and standard deviation of each with
 * those of the whole block. statisticsOf supplies both sets of figures; a second pass then counts
 * on which side of the base they lie and how often neighbours lie on opposite sides.
 * computeStationarity feeds it one channel's samples.
 */
#include "processing/stationarity.h"

#include <algorithm>

#include "processing/statistics.h"
#include "task/task.h"

namespace merak {

int maxStationarityDivisions(int32_t sampleCount) { return std::min(sampleCount / 10, 99); }

StationarityResult stationarityOf(std::span<const int16_t> block, int K, const LevelScale& scale) {
  StationarityResult r;
  const int32_t N = static_cast<int32_t>(block.size());
  r.sampleCount = N;
  // A refusal leaves only sampleCount filled and the vectors empty; K is tested first, so K = 0
  // never reaches the division.
  if (K < 2 || K > 99 || N / K < 1) return r;
  // 103 samples with K = 10 give w = 10; the last 3 count towards the base values only.
  const int32_t w = N / K;
  r.intervalLength = w;
  // The population deviations come from the sound moments, so a constant stretch is exactly 0
  // and never a NaN that would count as "below".
  const StatisticsResult base = statisticsOf(block, scale);
  r.baseMean = base.mean;
  r.baseStdDev = base.stdDev;
  for (int t = 0; t < K; ++t) {
    const StatisticsResult s = statisticsOf(block.subspan(static_cast<std::size_t>(t) * w, w), scale);
    r.intervalMean.push_back(s.mean);
    r.intervalStdDev.push_back(s.stdDev);
  }
  for (int t = 0; t < K; ++t) {
    (r.intervalMean[t] >= r.baseMean ? r.meanAbove : r.meanBelow)++;
    (r.intervalStdDev[t] >= r.baseStdDev ? r.stdAbove : r.stdBelow)++;
    if (t >= 1) {
      // A difference of exactly 0 makes the product 0, so the run +, 0, - counts no change.
      if ((r.intervalMean[t] - r.baseMean) * (r.intervalMean[t - 1] - r.baseMean) < 0) ++r.meanSignChanges;
      if ((r.intervalStdDev[t] - r.baseStdDev) * (r.intervalStdDev[t - 1] - r.baseStdDev) < 0)
        ++r.stdSignChanges;
    }
  }
  return r;
}

StationarityResult computeStationarity(int ch, int32_t left, int32_t right, int divisions) {
  selectViewChannel(ch);
  left = std::max(left, int32_t{0});
  right = std::min(right, task.viewSampleCount - 1);
  std::span<int16_t> samples = channelSamples(ch);
  if (right < left || static_cast<int64_t>(samples.size()) <= right) return {};
  return stationarityOf(samples.subspan(left, static_cast<std::size_t>(right - left) + 1), divisions,
                        channelLevelScale(ch));
}

}  // namespace merak
