/*
 * Turns physical values into level and amplitude classes on an evenly divided grid, and builds
 * such grids from a data range or from user limits. Both builders swap reversed limits, so the
 * width does not come out negative. A zero width is let through; the two class lookups then return
 * 0.
 */
#include "evaluation/level_grid.h"

#include <algorithm>
#include <cmath>

#include "text/number_text.h"

namespace merak {

LevelGrid levelGrid;

void resetLevelGrid() { levelGrid = LevelGrid{}; }

bool LevelGrid::usable() const {
  double span = gridHigh - gridLow;
  return gridLevels > 0 && std::isfinite(span) && span > 0.0;
}

double LevelGrid::levelWidth() const { return (gridHigh - gridLow) / gridLevels; }

double LevelGrid::levelValueOf(int i) const { return gridLow + i * levelWidth(); }

int LevelGrid::levelIndexOf(double v) const {
  if (!usable()) return 0;
  return clampRound((v - gridLow) / (gridHigh - gridLow) * gridLevels, 0, gridLevels);
}

double LevelGrid::amplitudeValueOf(int j) const { return j * levelWidth(); }

int LevelGrid::amplitudeClassOf(double a) const {
  if (!usable()) return 0;
  // An amplitude is half a range, so one of half the grid span reaches class L/2, the upper limit
  // here.
  return clampRound(a * gridLevels / (gridHigh - gridLow), 0, gridHalfLevels);
}

double levelStep(double s) {
  if (s == 0.0) return 0.0;
  // A NaN or infinite step ends the loop at once (the comparison is false).
  while (s > roundToDigits(s, 1)) s += s / 10;
  return roundToDigits(s, 1);
}

LevelGrid automaticLevelGrid(double lo, double hi) {
  if (lo > hi) std::swap(lo, hi);
  LevelGrid g;
  g.gridLevels = kAutomaticGridLevels;
  g.gridHalfLevels = kAutomaticGridLevels / 2;
  double s = levelStep((hi - lo) / kAutomaticGridLevels);
  if (!(s > 0.0) || !std::isfinite(s)) {
    g.gridLow = g.gridHigh = lo;  // no width: not usable
    return g;
  }
  // trunc rounds towards zero, which for a negative lower end can land above it; the next line
  // then goes one step down. For -5 to 5 the step is 0.08, -62 steps give -4.96, and the grid runs
  // from -5.04 to 5.2.
  double base = std::trunc(lo / s) * s;
  if (base > lo) base -= s;
  g.gridLow = base;
  g.gridHigh = kAutomaticGridLevels * s + base;
  return g;
}

LevelGrid userLevelGrid(double low, double high, int levels) {
  if (low > high) std::swap(low, high);
  LevelGrid g;
  g.gridLevels = static_cast<int16_t>(std::clamp(levels, 10, static_cast<int>(kMaxGridLevels)));
  g.gridHalfLevels = static_cast<int16_t>(g.gridLevels / 2);
  g.gridLow = low;
  g.gridHigh = high;
  return g;
}

}  // namespace merak
