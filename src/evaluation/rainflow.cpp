/*
 * Counts the closed load cycles of a row of samples. Samples are converted to physical values,
 * selectNext filters them into turning points, and countWith pairs those on a stack and hands
 * closed pairs to CycleCounter, which fills the tables. The channel entry points share the global
 * levelGrid, rainflowTables, extremeSelector and selectedChannel, so they must not run at the same
 * time. startExtremeSelection has to come before nextExtreme, and evaluatedSeconds uses the block
 * bounds that the last startExtremeSelection or countRainflow left.
 */
#include "evaluation/rainflow.h"

#include <algorithm>
#include <cmath>

#include "task/task.h"

namespace merak {

RainflowTables rainflowTables;
RainflowThreads rainflowThreads;
ExtremeSelector extremeSelector;

RainflowParameters rainflowParametersOf(const ChannelRecord& rec) {
  return {rec.ignoredRange, rec.rainflowLevelCount, rec.rainflowLowLevel, rec.rainflowHighLevel};
}

void MeanAmplitudeTable::reset(int levels, int halfLevels) {
  levels_ = std::max(levels, 0);
  halfLevels_ = std::max(halfLevels, 0);
  // Both ends of each axis are classes of their own, hence the + 1: 128 levels and 64 half levels
  // give 129 * 65 = 8385 cells.
  cells_.assign(static_cast<std::size_t>(levels_ + 1) * static_cast<std::size_t>(halfLevels_ + 1), 0);
}

void RainflowTables::clear(const LevelGrid& grid) {
  int levels = std::max<int>(grid.gridLevels, 0);
  int half = std::max<int>(grid.gridHalfLevels, 0);
  meanAmplitudeCounts.reset(levels, half);
  amplitudeCounts.assign(static_cast<std::size_t>(half + 1), 0);
  maximaCounts.assign(static_cast<std::size_t>(levels + 1), 0);
  minimaCounts.assign(static_cast<std::size_t>(levels + 1), 0);
  countsValid = false;
  status = RainflowStatus::counted;
  cyclesCounted = 0;
}

bool RainflowTables::start(const RainflowParameters& p, const LevelGrid& grid) {
  clear(grid);
  // Set before the checks, so a refused grid still leaves valid, empty tables; status tells why
  // nothing was counted.
  countsValid = true;
  if (!grid.usable()) {
    status = RainflowStatus::gridWithoutWidth;
    return false;
  }
  if (grid.gridHigh - grid.gridLow < p.ignoredRange) {
    status = RainflowStatus::gridNarrowerThanIgnoredRange;
    return false;
  }
  return true;
}

LevelToPhysicalTable::LevelToPhysicalTable(const ChannelRecord& rec) : values_(65536) {
  if (rec.decibels == 0) {
    // levelToPhysical's own expression for a linear scale, many levels at a time
    const double zero = rec.zeroLevel, sensitivity = rec.sensitivity;
    for (int level = -32768; level <= 32767; ++level)
      values_[static_cast<std::size_t>(level + 32768)] = (static_cast<double>(level) - zero) * sensitivity;
  } else {
    for (int level = -32768; level <= 32767; ++level)
      values_[static_cast<std::size_t>(level + 32768)] = levelToPhysical(rec, level);
  }
  bool rising = true, falling = true, strictlyRising = true, strictlyFalling = true;
  for (std::size_t i = 1; i < values_.size(); ++i) {
    double a = values_[i - 1], b = values_[i];
    if (std::isnan(a) || std::isnan(b)) return;  // NaN compares with nothing: Order::none
    rising = rising && a <= b;
    falling = falling && a >= b;
    strictlyRising = strictlyRising && a < b;
    strictlyFalling = strictlyFalling && a > b;
  }
  if (strictlyRising || strictlyFalling) {
    // Each value is (level - zero) * sensitivity rounded once, and a range one more rounding:
    // the error of a range is below (|a - zero| + |b - zero| + d + 1) * |sensitivity| * 2^-53.
    // The slack is 2^13 times that bound for the largest levels.
    double s = rec.sensitivity, z = rec.zeroLevel;
    double farthest = 32768.0 + std::fabs(z);
    // The limits keep the products clear of underflow and overflow, where the rounding bound above
    // would not hold.
    bool linear = rec.decibels == 0 && std::isfinite(s) && std::fabs(s) >= 1e-280 &&
                  (farthest + 65536.0) * std::fabs(s) <= 1e280;
    // Each entry has to equal the formula exactly; one mismatch ends the loop and the table is not
    // marked linear.
    for (int level = -32768; linear && level <= 32767; ++level)
      linear = values_[static_cast<std::size_t>(level + 32768)] == (level - z) * s;
    if (linear) {
      linear_ = true;
      levelStep_ = std::fabs(s);
      rangeSlack_ = (2.0 * farthest + 65536.0) * levelStep_ * 0x1p-40;
    }
  }
  if (strictlyRising) {
    order_ = Order::increasing;
  } else if (strictlyFalling) {
    order_ = Order::decreasing;
  } else if (rising || falling) {
    // A clipped decibel scale, a zero sensitivity: runs of equal values share one rank.
    order_ = Order::ranked;
    // Equal neighbours keep the rank, a rise adds one and a fall takes one away: values 2, 2, 5
    // get ranks 0, 0, 1, and 5, 2, 2 get 0, -1, -1.
    ranks_.assign(values_.size(), 0);
    for (std::size_t i = 1; i < values_.size(); ++i)
      ranks_[i] = ranks_[i - 1] + (values_[i] > values_[i - 1]) - (values_[i] < values_[i - 1]);
  }
}

LevelGrid rainflowGridFor(const RainflowParameters& p, double lo, double hi) {
  if (p.rainflowLevelCount < 10) return automaticLevelGrid(lo, hi);
  return userLevelGrid(p.rainflowLowLevel, p.rainflowHighLevel, p.rainflowLevelCount);
}

namespace {

// Assumes a rise and looks for a maximum first. All four values start at the first sample, so
// reading that sample again in the first step shows no change.
void startSelector(ExtremeSelector& s, int32_t first, int32_t last, double firstValue) {
  s.nextIndex = s.firstIndex = first;
  s.lastIndex = last;
  s.current = s.previous = s.candidate = s.lastExtreme = firstValue;
  s.slopeDirection = 1;
  s.candidateKind = 1;
}

// One step of the selector: scans on from nextIndex until a turning point is accepted.
// `valueAt` gives the physical value of a sample index. Maxima and minima are counted in
// `tables` (levels of `grid`) when it is given.
template <class ValueAt>
bool selectNext(ExtremeSelector& s, const ValueAt& valueAt, double ignoredRange, const LevelGrid& grid,
                RainflowTables* tables, double& value) {
  bool found = false;
  // The state is worked on in locals and written back at the end, so the next call resumes at the
  // sample after the last one read.
  double current = s.current, previous = s.previous, candidate = s.candidate;
  double dir = s.slopeDirection, kind = s.candidateKind;
  // levelIndexOf of the grid, with its division kept as written.
  const double low = grid.gridLow, span = grid.gridHigh - grid.gridLow;
  const int levels = grid.gridLevels;
  const bool gridUsable = grid.usable();
  auto levelOf = [&](double v) { return gridUsable ? clampRound((v - low) / span * levels, 0, levels) : 0; };
  int32_t i = s.nextIndex;
  const int32_t last = s.lastIndex;
  while (!found && i <= last) {
    current = valueAt(i);
    ++i;
    // Multiplying by dir mirrors a falling slope, so one test finds both peaks and valleys; equal
    // samples are no turn.
    if (dir * previous > dir * current) {
      // A turn of the kind being sought can only push the candidate further out. A turn of the
      // other kind delivers the candidate if it lies more than ignoredRange away. With an ignored
      // range of 2 and the values 0, 5, 4, 6, 1, 3, the dip to 4 is too small (5 - 4 = 1), so 6
      // replaces 5 and is delivered when 3 is read.
      if (dir == kind) {
        if (dir * previous > dir * candidate) candidate = previous;
      } else if (std::fabs(candidate - previous) > ignoredRange) {
        value = candidate;
        found = true;
        if (tables) {
          // Judged against the last delivered point, not by candidateKind; a candidate equal to
          // that point enters neither table.
          if (candidate > s.lastExtreme)
            ++tables->maximaCounts[static_cast<std::size_t>(levelOf(candidate))];
          else if (candidate < s.lastExtreme)
            ++tables->minimaCounts[static_cast<std::size_t>(levelOf(candidate))];
        }
        s.lastExtreme = candidate;
        // The opposite turn that confirmed the delivery becomes the new candidate.
        candidate = previous;
        kind = -kind;
      }
      dir = -dir;
    }
    previous = current;
  }
  s.current = current;
  s.previous = previous;
  s.candidate = candidate;
  s.slopeDirection = static_cast<int>(dir);
  s.candidateKind = static_cast<int>(kind);
  s.nextIndex = i;
  return found;
}

template <class ValueAt>
RainflowTables countWith(const ValueAt& valueAt, int32_t count, const RainflowParameters& p,
                         const LevelGrid& grid, ExtremeSelector& selector) {
  RainflowTables t;
  // Runs before the grid check, so the caller's selector holds the block bounds even when the grid
  // is refused.
  startSelector(selector, 0, count - 1, count > 0 ? valueAt(0) : 0.0);
  if (!t.start(p, grid)) return t;
  CycleCounter cycles(t, p, grid);

  // The pending turning points; it grows as far as the ranges keep shrinking.
  std::vector<double> stack;
  stack.reserve(256);
  stack.push_back(grid.gridHigh);
  for (;;) {
    double v = 0.0;
    bool more = selectNext(selector, valueAt, p.ignoredRange, grid, &t, v);
    // The closing grid top is pushed like a turning point, and the inner loop then empties the
    // stack down to two values.
    if (!more) v = grid.gridHigh;
    stack.push_back(v);
    while (stack.size() >= 3) {
      std::size_t k = stack.size() - 1;
      double x = std::fabs(stack[k] - stack[k - 1]);
      double y = std::fabs(stack[k - 1] - stack[k - 2]);
      // The older range stays pending while it is larger than the newest; an equal one closes.
      // With 10, 2, 6, 3 on the stack, the arrival of 8 gives x = 5 and y = 3, so 6 to 3 closes
      // and 10, 2, 8 remain. Once the turning points have run out, ranges close without this
      // comparison.
      if (y > x && more) break;
      cycles.close(stack[k - 2], stack[k - 1]);
      // The closed pair goes and the newest point moves down to its place, so the next round
      // measures it against an older point.
      stack[k - 2] = stack[k];
      stack.resize(k - 1);
    }
    if (!more) {
      // The last range of the residue, up to the grid top, is a cycle too.
      if (stack.size() == 2) cycles.close(stack[0], stack[1]);
      break;
    }
  }
  return t;
}

// The selector of startExtremeSelection / nextExtreme reads this channel's samples.
struct SelectedChannel {
  std::span<const int16_t> samples;
  LevelToPhysicalTable toPhysical;
  double ignoredRange = 0.0;
};
SelectedChannel selectedChannel;

// Samples start..end of the channel, cut to what it holds; empty when nothing is left.
std::span<const int16_t> blockSamples(int channel, int32_t& start, int32_t& end) {
  selectViewChannel(channel);
  std::span<const int16_t> all = channelSamples(channel);
  // Takes the smaller of the two counts, so the subspan stays inside the samples even where they
  // differ.
  int64_t held = std::min<int64_t>(task.viewSampleCount, static_cast<int64_t>(all.size()));
  int64_t from = std::max<int64_t>(start, 0);
  int64_t to = std::min<int64_t>(end, held - 1);
  if (to < from) {
    // The empty block is 0..-1: last - first + 1 is then 0, and a selector over it stops at once.
    start = 0;
    end = -1;
    return {};
  }
  start = static_cast<int32_t>(from);
  end = static_cast<int32_t>(to);
  return all.subspan(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from + 1));
}

}  // namespace

RainflowTables countRainflowValues(std::span<const double> values, const RainflowParameters& p,
                                   const LevelGrid& grid) {
  ExtremeSelector s;
  auto at = [values](int32_t i) { return values[static_cast<std::size_t>(i)]; };
  return countWith(at, static_cast<int32_t>(values.size()), p, grid, s);
}

std::vector<double> turningPointsOf(std::span<const double> values, double ignoredRange) {
  std::vector<double> points;
  if (values.empty()) return points;
  ExtremeSelector s;
  startSelector(s, 0, static_cast<int32_t>(values.size()) - 1, values[0]);
  auto at = [values](int32_t i) { return values[static_cast<std::size_t>(i)]; };
  // levelGrid only fills a parameter in the call below: without tables no level is looked up.
  double v = 0.0;
  while (selectNext(s, at, ignoredRange, levelGrid, nullptr, v)) points.push_back(v);
  return points;
}

void startExtremeSelection(int channel, int32_t start, int32_t end) {
  const ChannelRecord& rec = task.channelTable[channel];
  // Cuts start and end in place, so it has to come before startSelector, which stores them.
  selectedChannel.samples = blockSamples(channel, start, end);
  selectedChannel.toPhysical = LevelToPhysicalTable(rec);
  selectedChannel.ignoredRange = rec.ignoredRange;
  double first = selectedChannel.samples.empty() ? 0.0 : selectedChannel.toPhysical(selectedChannel.samples[0]);
  startSelector(extremeSelector, start, end, first);
  rainflowTables.clear(levelGrid);
}

void nextExtreme(double& value, bool& found) {
  const SelectedChannel& c = selectedChannel;
  const int32_t first = extremeSelector.firstIndex;
  // The selector runs on channel indices while samples begins at the block start, hence the
  // subtraction.
  auto at = [&c, first](int32_t i) { return c.toPhysical(c.samples[static_cast<std::size_t>(i - first)]); };
  // value is written only when a point is found; otherwise the caller's old value stays.
  found = !c.samples.empty() && selectNext(extremeSelector, at, c.ignoredRange, levelGrid, &rainflowTables, value);
}

void countRainflow(int channel, int32_t start, int32_t end) {
  // Has to run before dataMax and dataMin are read, as an automatic grid is built from them.
  scanChannelExtremes(channel);
  const ChannelRecord& rec = task.channelTable[channel];
  RainflowParameters p = rainflowParametersOf(rec);
  LevelToPhysicalTable toPhysical(rec);
  int32_t hiLevel = rec.dataMax, loLevel = rec.dataMin;
  // The limits of the 16-bit range still leave a width of one level: a record constant at 32767
  // becomes 32766..32767.
  if (hiLevel == loLevel) {
    // A constant record: one converter level either side, as the histogram does.
    hiLevel = std::min(hiLevel + 1, 32767);
    loLevel = std::max(loLevel - 1, -32768);
  }
  LevelGrid grid = rainflowGridFor(p, levelToPhysical(rec, loLevel), levelToPhysical(rec, hiLevel));
  std::span<const int16_t> samples = blockSamples(channel, start, end);
  levelGrid = grid;
  rainflowTables = countRainflowLevels(samples, toPhysical, p, grid);
  // Leave the selector where the counting left it, on the channel's own indices.
  selectedChannel.samples = samples;
  // The table is moved away here, so this has to follow the count that uses it.
  selectedChannel.toPhysical = std::move(toPhysical);
  selectedChannel.ignoredRange = p.ignoredRange;
  extremeSelector.firstIndex = start;
  extremeSelector.lastIndex = end;
  // One past the block: nextExtreme finds nothing more until startExtremeSelection is called
  // again.
  extremeSelector.nextIndex = end + 1;
}

double evaluatedSeconds() {
  // Both ends belong to the block: 0..999 at a rate of 500 is 1000 samples, or 2 seconds. In
  // double, the difference of the indices cannot overflow.
  const double samples = static_cast<double>(extremeSelector.lastIndex) - extremeSelector.firstIndex + 1;
  return task.viewRate > 0 ? samples / task.viewRate : 0.0;
}

}  // namespace merak
