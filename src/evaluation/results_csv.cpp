/*
 * Exports the histogram, the rainflow count and the fatigue estimate of a channel's block as CSV
 * tables. Each comes in two steps: one function clips the block and computes the shared result,
 * then passes on to a second that writes the result already in place, which a screen can call
 * directly without counting again. The results live in the shared histogram, rainflowTables,
 * levelGrid and extremeSelector, so a write must follow its own computation before another one
 * replaces them. When there is nothing to export the functions return kReadError and write no
 * file.
 */
#include "evaluation/results_csv.h"

#include <algorithm>

#include "evaluation/histogram.h"
#include "evaluation/level_grid.h"
#include "evaluation/rainflow.h"
#include "platform/dos/io_result.h"
#include "task/csv_table.h"
#include "task/task.h"

namespace merak {

namespace {

// Clips the block in the caller's variables and leaves `ch` as the selected channel. With 1000
// samples, -5..2000 becomes 0..999, while 1500..2000 is refused because its end falls before its
// start.
bool validRange(int ch, int32_t& start, int32_t& end) {
  if (ch < 1 || ch > task.adChannelCount || task.sampleCount <= 0) return false;
  selectViewChannel(ch);
  start = std::max(start, int32_t{0});
  end = std::min(end, task.viewSampleCount - 1);
  return end >= start;
}

std::string count(uint64_t n) { return std::to_string(n); }

// The size check ties the counts to the present grid: classes 0..gridHalfLevels need one entry
// more than the last index. It is what lets the writers index the amplitudes without a check of
// their own.
bool counted() {
  return rainflowTables.countsValid && rainflowTables.status == RainflowStatus::counted &&
         rainflowTables.amplitudeCounts.size() == static_cast<size_t>(levelGrid.gridHalfLevels + 1);
}

// The rainflow count of the block, as the rainflow screen makes it; false when nothing counts.
bool countBlock(int ch, int32_t& start, int32_t& end) {
  if (!validRange(ch, start, end)) return false;
  // Counts anew even when valid counts exist, as those may belong to another channel or block.
  countRainflow(ch, start, end);
  return counted();
}

void addGridRows(CsvTable& t) {
  t.keyRows.push_back({"grid low", csvNumber(levelGrid.gridLow)});
  t.keyRows.push_back({"grid high", csvNumber(levelGrid.gridHigh)});
  t.keyRows.push_back({"grid levels", std::to_string(levelGrid.gridLevels)});
  t.keyRows.push_back({"cycles counted", count(rainflowTables.cyclesCounted)});
}

}  // namespace

int writeHistogramCsv(int ch, int32_t start, int32_t end, const std::string& path) {
  if (!validRange(ch, start, end) || !computeChannelHistogram(ch, start, end)) return plat::io::kReadError;
  // The range passed on is the clipped one, so the table names the samples that were really used.
  return writeHistogramResultCsv(ch, start, end, path);
}

// Takes the shared histogram as it stands. The channel and range only label the table, so they
// must be those it was computed from.
int writeHistogramResultCsv(int ch, int32_t start, int32_t end, const std::string& path) {
  const Histogram& h = histogram;
  if (h.histCounts.empty() || !ChannelTable::valid(ch)) return plat::io::kReadError;
  CsvTable t = resultTable("histogram", "histogram", ch, start, end, task.viewRate);
  t.keyRows.push_back({"interval", csvNumber(h.histFrom), csvNumber(h.histTo)});
  t.keyRows.push_back({"classes", std::to_string(h.n + 1)});
  t.keyRows.push_back({"smoothing passes", std::to_string(h.histPasses)});
  const std::string unit = csvText(unitText(ch));
  t.columns = {"class", "lower edge", "centre", "upper edge", "count"};
  t.units = {"", unit, unit, unit, ""};
  // Also bounded by the counts present, so a shorter vector ends the rows early. The upper edge is
  // the left edge of the next class, which leaves no gap between neighbours.
  for (int i = 0; i <= h.n && i < static_cast<int>(h.histCounts.size()); ++i)
    t.rows.push_back({std::to_string(i), csvNumber(h.histClassLeftEdge(i)), csvNumber(h.histClassCentre(i)),
                      csvNumber(h.histClassLeftEdge(i + 1)), count(h.histCounts[static_cast<size_t>(i)])});
  return writeCsvTable(t, path);
}

// One long table: each row names its table, the level and the amplitude class it belongs to.
int writeRainflowCsv(int ch, int32_t start, int32_t end, const std::string& path) {
  if (!countBlock(ch, start, end)) return plat::io::kReadError;
  return writeRainflowResultCsv(ch, start, end, path);
}

int writeRainflowResultCsv(int ch, int32_t start, int32_t end, const std::string& path) {
  const RainflowTables& r = rainflowTables;
  // Refuses counts that are missing, failed or made for a grid of another size, before any of the
  // tables is indexed.
  if (!counted() || !ChannelTable::valid(ch)) return plat::io::kReadError;
  CsvTable t = resultTable("rainflow", "rainflow", ch, start, end, task.viewRate);
  addGridRows(t);
  const std::string unit = csvText(unitText(ch));
  t.columns = {"table", "level", "level value", "class", "amplitude", "count"};
  t.units = {"", "", unit, "", unit, ""};
  const int L = levelGrid.gridLevels, half = levelGrid.gridHalfLevels;
  // Empty classes are written too, so the number of rows depends on the grid alone. With L = 10
  // and half = 5 there are 6 amplitudes, 11 maxima, 11 minima and 66 cells, 94 rows in all.
  // Columns that do not apply to a table stay empty.
  for (int j = 0; j <= half; ++j)
    t.rows.push_back({"amplitudes", "", "", std::to_string(j), csvNumber(levelGrid.amplitudeValueOf(j)),
                      count(r.amplitudeCounts[static_cast<size_t>(j)])});
  for (int m = 0; m <= L; ++m)
    t.rows.push_back({"maxima", std::to_string(m), csvNumber(levelGrid.levelValueOf(m)), "", "",
                      count(r.maximaCounts[static_cast<size_t>(m)])});
  for (int m = 0; m <= L; ++m)
    t.rows.push_back({"minima", std::to_string(m), csvNumber(levelGrid.levelValueOf(m)), "", "",
                      count(r.minimaCounts[static_cast<size_t>(m)])});
  for (int m = 0; m <= L; ++m)
    for (int j = 0; j <= half; ++j)
      t.rows.push_back({"mean x amplitude", std::to_string(m), csvNumber(levelGrid.levelValueOf(m)), std::to_string(j),
                        csvNumber(levelGrid.amplitudeValueOf(j)), count(r.meanAmplitudeCounts(m, j))});
  return writeCsvTable(t, path);
}

int writeFatigueCsv(int ch, int32_t start, int32_t end, Hypothesis h, const std::string& path) {
  if (!countBlock(ch, start, end)) return plat::io::kReadError;
  return writeFatigueResultCsv(ch, start, end, h, path);
}

int writeFatigueResultCsv(int ch, int32_t start, int32_t end, Hypothesis h, const std::string& path) {
  if (!counted() || !ChannelTable::valid(ch)) return plat::io::kReadError;
  // The duration the fatigue screen takes: the samples the count went over.
  const double samples = static_cast<double>(extremeSelector.lastIndex) - extremeSelector.firstIndex + 1;
  // Samples 0..999 at 500 Hz give 2 s; without a valid rate the duration is 0 rather than a
  // division by zero.
  const double seconds = task.viewRate > 0 ? samples / task.viewRate : 0.0;
  const MaterialParameters m = materialParametersOf(task.channelTable[ch]);
  // Works on the amplitude counts only; the mean levels do not enter the estimate.
  const LifeEstimate e = estimateLife(h, rainflowTables.amplitudeCounts, levelGrid, m, seconds);
  CsvTable t = resultTable("fatigue", "fatigue", ch, start, end, task.viewRate);
  addGridRows(t);
  const std::string unit = csvText(unitText(ch));
  t.columns = {"quantity", "value", "unit"};
  t.units = {"", "", ""};
  // Indexed by the numeric value of the estimate's refusal, so the texts must keep the order of
  // that enumeration, and a new reason needs a text here.
  static const char* const kRefusals[] = {"", "only below the ignored range", "invalid material",
                                          "invalid grid", "invalid duration"};
  // These rows are written for a refused estimate as well, so the file still shows the inputs. The
  // exponent comes from the estimate, not from the material record.
  t.rows = {
      {"hypothesis", csvText(hypothesisName(h)), ""},
      {"fatigue limit", csvNumber(m.fatigueLimit), unit},
      {"cycles to fatigue limit", csvNumber(m.cyclesToFatigueLimit), ""},
      {"woehler exponent", csvNumber(e.woehlerExponent), ""},
      {"evaluated duration", csvNumber(seconds), "s"},
      {"cycles", count(e.cycles), ""},
      {"cycles at or above the fatigue limit", count(e.cyclesAbove), ""},
  };
  // Either the reason or the damage and life follow, never both. A life without limit is written
  // as a word in the value column, so a reader of the file cannot expect a number there.
  if (!e.possible()) {
    t.rows.push_back({"refused", kRefusals[static_cast<int>(e.refusal)], ""});
  } else {
    t.rows.push_back({"damage", csvNumber(e.damage), ""});
    t.rows.push_back({"life", e.unlimited ? "unlimited" : csvNumber(e.lifeSeconds), "s"});
  }
  return writeCsvTable(t, path);
}

}  // namespace merak
