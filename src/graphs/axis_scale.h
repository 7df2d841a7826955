// World values to pixels of the current viewport on linear or logarithmic axes, rounded grid
// steps, and the grid, ticks and labels drawn from them.
#pragma once

#include <cstdint>
#include <string>

namespace merak {

struct AxisScale {
  bool logX = false;
  bool logY = false;
  double xMin = 0;  // world x at pixel column 0
  double yMax = 0;  // world y at pixel row 0
  double xMax = 0;
  double yMin = 0;
  double scaleX = 1;  // pixels per unit of x (of ln x when logX)
  double scaleY = 1;
};

struct AxisGrid {
  double xStep = 0;  // a factor on a logarithmic axis
  double yStep = 0;
  int16_t xCount = 0;  // number of grid values minus one
  int16_t yCount = 0;
  double gridX1 = 0, gridY1 = 0;
  double gridX2 = 0, gridY2 = 0;
  double yLabelX = 0;  // world x of the y labels
  double xLabelY = 0;  // world y of the x labels
};

extern AxisScale axisScale;
extern AxisGrid axisGrid;

// Label switches: GraphFont labels when non-zero (else the library's text output), and the
// number form 0..3 of formatAxisValue.
extern int16_t graphLabelFontOn;
extern int16_t numberFormatMode;

// Both records and switches to their initial state.
void initAxisScale();

double safeLn(double x);
void setScale(double xMin, double yMin, double xMax, double yMax, int width, int height, bool logX,
              bool logY);
int xToPixel(double x);
int yToPixel(double y);
double pixelToX(int p);
double pixelToY(int p);
void niceStep(double lo, double hi, int& count, double& first, double& step);
void setGrid(double xStep, double yStep, int xCount, int yCount, double gridX1, double gridY1,
             double gridX2, double gridY2, double yLabelX, double xLabelY);

void drawXGrid(double first, bool ticksOnly);
void drawYGrid(double first, bool ticksOnly);
void drawXLabels(double first, int width, int decimals);
void drawYLabels(double first, int width, int decimals);
std::string formatAxisValue(double value, double ref, int width, int decimals);

}  // namespace merak
