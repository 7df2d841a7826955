/*
 * Computes the statistics of a block of 16-bit samples and formats them as text. statisticsOf
 * counts how often each level occurs and works on the counts, so the conversion to physical values
 * runs per distinct level instead of per sample. computeStatistics selects and checks the samples,
 * then fills the shared statisticsResult and statisticsLines, which hold the last successful
 * computation until the next one.
 */
#include "processing/statistics.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/language.h"
#include "task/task.h"
#include "ui/number_text.h"

namespace merak {

StatisticsResult statisticsResult;
std::array<std::string, 14> statisticsLines;

StatisticsResult statisticsOf(std::span<const int16_t> block, const LevelScale& scale) {
  StatisticsResult r;
  if (block.empty()) return r;
  std::vector<uint32_t> count(65536, 0);
  // The cast maps negative levels to the upper half of the table, -1 to 65535; the loops below
  // cast the index back the same way.
  for (int16_t l : block) ++count[static_cast<uint16_t>(l)];

  using Real = long double;
  const Real n = static_cast<Real>(block.size());
  Real sum = 0, squares = 0;
  // Seeded from a real sample, since starting at 0 would give a wrong maximum for a block of
  // negative values.
  r.maximum = r.minimum = scale.physical(block[0]);
  for (int i = 0; i < 65536; ++i) {
    if (count[i] == 0) continue;
    const double x = scale.physical(static_cast<int16_t>(static_cast<uint16_t>(i)));
    sum += count[i] * static_cast<Real>(x);
    squares += count[i] * static_cast<Real>(x) * x;
    r.maximum = std::max(r.maximum, x);
    r.minimum = std::min(r.minimum, x);
  }
  Real mean = sum / n;
  Real c1 = 0, c2 = 0, c3 = 0, c4 = 0;
  // With a single physical value the central sums stay at exactly 0, free of any rounding in the
  // mean.
  if (r.maximum != r.minimum) {
    for (int i = 0; i < 65536; ++i) {
      if (count[i] == 0) continue;
      const Real d = scale.physical(static_cast<int16_t>(static_cast<uint16_t>(i))) - mean;
      const Real d2 = d * d;
      c1 += count[i] * d;
      c2 += count[i] * d2;
      c3 += count[i] * d2 * d;
      c4 += count[i] * d2 * d2;
    }
    // Move the sums to the corrected mean (they were taken about its rounded value).
    const Real e = c1 / n;
    mean += e;
    // The order matters: c4 needs the old c3 and c2, and c3 the old c2, so the highest power is
    // moved first. The terms in c1 are already folded in through c1 = n * e, which gives the
    // factors -3 and +2.
    c4 = c4 - 4 * e * c3 + 6 * e * e * c2 - 3 * n * e * e * e * e;
    c3 = c3 - 3 * e * c2 + 2 * n * e * e * e;
    c2 = c2 - n * e * e;
  } else {
    mean = r.maximum;  // one value: the mean is exactly it
  }
  // Rounding in the shift above could leave a tiny negative sum, whose square root would be a NaN.
  const Real variance = std::max<Real>(c2 / n, 0);
  r.mean = static_cast<double>(mean);
  r.rms = static_cast<double>(std::sqrt(squares / n));
  r.variance = static_cast<double>(variance);
  r.stdDev = static_cast<double>(std::sqrt(variance));
  r.range = r.maximum - r.minimum;
  // Physical values 1, 1, 4 have mean 2 and sums c2 = 6, c3 = 6, c4 = 18: variance 2, skewness 2 /
  // 2.83 = 0.71, kurtosis 6 / 4 - 3 = -1.5.
  if (r.variance > 0) {
    r.skewness = static_cast<double>((c3 / n) / std::sqrt(variance * variance * variance));
    r.kurtosis = static_cast<double>((c4 / n) / (variance * variance) - 3);
  } else {
    r.skewness = r.kurtosis = 1E30;
  }
  return r;
}

LevelScale channelLevelScale(int ch) {
  const ChannelRecord rec = task.channelTable[ch];
  // Without the decibel presentation the conversions are the linear calibration, which gives
  // the same levels as physicalToLevel.
  if (rec.decibels == 0) return LevelScale::linear(rec.zeroLevel, rec.sensitivity);
  // Both lambdas hold their own copy of the record, so the scale may outlive this call without
  // referring to the channel table.
  return LevelScale([rec](int16_t l) { return levelToPhysical(rec, l); },
                    [rec](double v) { return physicalToLevel(rec, v); });
}

bool computeStatistics(int ch, int32_t left, int32_t right) {
  selectViewChannel(ch);
  left = std::max(left, int32_t{0});
  right = std::min(right, task.viewSampleCount - 1);
  // At least three samples are needed. The test is in 64 bits because the bounds come from the
  // caller and their difference might not fit in 32.
  if (int64_t{right} - left < 2) return false;
  std::span<int16_t> samples = channelSamples(ch);
  // The samples at hand can be fewer than the view count promises; on this return, as on the one
  // above, the previous result and lines stay as they were.
  if (static_cast<int64_t>(samples.size()) <= right) return false;
  const StatisticsResult& r = statisticsResult =
      statisticsOf(samples.subspan(left, static_cast<std::size_t>(right - left) + 1), channelLevelScale(ch));

  const double fs = task.viewRate;
  const int32_t N = right - left + 1;
  const std::string unit = unitText(ch);
  auto value = [](double v) { return numTextPadded(v, 12); };
  statisticsLines = {};
  statisticsLines[2] = plat::tr("Kanal ") + padRight(channelLabel(ch), 37);
  statisticsLines[3] = plat::tr("Usek :  vzorky c. ") + intText(left, 1) + plat::tr(" az ") + intText(right, 1) + " (" +
                       numText(left / fs, 10) + plat::tr(" az ") + numText(right / fs, 10) + " sec.)";
  // N samples span N - 1 sampling steps: 1001 samples at 1000 Hz last 1 s.
  statisticsLines[4] = plat::tr("Delka intervalu         : ") + intText(N, 1) + plat::tr(" vzorku (") + numText((N - 1) / fs, 10) + " sec.)";
  statisticsLines[5] = plat::tr("Stredni hodnota         : ") + value(r.mean) + " " + unit;
  statisticsLines[6] = plat::tr("Smerodatna odchylka     : ") + value(r.stdDev) + " " + unit;
  statisticsLines[7] = plat::tr("Rozptyl                 : ") + value(r.variance) + " (" + unit + ")^2";
  statisticsLines[8] = plat::tr("Efektivni hodnota       : ") + value(r.rms) + " " + unit;
  statisticsLines[9] = "Maximum                 : " + value(r.maximum) + " " + unit;
  statisticsLines[10] = "Minimum                 : " + value(r.minimum) + " " + unit;
  statisticsLines[11] = plat::tr("Maximalni rozkmit       : ") + value(r.range) + " " + unit;
  statisticsLines[12] = plat::tr("Koeficient asymetrie    : ") + value(r.skewness);
  statisticsLines[13] = plat::tr("Koeficient spicatosti   : ") + value(r.kurtosis);
  for (std::string& line : statisticsLines) line = cutText(line, 64);
  return true;
}

}  // namespace merak
