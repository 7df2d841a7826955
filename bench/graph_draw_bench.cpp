// Drawing speed of graph screens: a curve of 1,000,000 samples over the 640 columns of a plot,
// either point by point (a plain polyline, the reference) or by the program's curve routine
// (drawCurveColumns, one stroke per column), and the whole screen with frame, grid and labels. Reference: staying interactive means well under a frame (40 ms) for
// the whole screen.
//
//   graph_draw_bench [--png-dir=DIR] [benchmark options]
// With --png-dir, first writes the demonstration screen in every adapter mode as
// DIR/graph-demo-ADAPTER.png.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "graphs/axis_scale.h"
#include "graphs/curve_drawing.h"
#include "graphs/graph_text.h"
#include "platform/graphics/graphics.h"
#include "platform/picture.h"

namespace {

using namespace merak;

const std::vector<double>& samples() {
  static const std::vector<double> s = [] {
    std::vector<double> v(1000000);
    uint32_t noise = 12345;
    for (size_t i = 0; i < v.size(); ++i) {
      double t = i / 100000.0;
      noise = noise * 1664525u + 1013904223u;
      v[i] = std::exp(-0.25 * t) * std::sin(6.2831853 * 1.3 * t) + ((noise >> 16) / 65536.0 - 0.5) * 0.08;
    }
    return v;
  }();
  return s;
}

void openGraphics(plat::Adapter a) {
  plat::closeGraph();
  plat::setEmulatedAdapter(a);
  int driver = plat::detect, mode = 0;
  plat::initGraph(driver, mode);
}

struct Plot {
  int w, h;
};

// The plot viewport of a graph screen and its scale: 10 s of samples, amplitude -1.2..1.2.
Plot setPlot() {
  Plot p{plat::getMaxX() - 65, plat::getMaxY() - 55 - 24};
  plat::setViewPort(60, 24, 60 + p.w, 24 + p.h, true);
  setScale(0, -1.2, 10, 1.2, p.w, p.h, false, false);
  return p;
}

// Every sample joined to the next.
void curveEachSample(const std::vector<double>& v) {
  const double dt = 10.0 / v.size();
  plat::moveTo(xToPixel(0), yToPixel(v[0]));
  for (size_t i = 1; i < v.size(); ++i) plat::lineTo(xToPixel(i * dt), yToPixel(v[i]));
}

// The same samples as converter levels (20000 levels per unit), for the program's curve routine.
constexpr double kLevelsPerUnit = 20000.0;
const std::vector<int16_t>& levels() {
  static const std::vector<int16_t> l = [] {
    std::vector<int16_t> v;
    v.reserve(samples().size());
    for (double x : samples()) v.push_back(static_cast<int16_t>(std::lround(x * kLevelsPerUnit)));
    return v;
  }();
  return l;
}

// The program's curve routine, as the graph screens call it: one stroke per pixel column
// between the column's extremes, joined to the previous column.
void curveColumns(const std::vector<int16_t>& v) {
  const double dt = 10.0 / static_cast<double>(v.size());
  CurvePen pen;
  drawCurveColumns(
      v, 0, static_cast<int32_t>(v.size()) - 1, [dt](int32_t i) { return xToPixel(i * dt); },
      [](int16_t level) { return yToPixel(level / kLevelsPerUnit); }, pen, [] { return false; });
}

void drawScreen(bool eachSample) {
  plat::setViewPort(0, 0, plat::getMaxX(), plat::getMaxY(), true);
  plat::clearDevice();
  const int maxColour = plat::getMaxColor();
  const uint8_t menu = maxColour == 1 ? 0x01 : 0x1E;
  drawGraphMenuLine(0, 0, " Zoom Norm All  Info Tisk Data  Cejch Filtrace  Spektrum  L_hran P_hran", menu,
                    maxColour == 1 ? 0x10 : 0x4F, menu, 2);
  graphTextOpaque = false;
  plat::setColor(maxColour == 1 ? 1 : 11);
  plat::setTextJustify(plat::leftText, plat::topText);
  drawGraphText(2, 12, " #1: Zrychleni  \x8A\x87\x88\xA8\xA9\x91\xA1\x96 \xF1 5 g  \xC4\xC2\xC4\xBF");
  Plot p = setPlot();
  int nx = p.w / 80, ny = p.h / 40;
  double xFirst, xStep, yFirst, yStep;
  niceStep(0, 10, nx, xFirst, xStep);
  niceStep(-1.2, 1.2, ny, yFirst, yStep);
  setGrid(xStep, yStep, nx + 1, ny + 1, 0, -1.2, 10, 1.2, pixelToX(-3), pixelToY(p.h + 2));
  plat::setColor(maxColour == 1 ? 1 : 7);
  plat::setLineStyle(plat::userBitLn, 0x1010, plat::normWidth);
  drawYGrid(yFirst, false);
  plat::setLineStyle(plat::userBitLn, 0x1111, plat::normWidth);
  drawXGrid(xFirst, false);
  plat::setLineStyle(plat::userBitLn, 0x5555, plat::normWidth);
  plat::rectangle(0, 0, p.w, p.h);
  plat::setLineStyle(plat::solidLn, 0, plat::normWidth);
  setViewportClip(false);
  graphLabelFontOn = 1;
  numberFormatMode = 1;
  plat::setColor(maxColour == 1 ? 1 : 15);
  plat::setTextJustify(plat::rightText, plat::centerText);
  drawYLabels(yFirst, 8, 3);
  plat::setTextJustify(plat::centerText, plat::topText);
  drawXLabels(xFirst, 10, 3);
  plat::setTextJustify(plat::leftText, plat::topText);
  drawGraphText(p.w - 30, p.h + 14, " s");
  setViewportClip(true);
  plat::setColor(maxColour == 1 ? 1 : 14);
  if (eachSample)
    curveEachSample(samples());
  else
    curveColumns(levels());
  plat::setWriteMode(plat::xorPut);
  plat::setColor(maxColour);
  plat::line(p.w / 3, 0, p.w / 3, p.h);  // the cursor
  plat::setWriteMode(plat::copyPut);
  plat::setViewPort(0, 0, plat::getMaxX(), plat::getMaxY(), true);
  graphTextOpaque = true;
  drawGraphStatusLine(" \x1B \x1A kurzor   [^H] tisk  [^F] FormFeed   ESC=konec", maxColour == 1 ? 0x10 : 0x70);
}

void BM_CurveEachSample(benchmark::State& state) {
  openGraphics(plat::Adapter::vga);
  Plot p = setPlot();
  (void)p;
  for (auto _ : state) curveEachSample(samples());
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(samples().size()));
}
BENCHMARK(BM_CurveEachSample)->Unit(benchmark::kMillisecond);

void BM_CurveColumns(benchmark::State& state) {
  openGraphics(plat::Adapter::vga);
  setPlot();
  for (auto _ : state) curveColumns(levels());
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(levels().size()));
}
BENCHMARK(BM_CurveColumns)->Unit(benchmark::kMillisecond);

void BM_WholeGraphScreen(benchmark::State& state) {
  openGraphics(plat::Adapter::vga);
  for (auto _ : state) drawScreen(false);
}
BENCHMARK(BM_WholeGraphScreen)->Unit(benchmark::kMillisecond);

void writeDemoPictures(const std::string& dir) {
  const std::pair<plat::Adapter, const char*> adapters[] = {
      {plat::Adapter::cga, "cga"}, {plat::Adapter::ega, "ega"}, {plat::Adapter::vga, "vga"},
      {plat::Adapter::herc, "herc"}};
  for (const auto& [a, name] : adapters) {
    openGraphics(a);
    drawScreen(false);
    std::string path = dir + "/graph-demo-" + name + ".png";
    if (!plat::writePng(path, plat::renderPicture()))
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--png-dir=", 10) == 0)
      writeDemoPictures(argv[i] + 10);
    else
      args.push_back(argv[i]);
  }
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
