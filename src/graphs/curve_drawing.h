// Curves of many samples drawn a pixel column at a time. The samples under one column become a
// vertical stroke from their lowest to their highest row, joined by a line to the last point of
// the previous column: exactly the pixels of the polyline through every sample, at a cost of
// one stroke per column, so a million samples redraw while the user keeps moving.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

#include "platform/graphics/graphics.h"

namespace merak {

// The current point of a curve being drawn; a curve that is continued later keeps it, so the
// continuation joins where the drawing stopped.
struct CurvePen {
  bool placed = false;
  int x = 0;
  int y = 0;
};

// Draws the samples from..to of `samples` (indices into it) as the polyline through
// (xOf(i), rowOf(samples[i])), continuing from the pen when it is placed. xOf must not decrease
// with i and rowOf must be monotone in the level (either direction). After each column
// stop() is asked; when it says yes the drawing ends there. Returns the index of the first
// sample not drawn (to + 1 when the curve is complete).
template <typename XOf, typename RowOf, typename Stop>
int32_t drawCurveColumns(std::span<const int16_t> samples, int32_t from, int32_t to, XOf xOf,
                         RowOf rowOf, CurvePen& pen, Stop stop) {
  if (from < 0) from = 0;
  if (to >= static_cast<int32_t>(samples.size())) to = static_cast<int32_t>(samples.size()) - 1;
  int32_t i = from;
  while (i <= to) {
    const int x = xOf(i);
    // The column's last sample: the largest index with the same x.
    int32_t lo = i, hi = to;
    while (lo < hi) {
      int32_t mid = lo + (hi - lo + 1) / 2;
      if (xOf(mid) == x)
        lo = mid;
      else
        hi = mid - 1;
    }
    const int32_t last = lo;
    const int16_t* p = samples.data() + i;
    const int16_t* e = samples.data() + last + 1;
    auto [mn, mx] = std::minmax_element(p, e);
    int yFirst = rowOf(*p), yLast = rowOf(e[-1]);
    int yA = rowOf(*mn), yB = rowOf(*mx);
    if (yA > yB) std::swap(yA, yB);
    if (pen.placed && (pen.x != x || pen.y != yFirst)) plat::line(pen.x, pen.y, x, yFirst);
    if (last > i) plat::line(x, yA, x, yB);
    pen = {true, x, yLast};
    i = last + 1;
    if (i <= to && stop()) break;
  }
  return i;
}

}  // namespace merak
