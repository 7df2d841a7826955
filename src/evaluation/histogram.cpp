/*
 * Sorts values into classes, smooths the counters and turns the result into text for screen,
 * printer and listings. A channel run cuts the block to the samples held, picks an interval from
 * the user limits or from the block's extremes, counts through the converter-level table and then
 * applies the smoothing passes. The result lands in the global histogram, which is emptied first
 * so that a refused block leaves no old counts. Code that changes the counters must refresh
 * histMaxCount afterwards, because the screen takes its vertical scale from it.
 */
#include "evaluation/histogram.h"

#include <algorithm>
#include <cmath>

#include "evaluation/level_grid.h"
#include "evaluation/rainflow.h"
#include "platform/language.h"
#include "task/task.h"
#include "text/number_text.h"

namespace merak {

Histogram histogram;

namespace {

// The class formulas divide by to - from, so the two ends must differ: 5..5 becomes 4..6.
HistogramInterval separated(HistogramInterval r) {
  if (r.from == r.to) {
    r.from -= 1;
    r.to += 1;
  }
  return r;
}

// Expects an interval with different ends, as the two interval functions return it. The counters
// number n + 1 because a class is centred on each end; n is limited first, so h.n may differ from
// the argument.
Histogram emptyHistogram(HistogramInterval interval, int n) {
  Histogram h;
  h.n = std::clamp(n, kMinHistBars, kMaxHistBars);
  h.histFrom = interval.from;
  h.histTo = interval.to;
  h.histCounts.assign(static_cast<std::size_t>(h.n + 1), 0);
  return h;
}

// The class of one physical value, exactly as the counting defines it.
int classOfValue(const Histogram& h, double v) {
  // Values outside the interval are not dropped but counted in the end classes, so the counters
  // add up to the number of samples before smoothing. On 0..10 with n = 10, 2.6 goes to class 3
  // and -4 to class 0.
  if (v < h.histFrom) v = h.histFrom;
  if (v > h.histTo) v = h.histTo;
  return clampRound((v - h.histFrom) / (h.histTo - h.histFrom) * h.n, 0, h.n);
}

void updateMax(Histogram& h) {
  h.histMaxCount = h.histCounts.empty() ? 0 : *std::max_element(h.histCounts.begin(), h.histCounts.end());
}

}  // namespace

// Extremes 20 and 120 give 10..130. Equal extremes have no span to widen, so separated supplies
// the width.
HistogramInterval automaticHistogramInterval(double lo, double hi) {
  if (lo > hi) std::swap(lo, hi);
  double span = hi - lo;
  return separated({lo - 0.1 * span, hi + 0.1 * span});
}

HistogramInterval userHistogramInterval(double lower, double upper) {
  if (lower > upper) std::swap(lower, upper);
  return separated({lower, upper});
}

// An emptied histogram has n = 0 and no width; the guard answers class 0 before the division.
int Histogram::histClassOf(double v) const {
  if (n <= 0 || !(histTo != histFrom)) return 0;
  return clampRound((v - histFrom) * n / (histTo - histFrom), 0, n);
}

// Class 0 is centred on histFrom and class n on histTo, so n must not be 0 here.
double Histogram::histClassCentre(int i) const { return histFrom + i * (histTo - histFrom) / n; }

// Half a class below the centre, which puts the edge of class 0 below histFrom. Passing n + 1
// gives the right edge of the last class; the outline drawing relies on that.
double Histogram::histClassLeftEdge(int i) const { return histFrom + (i - 0.5) * (histTo - histFrom) / n; }

Histogram computeHistogramValues(std::span<const double> values, HistogramInterval interval, int n) {
  Histogram h = emptyHistogram(interval, n);
  for (double v : values) ++h.histCounts[static_cast<std::size_t>(classOfValue(h, v))];
  updateMax(h);
  return h;
}

Histogram computeHistogramLevels(std::span<const int16_t> levels, const LevelToPhysicalTable& toPhysical,
                                 HistogramInterval interval, int n) {
  Histogram h = emptyHistogram(interval, n);
  uint32_t* counts = h.histCounts.data();
  // Building the table costs 65536 conversions, so it pays only when the block has at least that
  // many samples. Both branches give the same counts.
  if (levels.size() < 65536) {
    for (int16_t x : levels) ++counts[classOfValue(h, toPhysical(x))];
  } else {
    // A long block: the class of every converter level once, then one look-up per sample.
    std::vector<uint16_t> classOf(65536);
    // The counter is an int because an int16_t could never pass 32767 to end the loop.
    for (int x = -32768; x <= 32767; ++x)
      classOf[static_cast<std::size_t>(x + 32768)] =
          static_cast<uint16_t>(classOfValue(h, toPhysical(static_cast<int16_t>(x))));
    // Points at level 0, so a signed sample indexes directly: table[-32768] is classOf[0].
    const uint16_t* table = classOf.data() + 32768;
    for (int16_t x : levels) ++counts[table[x]];
  }
  updateMax(h);
  return h;
}

void smoothHistogram(Histogram& h) {
  if (h.n >= 2) {
    // The pass works in place, so the left neighbour's value from before the pass must be kept.
    // Counts 0 8 0 4 become 0 4 3 4; with the overwritten neighbour class 2 would get 2 instead of
    // 3.
    uint32_t before = h.histCounts[0];  // old value of class i - 1
    for (int i = 1; i <= h.n - 1; ++i) {
      uint32_t old = h.histCounts[static_cast<std::size_t>(i)];
      // Summed in 64 bits, since four times a large 32-bit count would overflow; the quotient fits
      // 32 bits again.
      uint64_t sum = uint64_t{before} + 2 * uint64_t{old} + h.histCounts[static_cast<std::size_t>(i + 1)];
      h.histCounts[static_cast<std::size_t>(i)] = static_cast<uint32_t>(sum / 4);
      before = old;
    }
  }
  // Counted even when there are no inner classes to change, so the description shows the passes
  // requested.
  ++h.histPasses;
  updateMax(h);
}

bool computeChannelHistogram(int channel, int32_t start, int32_t end) {
  HistogramSettings& s = histogramSettings;
  // The limited count is written back, so the settings show the number really used.
  s.histBarCount = static_cast<int16_t>(std::clamp<int>(s.histBarCount, kMinHistBars, kMaxHistBars));
  histogram = Histogram{};
  selectViewChannel(channel);
  std::span<const int16_t> all = channelSamples(channel);
  int64_t held = std::min<int64_t>(task.viewSampleCount, static_cast<int64_t>(all.size()));
  int64_t from = std::max<int64_t>(start, 0);
  int64_t to = std::min<int64_t>(end, held - 1);
  if (to - from <= 1) return false;
  std::span<const int16_t> block =
      all.subspan(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from + 1));
  const ChannelRecord& rec = task.channelTable[channel];
  LevelToPhysicalTable toPhysical(rec);

  HistogramInterval interval;
  if (s.histAxesUser != 0) {
    interval = userHistogramInterval(s.histLowerLimit, s.histUpperLimit);
  } else {
    auto [minIt, maxIt] = std::minmax_element(block.begin(), block.end());
    double lo, hi;
    // For a constant block the level is shifted as a double, so it may step past the 16-bit range
    // at either end without wrapping.
    if (*minIt == *maxIt) {
      // A constant block: one converter level either side before the margins.
      lo = levelToPhysical(rec, *minIt - 1.0);
      hi = levelToPhysical(rec, *maxIt + 1.0);
    } else {
      // The extremes of the physical values: with a negative sensitivity or in dB they are not
      // the values of the extreme levels.
      lo = hi = toPhysical(block[0]);
      for (int16_t x : block) {
        double v = toPhysical(x);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
    }
    interval = automaticHistogramInterval(lo, hi);
  }
  histogram = computeHistogramLevels(block, toPhysical, interval, s.histBarCount);
  for (int pass = 0; pass < std::clamp<int>(s.histSmoothing, 0, 99); ++pass) smoothHistogram(histogram);
  return true;
}

// ---- Texts -------------------------------------------------------------------------------------

std::string histogramDescription(const Histogram& h, int32_t start, int32_t end) {
  return "Histogram " + std::to_string(h.n) + plat::tr(" car, oblast: vzorky  # ") + std::to_string(start) + plat::tr(" az ") +
         std::to_string(end) + plat::tr(", vyhlazeno ") + std::to_string(h.histPasses) + "x";
}

std::vector<std::string> histogramCursorLines(const Histogram& h, int cls, const std::string& unit) {
  cls = std::clamp(cls, 0, h.n);
  uint32_t count = h.histCounts.empty() ? 0 : h.histCounts[static_cast<std::size_t>(cls)];
  return {padRight(plat::tr(" Hist.cara ") + std::to_string(cls), 23),
          padRight(plat::tr(" Kurzor    ") + fixedText(roundToDigits(h.histClassCentre(cls), 4), 10, 3) + unit, 23),
          padRight(plat::tr(" Hodnota   ") + numText(roundToDigits(count, 4), 10), 23)};
}

std::string histogramPrintLine(const Histogram& h, int cls, const std::string& unit) {
  cls = std::clamp(cls, 0, h.n);
  uint32_t count = h.histCounts.empty() ? 0 : h.histCounts[static_cast<std::size_t>(cls)];
  return "Hist: " + numTextPadded(roundToDigits(h.histClassCentre(cls), 5), 10) + " " + padRight(unit, 10) + " " +
         numTextPadded(roundToDigits(count, 5), 10);
}

std::vector<std::string> histogramFixedListing(const Histogram& h) {
  std::vector<std::string> lines{"Cislo,Hodnota,Cetnost", ""};
  // The second bound matters for an emptied histogram, where n is 0 but there is no counter 0 to
  // read.
  for (int i = 0; i <= h.n && i < static_cast<int>(h.histCounts.size()); ++i)
    lines.push_back(std::to_string(i) + "," + autoTextTrimmed(roundToDigits(h.histClassCentre(i), 5), 10) + "," +
                    autoTextTrimmed(roundToDigits(h.histCounts[static_cast<std::size_t>(i)], 5), 11));
  lines.push_back("");
  return lines;
}

void normaliseHistogramSelection(HistogramSettings& s, const Histogram& h) {
  if (s.histListFrom < h.histFrom) s.histListFrom = h.histFrom;
  if (s.histListTo > h.histTo) s.histListTo = h.histTo;
  if (s.histListCountAbove < 0) s.histListCountAbove = 0;
}

std::vector<std::string> histogramSelectedListing(const Histogram& h, double from, double to, double countAbove) {
  std::vector<std::string> lines;
  for (int i = 0; i <= h.n && i < static_cast<int>(h.histCounts.size()); ++i) {
    double centre = h.histClassCentre(i);
    uint32_t count = h.histCounts[static_cast<std::size_t>(i)];
    // All three limits are inclusive: a class whose count equals countAbove is listed. Centres are
    // compared and printed unrounded, unlike in the fixed listing.
    if (centre >= from && centre <= to && count >= countAbove)
      lines.push_back(numTextPadded(centre, 10) + "," + numTextPadded(count, 10));
  }
  return lines;
}

}  // namespace merak
