/*
 * Turns a block of one channel into a table of key rows, columns and units and hands it to
 * writeCsvTable, whose result is returned. The block is first clipped to the channel's record,
 * then computed into the global spectrumResult or statisticsResult, from which the table is
 * filled. writeSpectrumResultCsv skips the first two steps, so a spectrum must already be there
 * and the caller's range is written as given.
 */
#include "processing/results_csv.h"

#include <algorithm>

#include "platform/dos/io_result.h"
#include "processing/channel_spectrum.h"
#include "processing/fft_spectrum.h"
#include "processing/spectrum_windows.h"
#include "processing/statistics.h"
#include "task/csv_table.h"
#include "task/task.h"

namespace merak {

namespace {

// The channel's block as the screens take it; false when the channel holds no samples there.
bool viewedRange(int ch, int32_t& start, int32_t& end) {
  // start and end are changed in place, so the computation and the table both use the clipped
  // block. selectViewChannel has to run before the clipping, which reads the view's sample count.
  if (ch < 1 || ch > task.adChannelCount || task.sampleCount <= 0) return false;
  selectViewChannel(ch);
  start = std::max(start, int32_t{0});
  end = std::min(end, task.viewSampleCount - 1);
  return end >= start;
}

const char* const kSpectrumKinds[] = {"amplitude", "power", "power spectral density"};
const char* const kAmplitudeAxes[] = {"linear", "logarithmic", "dB"};

}  // namespace

int writeSpectrumCsv(int ch, int32_t start, int32_t end, const std::string& path) {
  // The length is tested after clipping: 0..20, that is 21 samples, is the shortest block
  // accepted.
  if (!viewedRange(ch, start, end) || end - start < 20) return plat::io::kReadError;
  computeSpectrum(ch, start, end);
  return writeSpectrumResultCsv(ch, start, end, path);
}

int writeSpectrumResultCsv(int ch, int32_t start, int32_t end, const std::string& path) {
  const SpectrumResult& r = spectrumResult;
  // A result without lines means there is no spectrum to write, so no file is attempted.
  if (r.lineCount <= 0 || !ChannelTable::valid(ch)) return plat::io::kReadError;
  CsvTable t = resultTable("spectrum", "spectrum", ch, start, end, spectrumRate);
  t.keyRows.push_back({"segment length", std::to_string(r.segmentLength)});
  t.keyRows.push_back({"segments", std::to_string(r.segmentCount)});
  t.keyRows.push_back({"window", csvText(windowName(task.spectrumWindow))});
  t.keyRows.push_back({"window gain correction", task.windowGainCorrection ? "yes" : "no"});
  // The clamp keeps a setting outside 0..2 from indexing past the names; such a value is written
  // as the nearest kind.
  t.keyRows.push_back({"kind", kSpectrumKinds[std::clamp<int>(spectrumSettings.spectrumKind, 0, 2)]});
  t.keyRows.push_back({"rms", task.rmsSpectrum ? "yes" : "no"});
  t.keyRows.push_back({"amplitude axis", kAmplitudeAxes[std::clamp<int>(task.amplitudeAxis, 0, 2)]});
  t.keyRows.push_back({"weighting", std::to_string(task.weightingFilter)});
  t.keyRows.push_back({"smoothing passes", std::to_string(r.smoothingDone)});
  // One flag decides the phase heading, its unit and its cell in every row, so the three stay
  // equally long.
  const bool phase = r.segmentCount == 1;
  t.columns = {"line", "frequency", "value"};
  t.units = {"", "Hz", csvText(spectrumUnitText())};
  if (phase) {
    t.columns.push_back("phase");
    t.units.push_back("deg");
  }
  // Amplitudes pass through spectrumValue to match the unit in the heading, while phases are
  // written as stored.
  for (int k = 0; k < r.lineCount; ++k) {
    std::vector<std::string> row{std::to_string(k), csvNumber(lineFrequency(k)),
                                 csvNumber(spectrumValue(r.lineAmplitude[static_cast<size_t>(k)]))};
    if (phase) row.push_back(csvNumber(r.linePhase[static_cast<size_t>(k)]));
    t.rows.push_back(std::move(row));
  }
  return writeCsvTable(t, path);
}

int writeStatisticsCsv(int ch, int32_t start, int32_t end, const std::string& path) {
  // The order matters: viewedRange clips start and end before computeStatistics receives them, and
  // a failure of either ends the call before a table is built.
  if (!viewedRange(ch, start, end) || !computeStatistics(ch, start, end)) return plat::io::kReadError;
  const StatisticsResult& r = statisticsResult;
  CsvTable t = resultTable("statistics", "statistics", ch, start, end, task.viewRate);
  const std::string unit = csvText(unitText(ch));
  // The sample count is held as a double so that it shares the row layout. Variance carries the
  // squared unit; skewness and kurtosis have none.
  const struct {
    const char* name;
    double value;
    std::string unit;
  } rows[] = {
      {"samples", static_cast<double>(end - start + 1), ""},
      {"mean", r.mean, unit},
      {"rms", r.rms, unit},
      {"variance", r.variance, unit + "^2"},
      {"standard deviation", r.stdDev, unit},
      {"maximum", r.maximum, unit},
      {"minimum", r.minimum, unit},
      {"range", r.range, unit},
      {"skewness", r.skewness, ""},
      {"excess kurtosis", r.kurtosis, ""},
  };
  t.columns = {"quantity", "value", "unit"};
  t.units = {"", "", ""};
  for (const auto& row : rows) t.rows.push_back({row.name, csvNumber(row.value), row.unit});
  return writeCsvTable(t, path);
}

}  // namespace merak
