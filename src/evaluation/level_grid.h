// The level grid of the load-cycle evaluation: L equal level steps from gridLow to gridHigh,
// on which rainflow cycles are classified by mean level and amplitude class.
#pragma once

#include <cstdint>

namespace merak {

inline constexpr int16_t kAutomaticGridLevels = 128;
inline constexpr int16_t kMaxGridLevels = 128;

struct LevelGrid {
  int16_t gridLevels = 0;      // L
  int16_t gridHalfLevels = 0;  // L div 2, the highest amplitude class
  double gridLow = 0.0;        // physical value of level 0
  double gridHigh = 0.0;       // physical value of level L

  // A grid with no width (or no levels) cannot classify anything; counting refuses it.
  bool usable() const;
  double levelWidth() const;  // w = (gridHigh - gridLow) / L
  double levelValueOf(int i) const;
  int levelIndexOf(double v) const;
  double amplitudeValueOf(int j) const;
  int amplitudeClassOf(double a) const;
};

// The grid of the last counting run.
extern LevelGrid levelGrid;
void resetLevelGrid();

// Limits v to lo..hi, then rounds to the nearest integer (ties to even). Limiting first keeps
// huge or infinite values out of the integer conversion; NaN gives lo. Inline: the counting
// loops call it per cycle and per turning point.
inline int clampRound(double v, int lo, int hi) {
  if (!(v >= lo)) return lo;
  if (v > hi) return hi;
  // Adding and taking away 2^52 rounds to an integer in the current (nearest, ties to even) mode.
  constexpr double kShift = 4503599627370496.0;
  double r = v >= 0 ? (v + kShift) - kShift : -((-v + kShift) - kShift);
  return static_cast<int>(r);
}

// The automatic level width: s grown by tenths until one significant digit holds it, then
// rounded to that digit (0.94 -> 2, 0.078125 -> 0.08). 0 for 0.
double levelStep(double s);

// Automatic grid over the physical range lo..hi (either order): 128 steps of levelStep(span/128)
// starting at a multiple of the step at or below the lower end. A zero span gives a grid without
// width, which counting refuses; callers widen a constant record by a converter level first.
LevelGrid automaticLevelGrid(double lo, double hi);

// User grid of `levels` steps (limited to 10..128; fewer than 10 means automatic and is the
// caller's business) between two limits, put in ascending order.
LevelGrid userLevelGrid(double low, double high, int levels);

// The global forms over `levelGrid`, as the screens and protocols call them.
inline double levelValueOf(int i) { return levelGrid.levelValueOf(i); }
inline int levelIndexOf(double v) { return levelGrid.levelIndexOf(v); }
inline double amplitudeValueOf(int j) { return levelGrid.amplitudeValueOf(j); }
inline int amplitudeClassOf(double a) { return levelGrid.amplitudeClassOf(a); }

}  // namespace merak
