/*
 * Maps world coordinates to viewport pixels and back, and draws grid lines, ticks and labels at
 * round values. setScale fills the shared axisScale that the four conversions read, and setGrid
 * fills axisGrid with steps, counts and the area the grid covers. The drawing functions combine
 * both records, so setScale and setGrid have to come first, with niceStep supplying a linear axis
 * with its step and first value. Lines and labels walk the same values through forGridValues,
 * which keeps each label on its line.
 */
#include "graphs/axis_scale.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "graphs/graph_text.h"
#include "platform/graphics/graphics.h"
#include "text/number_text.h"

namespace merak {

AxisScale axisScale;
AxisGrid axisGrid;
int16_t graphLabelFontOn = 0;
int16_t numberFormatMode = 1;

void initAxisScale() {
  axisScale = AxisScale{};
  axisGrid = AxisGrid{};
  graphLabelFontOn = 0;
  numberFormatMode = 1;
}

namespace {

constexpr double kPixelLimit = 32760;

// Converting a double outside the int range is undefined, so large values stop at the limit first.
// NaN fails every comparison here and ends at -32760.
int clampPixel(double d) {
  if (d >= -kPixelLimit && d <= kPixelLimit) return static_cast<int>(std::nearbyint(d));
  return d >= 0 ? 32760 : -32760;
}

// Pixels per unit; a zero span (also of the logarithms, when both ends are not positive) gives 1.
double scaleFor(int pixels, double lo, double hi, bool log) {
  if (hi - lo == 0) return 1;
  double span = log ? safeLn(hi) - safeLn(lo) : hi - lo;
  if (span == 0 || !std::isfinite(span)) return 1;
  return pixels / span;
}

int roundedCount(double v) {
  // An infinite or undefined span has no grid values to count.
  if (!std::isfinite(v) || v < 0) return 0;
  // The ceiling is the largest int16_t, the type in which AxisGrid keeps its counts.
  return v > 32767 ? 32767 : static_cast<int>(std::nearbyint(v));
}

// The grid values from `first` that lie in [a, b], widened by a ten-thousandth of the span on a
// linear axis so that rounding noise does not drop the outer lines.
template <typename Visit>
void forGridValues(double first, int count, double step, bool log, double a, double b, Visit visit) {
  double tol = std::fabs(b - a) * 0.0001;
  double lo = std::fmin(a, b), hi = std::fmax(a, b);
  if (!log) {
    lo -= tol;
    hi += tol;
  }
  double v = first;
  for (int i = 0; i < count + 1; ++i) {  // count + 1 values, none when count < 0
    // The first value may lie before the range and the last ones beyond it, so callers can pass a
    // start half a step early or a spare count without drawing outside.
    if (lo <= v && v <= hi) visit(v);
    v = log ? v * step : v + step;
  }
}

void drawLabel(int x, int y, const std::string& text) {
  if (graphLabelFontOn != 0)
    drawGraphText(x, y, text);
  else
    plat::outTextXY(x, y, text);
}

}  // namespace

double safeLn(double x) { return x > 0 ? std::log(x) : std::log(1e-16); }

// Pixel rows grow downwards: with height 400 and y from 0 to 10, scaleY is 40, so yMax falls on
// row 0, y = 7.5 on row 100 and yMin on row 400.
void setScale(double xMin, double yMin, double xMax, double yMax, int width, int height, bool logX,
              bool logY) {
  axisScale.logX = logX;
  axisScale.logY = logY;
  axisScale.xMin = xMin;
  axisScale.yMin = yMin;
  axisScale.xMax = xMax;
  axisScale.yMax = yMax;
  axisScale.scaleX = scaleFor(width, xMin, xMax, logX);
  axisScale.scaleY = scaleFor(height, yMin, yMax, logY);
}

int xToPixel(double x) {
  const AxisScale& s = axisScale;
  if (s.logX) {
    // A value with no logarithm is put far below any usual axis start instead of failing.
    if (x <= 0) x = 1e-30;
    return clampPixel((safeLn(x) - safeLn(s.xMin)) * s.scaleX);
  }
  return clampPixel((x - s.xMin) * s.scaleX);
}

int yToPixel(double y) {
  const AxisScale& s = axisScale;
  if (s.logY) {
    if (y <= 0) y = 1e-30;
    return clampPixel((safeLn(s.yMax) - safeLn(y)) * s.scaleY);
  }
  return clampPixel((s.yMax - y) * s.scaleY);
}

// Inverse of xToPixel apart from rounding and clamping; it accepts pixels outside the plot, which
// places labels beside it.
double pixelToX(int p) {
  double t = p / axisScale.scaleX;
  return axisScale.logX ? std::exp(t + safeLn(axisScale.xMin)) : t + axisScale.xMin;
}

double pixelToY(int p) {
  double t = p / axisScale.scaleY;
  return axisScale.logY ? std::exp(safeLn(axisScale.yMax) - t) : axisScale.yMax - t;
}

void niceStep(double lo, double hi, int& count, double& first, double& step) {
  if (count <= 0) count = 2;
  if (hi < lo) std::swap(lo, hi);
  if (lo == hi) hi = lo + 1;
  double raw = (hi - lo) / count;
  int e = decimalExponent(raw);
  double mantissa = raw / std::pow(10.0, e);
  double m = std::isfinite(mantissa) ? std::nearbyint(mantissa) : 10;
  if (m < 1) m = 1;
  // Mantissas from 6 to 9 go up to 10, leaving steps of 1, 2, 3, 4, 5 or 10 times a power of ten.
  if (m > 5) m = 10;
  // Through its decimal text, so that the step is exactly the decimal value.
  step = std::strtod((std::to_string(static_cast<int>(m)) + "E" + std::to_string(e)).c_str(), nullptr);
  first = std::trunc(lo / step) * step;
  if (first < lo) first += step;
  count = roundedCount((hi - lo) / step);
}

void setGrid(double xStep, double yStep, int xCount, int yCount, double gridX1, double gridY1,
             double gridX2, double gridY2, double yLabelX, double xLabelY) {
  axisGrid.xStep = xStep;
  axisGrid.yStep = yStep;
  axisGrid.xCount = static_cast<int16_t>(xCount);
  axisGrid.yCount = static_cast<int16_t>(yCount);
  axisGrid.gridX1 = gridX1;
  axisGrid.gridY1 = gridY1;
  axisGrid.gridX2 = gridX2;
  axisGrid.gridY2 = gridY2;
  axisGrid.yLabelX = yLabelX;
  axisGrid.xLabelY = xLabelY;
}

// Full lines use the line style the caller has set, while ticks switch to a solid line and leave
// it set.
void drawXGrid(double first, bool ticksOnly) {
  const AxisGrid& g = axisGrid;
  if (ticksOnly) plat::setLineStyle(plat::solidLn, 0, plat::normWidth);
  int bottom = yToPixel(g.gridY1), top = yToPixel(g.gridY2);
  forGridValues(first, g.xCount, g.xStep, axisScale.logX, g.gridX1, g.gridX2, [&](double v) {
    int px = xToPixel(v);
    if (ticksOnly) {
      plat::line(px, bottom, px, bottom - 3);
      plat::line(px, top + 3, px, top);
    } else {
      plat::line(px, bottom, px, top);
    }
  });
}

void drawYGrid(double first, bool ticksOnly) {
  const AxisGrid& g = axisGrid;
  if (ticksOnly) plat::setLineStyle(plat::solidLn, 0, plat::normWidth);
  int left = xToPixel(g.gridX1), right = xToPixel(g.gridX2);
  forGridValues(first, g.yCount, g.yStep, axisScale.logY, g.gridY1, g.gridY2, [&](double v) {
    int py = yToPixel(v);
    if (ticksOnly) {
      plat::line(left, py, left + 3, py);
      plat::line(right - 3, py, right, py);
    } else {
      plat::line(left, py, right, py);
    }
  });
}

void drawXLabels(double first, int width, int decimals) {
  const AxisGrid& g = axisGrid;
  bool log = axisScale.logX;
  int y = yToPixel(g.xLabelY);
  forGridValues(first, g.xCount, g.xStep, log, g.gridX1, g.gridX2, [&](double v) {
    drawLabel(xToPixel(v), y, formatAxisValue(v, log ? v : g.xStep, width, decimals));
  });
}

void drawYLabels(double first, int width, int decimals) {
  const AxisGrid& g = axisGrid;
  bool log = axisScale.logY;
  int x = xToPixel(g.yLabelX);
  forGridValues(first, g.yCount, g.yStep, log, g.gridY1, g.gridY2, [&](double v) {
    drawLabel(x, yToPixel(v), formatAxisValue(v, log ? v : g.yStep, width, decimals));
  });
}

std::string formatAxisValue(double value, double ref, int width, int decimals) {
  if (numberFormatMode < 2) value = roundToDigits(value, width - 3);
  // Repeated addition of the step can leave something like 1e-17 where zero is meant. With a step
  // of 0.2, values below 0.002 in size print as 0; logarithmic axes pass the value itself as ref,
  // so theirs are kept.
  if (std::fabs(ref) * 0.01 > std::fabs(value)) value = 0;
  switch (numberFormatMode) {
    case 0: return numTextPadded(value, width);
    case 2: return fixedText(value, width, decimals);
    case 3: return fixedTextTrimmed(value, width, decimals);
    default: return numText(value, width);
  }
}

}  // namespace merak
