// Histogram of the physical values of a block: n + 1 equal classes centred on the interval ends
// and n - 1 steps between, binomial smoothing, and the texts the histogram screen, its cursor and
// its listings show.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "task/analysis_settings.h"

namespace merak {

class LevelToPhysicalTable;

struct HistogramInterval {
  double from = 0.0, to = 0.0;
};

// Automatic interval from the block's smallest and largest physical value (either order): 10 %
// of the span added on each side. Ends that still coincide are moved apart by 1.
HistogramInterval automaticHistogramInterval(double lo, double hi);
// User interval; limits entered the wrong way round are swapped, equal ones moved apart by 1.
HistogramInterval userHistogramInterval(double lower, double upper);

// The counters of one run.
struct Histogram {
  int n = 0;  // class widths; classes 0..n
  double histFrom = 0.0, histTo = 0.0;
  std::vector<uint32_t> histCounts;
  uint32_t histMaxCount = 0;
  int16_t histPasses = 0;

  int histClassOf(double v) const;  // nearest class, limited to 0..n
  double histClassCentre(int i) const;
  double histClassLeftEdge(int i) const;
};

// The histogram of the current run, its screen works on it.
extern Histogram histogram;

Histogram computeHistogramValues(std::span<const double> values, HistogramInterval interval, int n);
Histogram computeHistogramLevels(std::span<const int16_t> levels, const LevelToPhysicalTable& toPhysical,
                                 HistogramInterval interval, int n);
// One binomial 1-2-1 pass over classes 1..n-1 (integer, truncating); the end classes stay.
void smoothHistogram(Histogram& h);

// The computation of the histogram screen for samples start..end of `channel` with the settings
// above: the block is cut to the channel's samples, the interval chosen, the samples counted and
// smoothed histSmoothing times. False (and `histogram` emptied) when the block has fewer than 3
// samples.
bool computeChannelHistogram(int channel, int32_t start, int32_t end);

// ---- Texts -------------------------------------------------------------------------------------

// "Histogram " n " car, oblast: vzorky  # " start " az " end ", vyhlazeno " passes "x".
std::string histogramDescription(const Histogram& h, int32_t start, int32_t end);
// The three lines of the cursor box: a space in front, 23 characters each.
std::vector<std::string> histogramCursorLines(const Histogram& h, int cls, const std::string& unit);
// The line the "T" key prints (the note follows it).
std::string histogramPrintLine(const Histogram& h, int cls, const std::string& unit);
// "Pevny format": the heading, an empty line, one line per class, an empty line.
std::vector<std::string> histogramFixedListing(const Histogram& h);
// "Vyber hodnot": the settings' selection is first brought into the interval.
void normaliseHistogramSelection(HistogramSettings& s, const Histogram& h);
std::vector<std::string> histogramSelectedListing(const Histogram& h, double from, double to, double countAbove);

}  // namespace merak
