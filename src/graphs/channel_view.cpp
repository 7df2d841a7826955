#include "graphs/channel_view.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

#include "graphs/axis_scale.h"
#include "graphs/graph_screen_tools.h"
#include "graphs/graph_text.h"
#include "graphs/graph_view_links.h"
#include "platform/graphics/graphics.h"
#include "platform/language.h"
#include "shell/menu_entries.h"
#include "shell/services.h"
#include "task/task.h"
#include "task/task_settings.h"
#include "ui/keys.h"
#include "ui/number_text.h"
#include "ui/screen.h"
#include "ui/task_texts.h"
#include "ui/help.h"

namespace merak {

double viewTimeFrom = 0, viewTimeTo = 1;
double viewValueFrom = 0, viewValueTo = 1;
int32_t graphCursorIndex = 0;
bool graphCursorShown = false;
int32_t graphCursorStep = 1;
bool curvePending = false;
int32_t curveProgress = 0;
CurvePen curvePen;
int16_t compareChannel = -1;
bool viewGridDrawn = false;
int16_t headerHeight = 12;
int16_t channelRemarkHeight = 0;
int16_t graphPlotWidth = 0;
int16_t graphPlotHeight = 0;
double pixelsPerSample = 1;
double valueScale = 1;

namespace {

// The second corner of the last accepted zoom, where the next one starts.
double zoomCornerTime = 0;
double zoomCornerValue = 0;

const char* const kMenuText =
    " Zoom Norm All  Info Tisk Data  Vymaz_vidit.  vymaz_Ostatni  Cejch Filtrace  Spektrum  "
    "L_hran P_hran";
const char* const kKeyHelp = "    \x1b \x1a kurzor  [^H] tisk  [^F] FormFeed  [Esc] konec";
const std::string kCommandKeys = "0123456789\bZNAITDVOCFSLP\x07\x06\x1b";

}  // namespace

void initChannelView() {
  viewTimeFrom = 0;
  viewTimeTo = 1;
  viewValueFrom = 0;
  viewValueTo = 1;
  graphCursorIndex = 0;
  graphCursorShown = false;
  graphCursorStep = 1;
  curvePending = false;
  curveProgress = 0;
  curvePen = {};
  compareChannel = -1;
  viewGridDrawn = false;
  headerHeight = 12;
  channelRemarkHeight = 0;
  graphPlotWidth = graphPlotHeight = 0;
  pixelsPerSample = valueScale = 1;
  zoomCornerTime = zoomCornerValue = 0;
}

namespace {

int plotTop() { return headerHeight + channelRemarkHeight + 13; }

void plotViewport(bool clip) {
  const int top = plotTop();
  // The curves stay inside the plot; the axes and labels around it are not clipped.
  plat::setViewPort(64, top, graphPlotWidth + 64, top + (clip ? graphPlotHeight : graphPlotHeight - 1),
                    clip);
}

void wholeScreen() { plat::setViewPort(0, 0, graphScreenWidth(), graphScreenHeight(), true); }

void textTopLeft() {
  plat::setTextStyle(plat::defaultFont, plat::horizDir, 1);
  plat::setTextJustify(plat::leftText, plat::topText);
}

void inks() {
  plat::setWriteMode(plat::copyPut);
  plat::setColor(graphDrawColour);
  plat::setBkColor(graphBackColour);
}

int32_t spanOfBlock() { return std::max(task.blockEnd - task.blockStart, 1); }

std::span<const int16_t> heldSamples(int ch) {
  auto all = channelSamples(ch);
  int32_t count = ch <= 0 ? task.viewSampleCount : task.sampleCount;
  std::size_t n = std::min<std::size_t>(all.size(), static_cast<std::size_t>(std::max(count, 0)));
  return {all.data(), n};
}

double valueAt(int ch, int32_t i) {
  auto s = heldSamples(ch);
  if (i < 0 || static_cast<std::size_t>(i) >= s.size()) return 0;
  return levelToPhysical(ch, s[static_cast<std::size_t>(i)]);
}

void drawMenuLine() {
  drawGraphMenuLine(0, 0, fullGraphLine(plat::tr(kMenuText)), graphMenuColour, graphMenuColour,
                    graphMenuColour, 0);
}

void drawStatusLine() {
  drawGraphStatusLine(" " + blockText(task.blockStart, task.blockEnd, task.viewRate) + plat::tr(kKeyHelp),
                      graphMenuColour);
}

void computeLayout(int ch) {
  headerHeight = 12;
  if (task.remarkDisplay & 1)
    for (const auto& r : task.taskRemarks)
      if (!r.empty()) headerHeight = static_cast<int16_t>(headerHeight + 10);
  channelRemarkHeight = 0;
  const ChannelRecord& rec = task.channelTable[ch];
  if (task.remarkDisplay & 2)
    for (const auto* r : {&rec.remark1, &rec.remark2, &rec.remark3})
      if (!r->empty()) channelRemarkHeight = static_cast<int16_t>(channelRemarkHeight + 10);
  graphPlotWidth = static_cast<int16_t>(graphScreenWidth() - 73);
  graphPlotHeight =
      static_cast<int16_t>(graphScreenHeight() - headerHeight - channelRemarkHeight - 40);
}

void drawFrame(int ch) {
  computeLayout(ch);
  wholeScreen();
  inks();
  graphTextOpaque = true;
  plat::setLineStyle(plat::solidLn, 0, plat::normWidth);
  plat::setFillStyle(plat::solidFill, graphBackColour);
  plat::bar(0, 10, graphScreenWidth(), graphScreenHeight() - 10);
  textTopLeft();
  int y = 11;
  if (task.remarkDisplay & 1)
    for (const auto& r : task.taskRemarks)
      if (!r.empty()) {
        drawGraphText(0, y, " " + r);
        y += 10;
      }
  std::string description;
  describeChannel(description, 1, ch);
  drawGraphText(0, headerHeight + 1, fullGraphLine(" " + channelLabel(ch) + " " + description));
  const ChannelRecord& rec = task.channelTable[ch];
  y = headerHeight + 11;
  if (task.remarkDisplay & 2)
    for (const auto* r : {&rec.remark1, &rec.remark2, &rec.remark3})
      if (!r->empty()) {
        drawGraphText(0, y, " " + *r);
        y += 10;
      }
  plat::rectangle(0, headerHeight - 1, graphScreenWidth(), graphScreenHeight() - 11);
}

void drawAxes(int ch) {
  const int w = graphPlotWidth, h = graphPlotHeight;
  plotViewport(false);
  inks();
  setScale(viewTimeFrom, viewValueFrom, viewTimeTo, viewValueTo, w - 1, h, false, false);
  pixelsPerSample = static_cast<double>(w) / spanOfBlock();
  valueScale = viewValueTo != viewValueFrom ? h / (viewValueTo - viewValueFrom) : 1.0;
  int nx = w / 80;
  int ny = h / std::max(18, (graphScreenHeight() + 1) / 12);
  double tFirst = 0, tStep = 1, vFirst = 0, vStep = 1;
  niceStep(viewTimeFrom, viewTimeTo, nx, tFirst, tStep);
  niceStep(viewValueFrom, viewValueTo, ny, vFirst, vStep);
  setGrid(tStep, vStep, nx + 1, ny + 1, viewTimeFrom, viewValueFrom, viewTimeTo, viewValueTo,
          pixelToX(-3), pixelToY(h + 2));
  int16_t labelFont = graphLabelFontOn;
  graphLabelFontOn = 1;
  plat::setLineStyle(plat::userBitLn, 0x1010, plat::normWidth);
  drawYGrid(vFirst, gridTicksOnly);
  plat::setLineStyle(plat::userBitLn, 0x1010, plat::normWidth);
  drawYGrid(vFirst - vStep / 2, gridTicksOnly);
  plat::setLineStyle(plat::userBitLn, 0x1111, plat::normWidth);
  drawXGrid(tFirst, gridTicksOnly);
  plat::setLineStyle(plat::userBitLn, 0x1111, plat::normWidth);
  drawXGrid(tFirst - tStep / 2, gridTicksOnly);
  plat::setTextStyle(plat::defaultFont, plat::horizDir, 1);
  plat::setTextJustify(plat::centerText, plat::topText);
  drawXLabels(tFirst, 10, 3);
  plat::setTextJustify(plat::rightText, 1);
  drawYLabels(vFirst, 10, 3);
  graphLabelFontOn = labelFont;
  textTopLeft();
  drawGraphText(w - 32, h - 8, " sec ");
  drawGraphText(2, 8, " " + unitText(ch) + " ");
  plat::setLineStyle(plat::userBitLn, 0x5555, plat::normWidth);
  plat::rectangle(0, 0, w, h);
  plat::setLineStyle(plat::solidLn, 0, plat::normWidth);
  viewGridDrawn = true;
}

// Everything below the menu line anew; the curve starts again from the block start.
void redrawView(int ch) {
  drawFrame(ch);
  drawAxes(ch);
  drawStatusLine();
  curveProgress = task.blockStart;
  curvePen = {};
  curvePending = true;
}

int curveRow(int ch, int16_t level) {
  double y = (viewValueTo - levelToPhysical(ch, level)) * valueScale;
  if (std::isnan(y)) return 0;
  if (y < -2000) return -2000;
  if (y > 2000) return 2000;
  return static_cast<int>(std::nearbyint(y));
}

int sampleX(int32_t i) {
  return static_cast<int>(
      std::nearbyint(static_cast<double>(i - task.blockStart) * pixelsPerSample));
}

// Draws from `from` in the channel's colour; true when the curve reached the block end.
bool drawCurvePart(int ch, int32_t& from, CurvePen& pen, bool interruptible) {
  plotViewport(true);
  plat::setWriteMode(plat::copyPut);
  plat::setLineStyle(plat::solidLn, 0, plat::normWidth);
  plat::setColor(task.channelTable[ch].colour);
  auto samples = heldSamples(ch);
  const int32_t last = std::min<int32_t>(task.blockEnd, static_cast<int32_t>(samples.size()) - 1);
  from = drawCurveColumns(
      samples, from, last, sampleX, [ch](int16_t level) { return curveRow(ch, level); }, pen,
      [interruptible] { return interruptible && keyPressed(); });
  return from > last;
}

bool cursorLineShown = false;
void toggleCursorLine() {
  plotViewport(true);
  plat::setWriteMode(plat::xorPut);
  plat::setLineStyle(plat::solidLn, 0, plat::normWidth);
  plat::setColor(graphDrawColour);
  int x = sampleX(graphCursorIndex);
  plat::line(x, 0, x, graphPlotHeight);
  plat::setWriteMode(plat::copyPut);
  cursorLineShown = !cursorLineShown;
}
void removeCursorLine() {
  if (cursorLineShown) toggleCursorLine();
}

void readoutViewport() {
  const int sw = graphScreenWidth();
  plat::setViewPort(sw - 136, 11, sw, 46, true);
  inks();
  plat::setLineStyle(plat::solidLn, 0, plat::normWidth);
  plat::setFillStyle(plat::solidFill, graphBackColour);
  plat::bar(1, 1, 135, 33);
  plat::rectangle(0, 0, 136, 34);
  textTopLeft();
}

void drawReadout(int32_t index, int timeDigits, double value, int ch) {
  readoutViewport();
  double t = task.viewRate > 0 ? index / task.viewRate : 0;
  if (!drawReadoutLine(2, "Cursor: #" + std::to_string(index), 22)) return;
  if (!drawReadoutLine(12, numText(roundToDigits(t, timeDigits), 10) + " sec.", 22)) return;
  drawReadoutLine(22, numText(roundToDigits(value, 4), 10) + " " + unitText(ch), 22);
}

bool askDeletion() {
  readoutViewport();
  drawGraphText(3, 5, alignText("Opravdu zrusit?", 20, 1));
  drawGraphText(3, 18, alignText("[a/n]", 20, 1));
  return readYesAnswer();
}

// The corner of a rubber band: a sample and a pixel row of the plot.
struct Corner {
  int32_t index;
  int row;
};

int limitRow(int row) { return std::clamp(std::max(row, 10), 0, static_cast<int>(graphPlotHeight)); }

void xorCrosshair(const Corner& c) {
  plotViewport(true);
  plat::setWriteMode(plat::xorPut);
  plat::setLineStyle(plat::solidLn, 0, plat::normWidth);
  plat::setColor(graphDrawColour);
  plat::line(0, c.row, graphPlotWidth, c.row);
  int x = sampleX(c.index);
  plat::line(x, 0, x, graphPlotHeight);
  plat::setWriteMode(plat::copyPut);
}

void xorBand(const Corner& a, const Corner& b) {
  plotViewport(true);
  plat::setWriteMode(plat::xorPut);
  plat::setLineStyle(plat::solidLn, 0, plat::normWidth);
  plat::setColor(graphDrawColour);
  plat::rectangle(sampleX(a.index), a.row, sampleX(b.index), b.row);
  plat::setWriteMode(plat::copyPut);
}

// Moves a corner with the arrow keys until Enter (true) or Esc (false).
bool moveCorner(int ch, Corner& c, int timeDigits, const Corner* fixed) {
  int32_t sampleStep = 1;
  int rowStep = 1;
  const int32_t sampleLimit = (task.blockEnd - task.blockStart) / 20;
  const int rowLimit = graphPlotHeight / 15;
  for (;;) {
    if (fixed)
      xorBand(*fixed, c);
    else
      xorCrosshair(c);
    plotViewport(true);
    drawReadout(c.index, timeDigits, pixelToY(c.row), ch);
    int dx = 0, dy = 0;
    uint8_t k = 0;
    bool fresh = true;
    do {
      readNavigationBurst(graphPlotHeight, 16, dx, dy, k, "\r\x1b", fresh);
    } while (dx == 0 && dy == 0 && k == 0);
    if (fixed)
      xorBand(*fixed, c);
    else
      xorCrosshair(c);
    if (k == key::enter) return true;
    if (k == key::esc) return false;
    if (fresh) {
      sampleStep = 1;
      rowStep = 1;
    } else {
      if (sampleStep < sampleLimit) sampleStep = sampleStep * 4 / 3 + 1;
      if (rowStep < rowLimit) rowStep = rowStep * 4 / 3 + 1;
    }
    int64_t index = static_cast<int64_t>(c.index) + static_cast<int64_t>(dx) * sampleStep;
    c.index = static_cast<int32_t>(std::clamp<int64_t>(index, task.blockStart, task.blockEnd));
    c.row = std::clamp(c.row + dy * rowStep, 0, static_cast<int>(graphPlotHeight));
  }
}

// The rubber-band zoom; true when a new range was accepted.
bool rubberBandZoom(int ch) {
  setScale(viewTimeFrom, viewValueFrom, viewTimeTo, viewValueTo, graphPlotWidth - 1,
           graphPlotHeight, false, false);
  Corner first{std::clamp(graphCursorIndex, task.blockStart, task.blockEnd), 0};
  first.row = limitRow(yToPixel(valueAt(ch, first.index)));
  if (!moveCorner(ch, first, 6, nullptr)) return false;
  Corner second{0, 0};
  int64_t index = static_cast<int64_t>(std::nearbyint(zoomCornerTime * task.viewRate));
  second.index = static_cast<int32_t>(std::clamp<int64_t>(index, task.blockStart, task.blockEnd));
  second.row = limitRow(yToPixel(zoomCornerValue));
  if (!moveCorner(ch, second, 5, &first)) return false;

  zoomCornerTime = second.index / task.viewRate;
  zoomCornerValue = pixelToY(second.row);
  int32_t a = std::min(first.index, second.index), b = std::max(first.index, second.index);
  int top = std::min(first.row, second.row), bottom = std::max(first.row, second.row);
  if (b == a) {
    if (b < task.viewSampleCount - 1)
      ++b;
    else
      --a;
  }
  if (bottom == top) ++bottom;
  a = std::max(a, 0);
  top = std::max(top, 0);
  viewTimeFrom = a / task.viewRate;
  viewTimeTo = b / task.viewRate;
  viewValueFrom = pixelToY(bottom);
  viewValueTo = pixelToY(top);
  task.blockStart = static_cast<int32_t>(std::nearbyint(viewTimeFrom * task.viewRate));
  task.blockEnd = static_cast<int32_t>(std::nearbyint(viewTimeTo * task.viewRate));
  clampBlock(ch);
  return true;
}

void printCursorValue(int ch) {
  double t = task.viewRate > 0 ? graphCursorIndex / task.viewRate : 0;
  std::string line = "Curs: " + numTextPadded(roundToDigits(t, 5), 10) + " " +
                     numTextPadded(roundToDigits(valueAt(ch, graphCursorIndex), 5), 10) + " " +
                     padRight(unitText(ch), 10) + " ";
  printCursorLine(line);
}

void printScreen() {
  drawHardcopyHeader("Uloha: ");
  drawGraphStatusLine(" " + blockText(task.blockStart, task.blockEnd, task.viewRate),
                      graphWindowColour);
  removeCursorLine();
  if (hardcopyService) hardcopyService();
  drawMenuLine();
  drawStatusLine();
}

// "N": fresh extremes and the default ranges for the block.
void normalise(int ch) {
  scanChannelExtremes(ch);
  setViewFromData(ch, task.blockStart, task.blockEnd);
  redrawView(ch);
}

// "A": the whole record on the stored extremes.
void showAll(int ch) {
  task.blockStart = 0;
  task.blockEnd = task.viewSampleCount - 1;
  clampBlock(ch);
  setViewFromData(ch, task.blockStart, task.blockEnd);
  redrawView(ch);
  compareChannel = -1;
}

void backToGraphics(const GraphState* state) {
  if (plat::video().mode != plat::VideoMode::graphics || !state) enterGraphScreen();
  if (state) restoreGraphState(*state);
  cursorLineShown = false;
  drawMenuLine();
  drawStatusLine();
}

bool enoughSamples(int ch) {
  selectViewChannel(ch);
  return task.viewSampleCount >= 2;
}

// One command key; false when the view ends.
bool command(int ch, uint8_t k, bool printMode) {
  switch (k) {
    case key::esc: return false;
    case key::backspace:
      printScreen();
      if (printMode) return false;
      break;
    case key::end: sendFormFeed(); break;
    case key::del:
      gridTicksOnly = !gridTicksOnly;
      redrawView(ch);
      break;
    case 'Z':
      if (rubberBandZoom(ch)) redrawView(ch);
      if (graphCursorIndex < task.blockStart || graphCursorIndex > task.blockEnd)
        graphCursorIndex =
            static_cast<int32_t>((static_cast<int64_t>(task.blockStart) + task.blockEnd) / 2);
      break;
    case 'N': normalise(ch); break;
    case 'A': showAll(ch); break;
    case 'I': {
      int bits = ((task.remarkDisplay & 3) + 1) & 3;
      task.remarkDisplay = static_cast<int16_t>((task.remarkDisplay & ~3) | bits);
      plat::clearDevice();
      cursorLineShown = false;
      drawMenuLine();
      redrawView(ch);
      break;
    }
    case 'T': printCursorValue(ch); break;
    case 'D':
      plat::restoreCrtMode();
      graphCursorIndex = graphlink::numericDataViewFrom(ch, graphCursorIndex);
      backToGraphics(nullptr);
      if (!enoughSamples(ch)) return false;
      graphCursorIndex = std::clamp(graphCursorIndex, 0, task.viewSampleCount - 1);
      normalise(ch);
      break;
    case 'V':
    case 'O':
      if (askDeletion()) {
        const int32_t first = task.blockStart, last = task.blockEnd;
        if (ch <= 0) {
          if (k == 'V')
            graphlink::deleteChannelInsideBlock(ch, first, last);
          else
            graphlink::deleteChannelOutsideBlock(ch, first, last);
        } else if (k == 'V') {
          graphlink::deleteInsideBlock(first, last);
        } else {
          graphlink::deleteOutsideBlock(first, last);
        }
        task.taskModified = true;
        if (!enoughSamples(ch)) return false;
        showAll(ch);
      } else {
        drawReadout(graphCursorIndex, 5, valueAt(ch, graphCursorIndex), ch);
      }
      break;
    case 'C': {
      uint8_t which = readCommandKey();
      if (which >= '0' && which <= '4') {
        auto samples = heldSamples(ch);
        if (graphCursorIndex >= 0 && static_cast<std::size_t>(graphCursorIndex) < samples.size()) {
          if (!recalibrate(ch, samples[static_cast<std::size_t>(graphCursorIndex)], which - '0'))
            task.taskModified = true;
        }
        normalise(ch);
      }
      break;
    }
    case 'F':
      plat::restoreCrtMode();
      entry::runFilterMenu(ch, task.blockStart, task.blockEnd);
      backToGraphics(nullptr);
      if (!enoughSamples(ch)) return false;
      normalise(ch);
      break;
    case 'S': {
      GraphState state;
      saveGraphState(state);
      entry::openSpectrum(task.blockStart, task.blockEnd);
      backToGraphics(&state);
      if (!enoughSamples(ch)) return false;
      redrawView(ch);
      break;
    }
    case 'L':
    case 'P':
      // A boundary on the other end would leave a block of one sample.
      if (k == 'L' && graphCursorIndex < task.blockEnd) {
        viewTimeFrom = graphCursorIndex / task.viewRate;
        task.blockStart = static_cast<int32_t>(std::nearbyint(viewTimeFrom * task.viewRate));
      } else if (k == 'P' && graphCursorIndex > task.blockStart) {
        viewTimeTo = graphCursorIndex / task.viewRate;
        task.blockEnd = static_cast<int32_t>(std::nearbyint(viewTimeTo * task.viewRate));
      } else {
        break;
      }
      clampBlock(ch);
      redrawView(ch);
      break;
    default:
      if (k >= '0' && k <= '9') {
        int n = k == '0' ? 10 : k - '0';
        if (altPressed) n += 10;
        compareChannel = static_cast<int16_t>(n);
      }
      break;
  }
  return enoughSamples(ch);
}

}  // namespace

void setViewFromData(int channel, int32_t start, int32_t end) {
  const ChannelRecord& rec = task.channelTable[channel];
  double hi = levelToPhysical(channel, rec.dataMax);
  double lo = levelToPhysical(channel, rec.dataMin);
  double m = (hi - lo) / 6;
  if (std::fabs(m) < 1e-12) m = 1;
  viewTimeFrom = task.viewRate > 0 ? start / task.viewRate : 0;
  viewTimeTo = task.viewRate > 0 ? end / task.viewRate : 1;
  double a = lo - m, b = hi + m;
  viewValueFrom = std::min(a, b);
  viewValueTo = std::max(a, b);
}

void runChannelView(bool printMode) {
  HelpScope help(HelpTopic::channelView);
  const int ch = task.currentChannel;
  if (!ChannelTable::valid(ch) || ch == kTemplateIndex) return;
  selectViewChannel(ch);
  if (task.blockStart == task.blockEnd) {
    task.blockStart = 0;
    task.blockEnd = task.viewSampleCount - 1;
    clampBlock(ch);
  }
  if (task.viewSampleCount < 2 || task.blockStart >= task.blockEnd) return;
  flushKeys();
  cursorLineShown = false;
  computeLayout(ch);
  drawMenuLine();
  setViewFromData(ch, task.blockStart, task.blockEnd);
  redrawView(ch);
  graphCursorStep = 1;
  if (task.keepGraphCursor != 0) {
    graphCursorShown = true;
  } else {
    graphCursorShown = false;
    graphCursorIndex =
        static_cast<int32_t>((static_cast<int64_t>(task.blockStart) + task.blockEnd) / 2);
  }
  graphCursorIndex = std::clamp(graphCursorIndex, task.blockStart, task.blockEnd);
  compareChannel = -1;
  for (;;) {
    if (curvePending) {
      if (task.keepGraphCursor == 0) graphCursorShown = false;
      if (drawCurvePart(ch, curveProgress, curvePen, true)) curvePending = false;
    }
    if (!curvePending && compareChannel >= 1 && compareChannel <= task.adChannelCount) {
      int32_t from = task.blockStart;
      CurvePen pen;
      drawCurvePart(compareChannel, from, pen, false);
      compareChannel = -1;
    }
    if (graphCursorShown) {
      if (!cursorLineShown) toggleCursorLine();
      plotViewport(true);
      drawReadout(graphCursorIndex, 5, valueAt(ch, graphCursorIndex), ch);
    }
    int dx = 0, dy = 0;
    uint8_t k = 0;
    bool fresh = true;
    if (printMode) {
      k = key::backspace;
    } else {
      do {
        readNavigationBurst(graphPlotHeight, 16, dx, dy, k, kCommandKeys, fresh);
      } while (dx == 0 && k == 0);
    }
    removeCursorLine();
    if (dx != 0) {
      graphCursorShown = true;
      if (fresh) graphCursorStep = 1;
      int64_t next = static_cast<int64_t>(graphCursorIndex) +
                     static_cast<int64_t>(graphCursorStep) * dx;
      if (graphCursorStep < (task.blockEnd - task.blockStart) / 25)
        graphCursorStep = graphCursorStep * 4 / 3 + 1;
      if (next < task.blockStart || next > task.blockEnd) {
        next = std::clamp<int64_t>(next, task.blockStart, task.blockEnd);
        graphCursorStep = 1;
      }
      graphCursorIndex = static_cast<int32_t>(next);
    }
    if (k != 0 && !command(ch, k, printMode)) break;
  }
  removeCursorLine();
}

void openChannelView(bool printMode) {
  if (!ChannelTable::valid(task.currentChannel) || task.currentChannel == kTemplateIndex) return;
  selectViewChannel(task.currentChannel);
  if (task.viewSampleCount < 2) return;
  fillRect(1, 1, 80, 25, attr::screen);
  if (!enterGraphScreen()) return;
  runChannelView(printMode);
  plat::restoreCrtMode();
}

void printAllChannelGraphs() {
  const int16_t previous = task.currentChannel;
  for (int ch = 1; ch <= task.adChannelCount; ++ch) {
    task.currentChannel = static_cast<int16_t>(ch);
    openChannelView(true);
  }
  task.currentChannel = previous;
}

}  // namespace merak
