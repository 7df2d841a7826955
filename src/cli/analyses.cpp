/*
 * Turns one channel's sample block into a result tree for a chosen analysis. The expected order is
 * to read a task, call applyOverrides, get the block limits from channelBlock, and pass them to
 * analyseChannel, which hands over to one builder per analysis. The builders run engines that
 * leave many of their results in globals, and copy the values into nodes; a block or setting that
 * cannot be evaluated gives a node with an "error" text instead. Rainflow and fatigue share a
 * single count, kept until the channel, the block or the override generation changes.
 */
#include "cli/analyses.h"

#include <algorithm>

#include "evaluation/fatigue_life.h"
#include "evaluation/histogram.h"
#include "evaluation/level_grid.h"
#include "evaluation/rainflow.h"
#include "processing/channel_spectrum.h"
#include "processing/fft_spectrum.h"
#include "processing/spectrum_windows.h"
#include "processing/stationarity.h"
#include "processing/statistics.h"
#include "task/task.h"

namespace merak::cli {

// The position is the window number stored in the task, and parseWindow returns it too, so
// reordering the names would change which window a name selects.
const std::array<std::string_view, 11> kWindowNamesEnglish = {
    "rectangular", "triangular",     "hanning",        "hamming",         "blackman",       "flat-top",
    "blackman-harris", "kaiser-bessel", "exponential-0.5", "exponential-0.2", "exponential-0.1"};

// Hypotheses are numbered from 1, so hypothesis h has its key at position h - 1.
const std::array<std::string_view, 4> kHypothesisKeys = {"palmgren_miner", "haibach", "corten_dolan",
                                                          "csn_736205"};

namespace {

// Cast to and from Analysis by position, so the order has to match the enumeration.
constexpr std::array<std::string_view, 6> kAnalysisNames = {"spectrum", "statistics", "stationarity",
                                                            "histogram", "rainflow", "fatigue"};

// The count the rainflow and fatigue results share, so both come from one run.
struct CountedBlock {
  // Generation -1 matches no real generation, since gGeneration starts at 0 and counts up; the
  // first request therefore always counts.
  int generation = -1, channel = 0;
  int32_t from = 0, to = -1;
};
CountedBlock gCounted;
int gGeneration = 0;

// Takes the node by value and returns it, so the channel and block fields added before the refusal
// stay in the output beside the reason.
Node errorNode(Node n, const std::string& reason) {
  n.add("error", Node::text(reason));
  return n;
}

Node channelNode(int ch) {
  Node n = Node::object();
  n.add("channel", Node::integer(ch));
  n.add("name", Node::text(task.channelTable[ch].name));
  n.add("unit", Node::text(task.channelTable[ch].unit));
  return n;
}

void addBlock(Node& n, int32_t from, int32_t to) {
  n.add("from", Node::integer(from));
  n.add("to", Node::integer(to));
  // Both ends belong to the block, so 100..199 is 100 samples. Widening first keeps a block of
  // 0..INT32_MAX from overflowing at the + 1.
  n.add("sample_count", Node::integer(int64_t{to} - from + 1));
  n.add("sample_rate", Node::number(task.viewRate));
}

Node statisticsNode(int ch, int32_t from, int32_t to) {
  Node n = channelNode(ch);
  addBlock(n, from, to);
  if (!computeStatistics(ch, from, to)) return errorNode(std::move(n), "the block holds fewer than 3 samples");
  const StatisticsResult& r = statisticsResult;
  // Skewness and kurtosis divide by powers of the standard deviation, so a constant signal has
  // none; the keys stay in the output with an empty node.
  const bool moments = r.variance > 0;
  n.add("mean", Node::number(r.mean));
  n.add("rms", Node::number(r.rms));
  n.add("std", Node::number(r.stdDev));
  n.add("variance", Node::number(r.variance));
  n.add("skewness", moments ? Node::number(r.skewness) : Node());
  n.add("kurtosis", moments ? Node::number(r.kurtosis) : Node());
  n.add("min", Node::number(r.minimum));
  n.add("max", Node::number(r.maximum));
  n.add("range", Node::number(r.range));
  return n;
}

constexpr std::array<std::string_view, 3> kSpectrumKinds = {"amplitude", "power", "density"};
constexpr std::array<std::string_view, 3> kSpectrumAxes = {"linear", "log", "db"};

Node spectrumNode(int ch, int32_t from, int32_t to) {
  Node n = channelNode(ch);
  addBlock(n, from, to);
  // The difference is one less than the sample count: 0..19 gives 19 and is refused, 0..20 gives
  // 20 and passes with 21 samples.
  if (int64_t{to} - from < 20) return errorNode(std::move(n), "the block holds fewer than 21 samples");
  computeSpectrum(ch, from, to);
  const SpectrumResult& r = spectrumResult;
  const int axis = std::clamp<int>(task.amplitudeAxis, 0, 2);
  n.add("kind", Node::text(kSpectrumKinds[static_cast<std::size_t>(std::clamp<int>(spectrumSettings.spectrumKind, 0, 2))]));
  n.add("axis", Node::text(kSpectrumAxes[static_cast<std::size_t>(axis)]));
  n.add("value_unit", Node::text(spectrumUnitText()));
  n.add("rms", Node::boolean(task.rmsSpectrum != 0));
  // The clamps here and above keep an out-of-range setting from indexing past the name tables; a
  // window number of 12 would be reported under the name of window 10.
  n.add("window", Node::text(kWindowNamesEnglish[static_cast<std::size_t>(std::clamp<int>(task.spectrumWindow, 0, 10))]));
  n.add("averaged", Node::boolean(spectrumSettings.averaged == 1));
  n.add("segment_step", Node::integer(spectrumSettings.segmentStep));
  n.add("smoothing_passes", Node::integer(spectrumSettings.smoothingPasses));
  n.add("segment_length", Node::integer(r.segmentLength));
  n.add("segment_count", Node::integer(r.segmentCount));
  n.add("line_spacing", Node::number(lineFrequency(1)));
  Node& lines = n.add("lines", Node::array());
  for (int k = 0; k < r.lineCount; ++k) {
    Node line = Node::array();
    line.push(Node::number(lineFrequency(k)));
    line.push(Node::single(spectrumValue(r.lineAmplitude[static_cast<std::size_t>(k)])));
    lines.push(std::move(line));
  }
  // r refers to this same global, so it may be cleared only after the last line has been copied
  // into the tree.
  spectrumResult = SpectrumResult{};
  return n;
}

Node stationarityNode(int ch, int32_t from, int32_t to) {
  Node n = channelNode(ch);
  addBlock(n, from, to);
  const int K = task.stationarityDivisions;
  const int maxK = maxStationarityDivisions(to - from + 1);
  // Added ahead of the range check so that a refused result still shows the number of divisions
  // asked for.
  n.add("divisions", Node::integer(K));
  if (K < 2 || K > maxK)
    return errorNode(std::move(n), "the block allows 2.." + std::to_string(maxK) + " divisions, the task asks " +
                                       std::to_string(K));
  const StationarityResult r = computeStationarity(ch, from, to, K);
  // A second refusal, for a division count that passed the check above but for which the engine
  // returned no intervals.
  if (r.intervalMean.empty()) return errorNode(std::move(n), "the divisions do not fit the block");
  n.add("interval_length", Node::integer(r.intervalLength));
  n.add("base_mean", Node::number(r.baseMean));
  n.add("base_std", Node::number(r.baseStdDev));
  Node& intervals = n.add("intervals", Node::array());
  for (std::size_t t = 0; t < r.intervalMean.size(); ++t) {
    Node i = Node::object();
    // Interval ends are inclusive sample numbers of the record, not of the block: with from 100
    // and a length of 50, interval 2 covers 200..249.
    const int64_t first = from + static_cast<int64_t>(t) * r.intervalLength;
    i.add("from", Node::integer(first));
    i.add("to", Node::integer(first + r.intervalLength - 1));
    i.add("mean", Node::number(r.intervalMean[t]));
    i.add("std", Node::number(r.intervalStdDev[t]));
    intervals.push(std::move(i));
  }
  n.add("mean_above", Node::integer(r.meanAbove));
  n.add("mean_below", Node::integer(r.meanBelow));
  n.add("std_above", Node::integer(r.stdAbove));
  n.add("std_below", Node::integer(r.stdBelow));
  n.add("mean_sign_changes", Node::integer(r.meanSignChanges));
  n.add("std_sign_changes", Node::integer(r.stdSignChanges));
  return n;
}

Node histogramNode(int ch, int32_t from, int32_t to) {
  Node n = channelNode(ch);
  addBlock(n, from, to);
  if (!computeChannelHistogram(ch, from, to)) return errorNode(std::move(n), "the block holds fewer than 3 samples");
  const Histogram& h = histogram;
  n.add("bars", Node::integer(h.n));
  n.add("low", Node::number(h.histFrom));
  n.add("high", Node::number(h.histTo));
  n.add("smoothing_passes", Node::integer(h.histPasses));
  Node& classes = n.add("classes", Node::array());
  // The upper bound is included, so the output has one class more than "bars" says: 10 bars give
  // classes 0..10.
  for (int i = 0; i <= h.n; ++i) {
    Node c = Node::array();
    c.push(Node::number(h.histClassCentre(i)));
    c.push(Node::integer(h.histCounts[static_cast<std::size_t>(i)]));
    classes.push(std::move(c));
  }
  // Cleared only now because h is a reference to it.
  histogram = Histogram{};
  return n;
}

// Counts the block unless the count of this task's channel and block is still there.
void ensureCounted(int ch, int32_t from, int32_t to) {
  // The block limits alone would not do as a key, because another task or another grid setting can
  // leave them unchanged; the generation covers that. A count whose tables are not valid is never
  // reused, so it is run again on the next request.
  if (gCounted.generation == gGeneration && gCounted.channel == ch && gCounted.from == from && gCounted.to == to &&
      rainflowTables.countsValid)
    return;
  countRainflow(ch, from, to);
  gCounted = {gGeneration, ch, from, to};
}

// Pairs each class value with its count. The caller passes the LevelGrid method that turns a class
// number into a value, amplitudeValueOf for amplitudes and levelValueOf for extremes, so a single
// loop serves all three tables.
Node pairs(std::span<const uint32_t> counts, double (LevelGrid::*value)(int) const) {
  Node a = Node::array();
  for (std::size_t i = 0; i < counts.size(); ++i) {
    Node p = Node::array();
    p.push(Node::number((levelGrid.*value)(static_cast<int>(i))));
    p.push(Node::integer(counts[i]));
    a.push(std::move(p));
  }
  return a;
}

// Gives the text for the two statuses that refuse a grid and null for all others, which
// rainflowNode takes as permission to go on.
const char* rainflowRefusal() {
  switch (rainflowTables.status) {
    case RainflowStatus::gridNarrowerThanIgnoredRange: return "the grid is narrower than the ignored range";
    case RainflowStatus::gridWithoutWidth: return "the grid has no width";
    default: return nullptr;
  }
}

// Reads the global levelGrid, so it belongs after ensureCounted; earlier it could report the grid
// of another channel.
void addGrid(Node& n, int ch) {
  Node& g = n.add("grid", Node::object());
  g.add("levels", Node::integer(levelGrid.gridLevels));
  g.add("low", Node::number(levelGrid.gridLow));
  g.add("high", Node::number(levelGrid.gridHigh));
  g.add("level_width", Node::number(levelGrid.levelWidth()));
  n.add("ignored_range", Node::number(task.channelTable[ch].ignoredRange));
}

Node rainflowNode(int ch, int32_t from, int32_t to) {
  Node n = channelNode(ch);
  addBlock(n, from, to);
  // 0..24 gives 24 and is refused; 0..25, with 26 samples, is the shortest block accepted.
  if (int64_t{to} - from < 25) return errorNode(std::move(n), "the block holds fewer than 26 samples");
  ensureCounted(ch, from, to);
  addGrid(n, ch);
  // Checked after addGrid so that the refused grid is shown together with the reason.
  if (const char* refusal = rainflowRefusal()) return errorNode(std::move(n), refusal);
  const RainflowTables& t = rainflowTables;
  n.add("cycle_count", Node::integer(static_cast<int64_t>(t.cyclesCounted)));
  n.add("amplitude_counts", pairs(t.amplitudeCounts, &LevelGrid::amplitudeValueOf));
  n.add("maxima_counts", pairs(t.maximaCounts, &LevelGrid::levelValueOf));
  n.add("minima_counts", pairs(t.minimaCounts, &LevelGrid::levelValueOf));
  Node& cells = n.add("mean_amplitude_counts", Node::array());
  const MeanAmplitudeTable& m = t.meanAmplitudeCounts;
  for (int level = 0; level <= m.levels(); ++level)
    for (int cls = 0; cls <= m.halfLevels(); ++cls) {
      // Only occupied cells are written, each as mean level, amplitude and count, so a reader has
      // to take an absent pair as zero.
      if (m(level, cls) == 0) continue;
      Node c = Node::array();
      c.push(Node::number(levelGrid.levelValueOf(level)));
      c.push(Node::number(levelGrid.amplitudeValueOf(cls)));
      c.push(Node::integer(m(level, cls)));
      cells.push(std::move(c));
    }
  return n;
}

// Indexed by the numeric value of the estimate's refusal, so a change to that enumeration needs
// the same change here.
constexpr std::array<std::string_view, 5> kLifeRefusals = {
    "", "no counted amplitude above the ignored range", "a material parameter is not a positive number",
    "the counting had no usable grid", "the evaluated duration is not positive"};

// Estimates one hypothesis from the amplitude counts left by ensureCounted. A refusal is recorded
// in this node only, so the other hypotheses can still give a life.
Node hypothesisNode(Hypothesis h, const MaterialParameters& m) {
  const LifeEstimate e = estimateLife(h, rainflowTables.amplitudeCounts, levelGrid, m, evaluatedSeconds());
  Node n = Node::object();
  n.add("hypothesis", Node::text(kHypothesisKeys[static_cast<std::size_t>(h) - 1]));
  n.add("name", Node::text(hypothesisName(h)));
  if (!e.possible()) {
    n.add("error", Node::text(kLifeRefusals[static_cast<std::size_t>(e.refusal)]));
    return n;
  }
  n.add("cycles", Node::integer(static_cast<int64_t>(e.cycles)));
  n.add("cycles_above_limit", Node::integer(static_cast<int64_t>(e.cyclesAbove)));
  n.add("woehler_exponent", Node::number(e.woehlerExponent));
  n.add("damage", Node::number(e.damage));
  n.add("unlimited", Node::boolean(e.unlimited));
  // An unlimited life has no number of seconds, so the key gets an empty node and "unlimited"
  // carries the answer.
  n.add("life", e.unlimited ? Node() : Node::number(e.lifeSeconds));
  return n;
}

// Unlike rainflowNode it does not stop at a refused grid: the grid and the material are still
// listed, and estimateLife decides for each hypothesis whether a life can be given.
Node fatigueNode(int ch, int32_t from, int32_t to) {
  Node n = channelNode(ch);
  addBlock(n, from, to);
  if (int64_t{to} - from < 25) return errorNode(std::move(n), "the block holds fewer than 26 samples");
  ensureCounted(ch, from, to);
  addGrid(n, ch);
  const MaterialParameters m = materialParametersOf(task.channelTable[ch]);
  Node& material = n.add("material", Node::object());
  material.add("fatigue_limit", Node::number(m.fatigueLimit));
  material.add("cycles_to_fatigue_limit", Node::number(m.cyclesToFatigueLimit));
  material.add("woehler_exponent", Node::number(m.woehlerExponent));
  material.add("corten_dolan_constant", Node::number(m.cortenDolanConstant));
  n.add("duration", Node::number(evaluatedSeconds()));
  Node& hypotheses = n.add("hypotheses", Node::array());
  // Starts at 1 because the hypotheses are numbered 1..4, matching the h - 1 lookup in
  // hypothesisNode.
  for (int h = 1; h <= 4; ++h) hypotheses.push(hypothesisNode(static_cast<Hypothesis>(h), m));
  return n;
}

}  // namespace

std::string_view analysisName(Analysis a) { return kAnalysisNames[static_cast<std::size_t>(a)]; }

std::optional<Analysis> analysisNamed(std::string_view name) {
  for (std::size_t i = 0; i < kAnalysisNames.size(); ++i)
    if (kAnalysisNames[i] == name) return static_cast<Analysis>(i);
  return std::nullopt;
}

void applyOverrides(const Overrides& o) {
  // Raised even when no override is set, because this call also marks a newly read task. Without
  // it, the same channel and block of the next task would be answered from the previous task's
  // count.
  ++gGeneration;
  if (o.segmentLengthChoice) spectrumSettings.segmentLengthChoice = *o.segmentLengthChoice;
  if (o.segmentStep) spectrumSettings.segmentStep = *o.segmentStep;
  if (o.averaged) spectrumSettings.averaged = *o.averaged;
  if (o.window) task.spectrumWindow = *o.window;
  if (o.histogramBars) histogramSettings.histBarCount = *o.histogramBars;
  if (o.stationarityDivisions) task.stationarityDivisions = *o.stationarityDivisions;
  // The grid and the ignored range are kept per channel, so one value from the command line goes
  // into the record of every A/D channel; the records start at 1.
  for (int ch = 1; ch <= task.adChannelCount; ++ch) {
    ChannelRecord& r = task.channelTable[ch];
    if (o.gridLevels) r.rainflowLevelCount = *o.gridLevels;
    if (o.gridLow) r.rainflowLowLevel = *o.gridLow;
    if (o.gridHigh) r.rainflowHighLevel = *o.gridHigh;
    if (o.ignoredRange) r.ignoredRange = *o.ignoredRange;
  }
}

// Writes a given block into the task itself, where it stays for later calls, and takes the limits
// back from there. With an empty record, to is at most -1 while from is at least 0, so the result
// is false.
bool channelBlock(int ch, std::optional<std::pair<int32_t, int32_t>> block, int32_t& from, int32_t& to) {
  if (block) {
    task.blockStart = block->first;
    task.blockEnd = block->second;
  }
  // As the screens take it: the task's block put into the record, then cut to the samples.
  selectViewChannel(ch);
  clampBlock(ch);
  from = std::max(task.blockStart, int32_t{0});
  to = std::min(task.blockEnd, task.viewSampleCount - 1);
  return to >= from;
}

Node analyseChannel(Analysis a, int ch, int32_t from, int32_t to) {
  switch (a) {
    case Analysis::spectrum: return spectrumNode(ch, from, to);
    case Analysis::statistics: return statisticsNode(ch, from, to);
    case Analysis::stationarity: return stationarityNode(ch, from, to);
    case Analysis::histogram: return histogramNode(ch, from, to);
    case Analysis::rainflow: return rainflowNode(ch, from, to);
    case Analysis::fatigue: return fatigueNode(ch, from, to);
  }
  // Reached only by a value outside the enumeration.
  return Node();
}

}  // namespace merak::cli
