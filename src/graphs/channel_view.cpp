/*
 * Runs the interactive graph of one channel's samples: scaled axes, a curve, a cursor with a
 * readout, and the commands on the marked block. openChannelView switches to graphics and calls
 * runChannelView, whose loop draws the pending curve, shows the cursor, reads a burst of keys and
 * passes commands to command(). The layout, ranges, scales and drawing progress are shared through
 * viewState, while the block lives in task. A redraw computes the layout first, then the scales,
 * and marks the curve as pending for the loop to draw. Commands that may change the samples
 * recheck their number, and the view ends when fewer than two remain.
 */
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
#include "task/acquisition_services.h"
#include "graphs/hardcopy.h"
#include "platform/language.h"
#include "task/task.h"
#include "task/task_settings.h"
#include "ui/keys.h"
#include "text/number_text.h"
#include "ui/screen.h"
#include "task/task_texts.h"
#include "processing/filter_dialog.h"
#include "processing/spectrum_screen.h"
#include "ui/help.h"

namespace merak {

ChannelViewState viewState;

namespace {

const char* const kMenuText =
    " Zoom Norm All  Info Tisk Data  Vymaz_vidit.  vymaz_Ostatni  Cejch Filtrace  Spektrum  "
    "L_hran P_hran";
const char* const kKeyHelp = "    \x1b \x1a kurzor  [^H] tisk  [^F] FormFeed  [Esc] konec";
// Each letter here has its own branch in command(); the digits fall to its default branch, which
// picks the channel to compare with.
const std::string kCommandKeys = "0123456789\bZNAITDVOCFSLP\x07\x06\x1b";

}  // namespace

void initChannelView() { viewState = {}; }

namespace {

// First pixel row of the plot, valid once computeLayout has set the two heights. Without any
// remarks it is 12 + 0 + 13 = 25.
int plotTop() { return viewState.headerHeight + viewState.channelRemarkHeight + 13; }

// Moves the drawing origin to the plot's top left corner, so curve, grid and cursor coordinates
// count from there and not from the screen edge.
void plotViewport(bool clip) {
  const int top = plotTop();
  // The curves stay inside the plot; the axes and labels around it are not clipped.
  plat::setViewPort(64, top, viewState.graphPlotWidth + 64,
                    top + (clip ? viewState.graphPlotHeight : viewState.graphPlotHeight - 1), clip);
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

// At least 1, because drawAxes divides the plot width by it.
int32_t spanOfBlock() { return std::max(task.blockEnd - task.blockStart, 1); }

// The samples that may be read: the smaller of the buffer and the recorded count, with a negative
// count taken as none. Channels up to 0 have their own count in viewSampleCount, the others share
// task.sampleCount.
std::span<const int16_t> heldSamples(int ch) {
  auto all = channelSamples(ch);
  int32_t count = ch <= 0 ? task.viewSampleCount : task.sampleCount;
  std::size_t n = std::min<std::size_t>(all.size(), static_cast<std::size_t>(std::max(count, 0)));
  return {all.data(), n};
}

// An index outside the held samples reads as 0, so the readout and the zoom corner need no check
// of their own.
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

// Each shown, non-empty remark takes 10 rows from the plot. With a screen of 639 by 479 and two
// task remarks, headerHeight is 32, the plot is 566 wide and 479 - 32 - 0 - 40 = 407 high, and
// plotTop gives 45.
void computeLayout(int ch) {
  viewState.headerHeight = 12;
  if (task.remarkDisplay & 1)
    for (const auto& r : task.taskRemarks)
      if (!r.empty()) viewState.headerHeight = static_cast<int16_t>(viewState.headerHeight + 10);
  viewState.channelRemarkHeight = 0;
  const ChannelRecord& rec = task.channelTable[ch];
  if (task.remarkDisplay & 2)
    for (const auto* r : {&rec.remark1, &rec.remark2, &rec.remark3})
      if (!r->empty())
        viewState.channelRemarkHeight = static_cast<int16_t>(viewState.channelRemarkHeight + 10);
  viewState.graphPlotWidth = static_cast<int16_t>(graphScreenWidth() - 73);
  viewState.graphPlotHeight = static_cast<int16_t>(graphScreenHeight() - viewState.headerHeight -
                                                   viewState.channelRemarkHeight - 40);
}

// The remark conditions and the 10-row pitch must match those in computeLayout, otherwise the
// texts run into the plot or leave a gap. The fill starts at row 10 and so spares the menu line
// above it.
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
  drawGraphText(0, viewState.headerHeight + 1,
                fullGraphLine(" " + channelLabel(ch) + " " + description));
  const ChannelRecord& rec = task.channelTable[ch];
  y = viewState.headerHeight + 11;
  if (task.remarkDisplay & 2)
    for (const auto* r : {&rec.remark1, &rec.remark2, &rec.remark3})
      if (!r->empty()) {
        drawGraphText(0, y, " " + *r);
        y += 10;
      }
  plat::rectangle(0, viewState.headerHeight - 1, graphScreenWidth(), graphScreenHeight() - 11);
}

void drawAxes(int ch) {
  const int w = viewState.graphPlotWidth, h = viewState.graphPlotHeight;
  plotViewport(false);
  inks();
  // Must precede setGrid below, whose label positions come from pixelToX and pixelToY on this
  // scale.
  setScale(viewState.viewTimeFrom, viewState.viewValueFrom, viewState.viewTimeTo,
           viewState.viewValueTo, w - 1, h, false, false);
  viewState.pixelsPerSample = static_cast<double>(w) / spanOfBlock();
  viewState.valueScale = viewState.viewValueTo != viewState.viewValueFrom
                             ? h / (viewState.viewValueTo - viewState.viewValueFrom)
                             : 1.0;
  // Wanted interval counts: about one per 80 columns, and one per twelfth of the screen height but
  // no closer than 18 rows. A plot of 566 by 407 on 480 rows asks for 7 and 10; niceStep then
  // replaces both with what its round steps give.
  int nx = w / 80;
  int ny = h / std::max(18, (graphScreenHeight() + 1) / 12);
  double tFirst = 0, tStep = 1, vFirst = 0, vStep = 1;
  niceStep(viewState.viewTimeFrom, viewState.viewTimeTo, nx, tFirst, tStep);
  niceStep(viewState.viewValueFrom, viewState.viewValueTo, ny, vFirst, vStep);
  // The counts get one more because the same grid is also drawn shifted back by half a step, and
  // that pass needs an extra value to reach the far edge. The labels stand 3 pixels left of the
  // plot and 2 below it.
  setGrid(tStep, vStep, nx + 1, ny + 1, viewState.viewTimeFrom, viewState.viewValueFrom,
          viewState.viewTimeTo, viewState.viewValueTo, pixelToX(-3), pixelToY(h + 2));
  int16_t labelFont = graphLabelFontOn;
  // The font switch is shared with other graphs, so its former value is put back after the labels.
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
  viewState.viewGridDrawn = true;
}

// Everything below the menu line anew; the curve starts again from the block start.
void redrawView(int ch) {
  // The frame goes first: it recomputes the layout that drawAxes scales by, and its background
  // fill would wipe out the axes.
  drawFrame(ch);
  drawAxes(ch);
  drawStatusLine();
  // The curve is not drawn here. The main loop draws it from this position, so a key press can
  // break off a long curve and be served at once.
  viewState.curveProgress = task.blockStart;
  viewState.curvePen = {};
  viewState.curvePending = true;
}

// Rows grow downwards from viewValueTo at row 0. Far values stop at 2000 rows either way, which
// keeps the rounding within int, and NaN goes to row 0.
int curveRow(int ch, int16_t level) {
  double y = (viewState.viewValueTo - levelToPhysical(ch, level)) * viewState.valueScale;
  if (std::isnan(y)) return 0;
  if (y < -2000) return -2000;
  if (y > 2000) return 2000;
  return static_cast<int>(std::nearbyint(y));
}

// Column of a sample counted from the block start. With 0.5 pixels per sample and a block from
// 1000, sample 1100 falls on column 50.
int sampleX(int32_t i) {
  return static_cast<int>(
      std::nearbyint(static_cast<double>(i - task.blockStart) * viewState.pixelsPerSample));
}

// Draws from `from` in the channel's colour; true when the curve reached the block end.
bool drawCurvePart(int ch, int32_t& from, CurvePen& pen, bool interruptible) {
  plotViewport(true);
  plat::setWriteMode(plat::copyPut);
  plat::setLineStyle(plat::solidLn, 0, plat::normWidth);
  plat::setColor(task.channelTable[ch].colour);
  auto samples = heldSamples(ch);
  // The block may reach past the samples this channel holds, for instance when another channel is
  // laid over the view; a channel without samples gives -1.
  const int32_t last = std::min<int32_t>(task.blockEnd, static_cast<int32_t>(samples.size()) - 1);
  // The returned position and the pen go back to the caller, so the next call can carry on where a
  // key press stopped this one.
  from = drawCurveColumns(
      samples, from, last, sampleX, [ch](int16_t level) { return curveRow(ch, level); }, pen,
      [interruptible] { return interruptible && keyPressed(); });
  return from > last;
}

// Drawing in xor mode a second time on the same column restores the picture. The line must
// therefore be removed before the cursor index, the block or the scale changes, and
// cursorLineShown records which of the two states the screen is in.
void toggleCursorLine() {
  plotViewport(true);
  plat::setWriteMode(plat::xorPut);
  plat::setLineStyle(plat::solidLn, 0, plat::normWidth);
  plat::setColor(graphDrawColour);
  int x = sampleX(viewState.graphCursorIndex);
  plat::line(x, 0, x, viewState.graphPlotHeight);
  plat::setWriteMode(plat::copyPut);
  viewState.cursorLineShown = !viewState.cursorLineShown;
}
void removeCursorLine() {
  if (viewState.cursorLineShown) toggleCursorLine();
}

// Clears the box at the top right and leaves the viewport on it, so text positions count from its
// corner. Whoever draws on the plot afterwards has to call plotViewport again.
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
  // When drawReadoutLine returns false the remaining lines are dropped.
  if (!drawReadoutLine(2, "Cursor: #" + std::to_string(index), 22)) return;
  if (!drawReadoutLine(12, numText(roundToDigits(t, timeDigits), 10) + " sec.", 22)) return;
  drawReadoutLine(22, numText(roundToDigits(value, 4), 10) + " " + unitText(ch), 22);
}

// The question is written over the cursor readout, which is why a refusal in deleteAroundBlock
// draws the readout again.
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

int limitRow(int row) {
  return std::clamp(std::max(row, 10), 0, static_cast<int>(viewState.graphPlotHeight));
}

// Like the cursor line, this erases itself when called again with the same corner.
void xorCrosshair(const Corner& c) {
  plotViewport(true);
  plat::setWriteMode(plat::xorPut);
  plat::setLineStyle(plat::solidLn, 0, plat::normWidth);
  plat::setColor(graphDrawColour);
  plat::line(0, c.row, viewState.graphPlotWidth, c.row);
  int x = sampleX(c.index);
  plat::line(x, 0, x, viewState.graphPlotHeight);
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
  // The step stops growing at a twentieth of the block. For 2000 samples the limit is 100, and
  // since the test comes before the growth, a step of 85 still becomes 114 and then stays.
  const int32_t sampleLimit = (task.blockEnd - task.blockStart) / 20;
  const int rowLimit = viewState.graphPlotHeight / 15;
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
      readNavigationBurst(viewState.graphPlotHeight, 16, dx, dy, k, "\r\x1b", fresh);
    } while (dx == 0 && dy == 0 && k == 0);
    // The mark is erased before the key is examined, so neither leaving nor moving the corner can
    // strand it on the screen.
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
      // Held keys speed up in integer steps of 1, 2, 3, 5, 7, 10 and so on. The added 1 is needed
      // because 1 * 4 / 3 is 1 again.
      if (sampleStep < sampleLimit) sampleStep = sampleStep * 4 / 3 + 1;
      if (rowStep < rowLimit) rowStep = rowStep * 4 / 3 + 1;
    }
    // The product is formed in 64 bits and clamped to the block before it is narrowed.
    int64_t index = static_cast<int64_t>(c.index) + static_cast<int64_t>(dx) * sampleStep;
    c.index = static_cast<int32_t>(std::clamp<int64_t>(index, task.blockStart, task.blockEnd));
    c.row = std::clamp(c.row + dy * rowStep, 0, static_cast<int>(viewState.graphPlotHeight));
  }
}

// The rubber-band zoom; true when a new range was accepted.
bool rubberBandZoom(int ch) {
  // moveCorner and the row conversions below work on the shared axisScale, so it is set to this
  // view's ranges first.
  setScale(viewState.viewTimeFrom, viewState.viewValueFrom, viewState.viewTimeTo,
           viewState.viewValueTo, viewState.graphPlotWidth - 1, viewState.graphPlotHeight, false,
           false);
  Corner first{std::clamp(viewState.graphCursorIndex, task.blockStart, task.blockEnd), 0};
  first.row = limitRow(yToPixel(valueAt(ch, first.index)));
  if (!moveCorner(ch, first, 6, nullptr)) return false;
  Corner second{0, 0};
  // The second corner starts where the previous zoom ended, brought into the present block.
  int64_t index = static_cast<int64_t>(std::nearbyint(viewState.zoomCornerTime * task.viewRate));
  second.index = static_cast<int32_t>(std::clamp<int64_t>(index, task.blockStart, task.blockEnd));
  second.row = limitRow(yToPixel(viewState.zoomCornerValue));
  if (!moveCorner(ch, second, 5, &first)) return false;

  viewState.zoomCornerTime = second.index / task.viewRate;
  viewState.zoomCornerValue = pixelToY(second.row);
  int32_t a = std::min(first.index, second.index), b = std::max(first.index, second.index);
  int top = std::min(first.row, second.row), bottom = std::max(first.row, second.row);
  // Equal corners would give an empty range. The band grows by one sample to the right, or to the
  // left at the end of the record, and by one row below.
  if (b == a) {
    if (b < task.viewSampleCount - 1)
      ++b;
    else
      --a;
  }
  if (bottom == top) ++bottom;
  a = std::max(a, 0);
  top = std::max(top, 0);
  viewState.viewTimeFrom = a / task.viewRate;
  viewState.viewTimeTo = b / task.viewRate;
  // The lower edge has the larger row and the smaller value, so bottom gives the start of the
  // value range.
  viewState.viewValueFrom = pixelToY(bottom);
  viewState.viewValueTo = pixelToY(top);
  task.blockStart = static_cast<int32_t>(std::nearbyint(viewState.viewTimeFrom * task.viewRate));
  task.blockEnd = static_cast<int32_t>(std::nearbyint(viewState.viewTimeTo * task.viewRate));
  clampBlock(ch);
  return true;
}

void printCursorValue(int ch) {
  double t = task.viewRate > 0 ? viewState.graphCursorIndex / task.viewRate : 0;
  std::string line = "Curs: " + numTextPadded(roundToDigits(t, 5), 10) + " " +
                     numTextPadded(roundToDigits(valueAt(ch, viewState.graphCursorIndex), 5), 10) +
                     " " + padRight(unitText(ch), 10) + " ";
  printCursorLine(line);
}

void printScreen() {
  drawHardcopyHeader("Uloha: ");
  drawGraphStatusLine(" " + blockText(task.blockStart, task.blockEnd, task.viewRate),
                      graphWindowColour);
  // The cursor line is taken off before the hardcopy so that it does not appear in the print. The
  // menu and status lines are drawn again afterwards, as the print had its own in their place.
  removeCursorLine();
  if (hardcopyService) hardcopyService();
  drawMenuLine();
  drawStatusLine();
}

// "N": fresh extremes and the default ranges for the block.
void normalise(int ch) {
  // The scan has to come first, because setViewFromData takes the value range from the extremes
  // stored in the channel record.
  scanChannelExtremes(ch);
  setViewFromData(ch, task.blockStart, task.blockEnd);
  redrawView(ch);
}

// "A": the whole record on the stored extremes.
void showAll(int ch) {
  // No scan of the samples here, unlike normalise: the value range comes from the extremes as they
  // were last stored.
  task.blockStart = 0;
  task.blockEnd = task.viewSampleCount - 1;
  clampBlock(ch);
  setViewFromData(ch, task.blockStart, task.blockEnd);
  redrawView(ch);
  viewState.compareChannel = -1;
}

// With a saved state, graphics mode is entered again just when it was left, and the state is then
// restored. Without one it is entered anew. The cursor line counts as gone either way, so the next
// toggle draws it instead of erasing.
void backToGraphics(const GraphState* state) {
  if (plat::video().mode != plat::VideoMode::graphics || !state) enterGraphScreen();
  if (state) restoreGraphState(*state);
  viewState.cursorLineShown = false;
  drawMenuLine();
  drawStatusLine();
}

// Selects the channel again before reading the count, as the samples may have changed. Two samples
// are the fewest that give a block two different ends; false makes command() end the view.
bool enoughSamples(int ch) {
  selectViewChannel(ch);
  return task.viewSampleCount >= 2;
}

// "Z": the block drawn with the mouse; the cursor moves into it when it fell outside.
void zoomToRubberBand(int ch) {
  if (rubberBandZoom(ch)) redrawView(ch);
  // The sum of both ends is formed in 64 bits, since it can exceed an int32_t in a long record.
  if (viewState.graphCursorIndex < task.blockStart || viewState.graphCursorIndex > task.blockEnd)
    viewState.graphCursorIndex =
        static_cast<int32_t>((static_cast<int64_t>(task.blockStart) + task.blockEnd) / 2);
}

// "I": the next of the four remark displays.
void cycleRemarkDisplay(int ch) {
  // The low two bits count 0, 1, 2, 3 and back to 0, while the higher bits stay: 7 becomes 4. Bit
  // 1 shows the task's remarks and bit 2 the channel's.
  int bits = ((task.remarkDisplay & 3) + 1) & 3;
  task.remarkDisplay = static_cast<int16_t>((task.remarkDisplay & ~3) | bits);
  plat::clearDevice();
  viewState.cursorLineShown = false;
  drawMenuLine();
  redrawView(ch);
}

// "D": the numbers of the channel from the cursor on; false when too few samples are left.
bool showNumericData(int ch) {
  plat::restoreCrtMode();
  // The numeric screen returns the sample it was left on. The count is checked before the clamp
  // below, which needs at least one sample for a valid upper bound.
  viewState.graphCursorIndex = graphlink::numericDataViewFrom(ch, viewState.graphCursorIndex);
  backToGraphics(nullptr);
  if (!enoughSamples(ch)) return false;
  viewState.graphCursorIndex = std::clamp(viewState.graphCursorIndex, 0, task.viewSampleCount - 1);
  normalise(ch);
  return true;
}

// "V" deletes inside the block, "O" outside it; false when too few samples are left.
bool deleteAroundBlock(int ch, uint8_t k) {
  if (!askDeletion()) {
    drawReadout(viewState.graphCursorIndex, 5, valueAt(ch, viewState.graphCursorIndex), ch);
    return true;
  }
  // Both ends are taken before the deletion, and showAll replaces the block afterwards. Channels
  // above 0 share one sample count, so their deletion names no channel, while channel 0 and below
  // are cut on their own.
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
  return true;
}

// "C" and a digit: recalibrate the channel on the sample under the cursor.
void recalibrateAtCursor(int ch) {
  uint8_t which = readCommandKey();
  if (which < '0' || which > '4') return;
  auto samples = heldSamples(ch);
  if (viewState.graphCursorIndex >= 0 &&
      static_cast<std::size_t>(viewState.graphCursorIndex) < samples.size()) {
    // A zero result from recalibrate is the case that marks the task as modified.
    if (!recalibrate(ch, samples[static_cast<std::size_t>(viewState.graphCursorIndex)],
                     which - '0'))
      task.taskModified = true;
  }
  normalise(ch);
}

// "F": the filter menu on the block; false when too few samples are left.
bool filterBlock(int ch) {
  plat::restoreCrtMode();
  // The menu gets the block as sample indexes. The extremes are scanned afresh afterwards, as
  // filtered samples no longer match the stored ones.
  runFilterMenu(ch, task.blockStart, task.blockEnd);
  backToGraphics(nullptr);
  if (!enoughSamples(ch)) return false;
  normalise(ch);
  return true;
}

// "S": the spectrum of the block, then back to this view as it was.
bool showBlockSpectrum(int ch) {
  GraphState state;
  // The state has to be saved before the spectrum opens its own graph. The redraw then keeps the
  // ranges of this view, where normalise would replace them.
  saveGraphState(state);
  openSpectrum(task.blockStart, task.blockEnd);
  backToGraphics(&state);
  if (!enoughSamples(ch)) return false;
  redrawView(ch);
  return true;
}

// "L" moves the block's start to the cursor, "P" its end.
void moveBlockBoundary(int ch, uint8_t k) {
  // A boundary on the other end would leave a block of one sample.
  if (k == 'L' && viewState.graphCursorIndex < task.blockEnd) {
    // The limit goes through seconds and back to an index, so the time axis and the block stay in
    // step. The value range is left alone and the curve keeps its vertical scale.
    viewState.viewTimeFrom = viewState.graphCursorIndex / task.viewRate;
    task.blockStart = static_cast<int32_t>(std::nearbyint(viewState.viewTimeFrom * task.viewRate));
  } else if (k == 'P' && viewState.graphCursorIndex > task.blockStart) {
    viewState.viewTimeTo = viewState.graphCursorIndex / task.viewRate;
    task.blockEnd = static_cast<int32_t>(std::nearbyint(viewState.viewTimeTo * task.viewRate));
  } else {
    return;
  }
  clampBlock(ch);
  redrawView(ch);
}

// A digit chooses the channel to compare with; with Alt the channels 11 to 20.
void chooseCompareChannel(uint8_t k) {
  // Receives every key command() has no branch for, so anything but a digit is dropped here. The
  // digit 0 stands for 10: 3 gives channel 3, Alt with 3 gives 13 and Alt with 0 gives 20.
  if (k < '0' || k > '9') return;
  int n = k == '0' ? 10 : k - '0';
  if (altPressed) n += 10;
  viewState.compareChannel = static_cast<int16_t>(n);
}

// One command key; false when the view ends.
bool command(int ch, uint8_t k, bool printMode) {
  switch (k) {
    case key::esc: return false;
    case key::backspace:
      printScreen();
      // In print mode a single hardcopy is the whole task, and false leaves the loop.
      if (printMode) return false;
      break;
    case key::end: sendFormFeed(); break;
    case key::del:
      gridTicksOnly = !gridTicksOnly;
      redrawView(ch);
      break;
    case 'Z': zoomToRubberBand(ch); break;
    case 'N': normalise(ch); break;
    case 'A': showAll(ch); break;
    case 'I': cycleRemarkDisplay(ch); break;
    case 'T': printCursorValue(ch); break;
    case 'D':
      if (!showNumericData(ch)) return false;
      break;
    case 'V':
    case 'O':
      if (!deleteAroundBlock(ch, k)) return false;
      break;
    case 'C': recalibrateAtCursor(ch); break;
    case 'F':
      if (!filterBlock(ch)) return false;
      break;
    case 'S':
      if (!showBlockSpectrum(ch)) return false;
      break;
    case 'L':
    case 'P': moveBlockBoundary(ch, k); break;
    default: chooseCompareChannel(k); break;
  }
  // Commands that did not return earlier are checked here as well, with the channel selected
  // again.
  return enoughSamples(ch);
}

}  // namespace

// Leaves a sixth of the data's range free above and below: values from 0 to 6 are shown from -1 to
// 7. Constant data gets 1 on each side. A calibration that reverses the sign makes hi smaller than
// lo, and the min and max at the end put the range in order.
void setViewFromData(int channel, int32_t start, int32_t end) {
  const ChannelRecord& rec = task.channelTable[channel];
  double hi = levelToPhysical(channel, rec.dataMax);
  double lo = levelToPhysical(channel, rec.dataMin);
  double m = (hi - lo) / 6;
  if (std::fabs(m) < 1e-12) m = 1;
  viewState.viewTimeFrom = task.viewRate > 0 ? start / task.viewRate : 0;
  viewState.viewTimeTo = task.viewRate > 0 ? end / task.viewRate : 1;
  double a = lo - m, b = hi + m;
  viewState.viewValueFrom = std::min(a, b);
  viewState.viewValueTo = std::max(a, b);
}

// Expects graphics mode to be on already. It returns without drawing for the template channel, for
// fewer than two samples and for a block whose ends are not in order.
void runChannelView(bool printMode) {
  HelpScope help(HelpTopic::channelView);
  const int ch = task.currentChannel;
  if (!ChannelTable::valid(ch) || ch == kTemplateIndex) return;
  selectViewChannel(ch);
  // Equal ends mean that no block is marked, so the whole record is taken.
  if (task.blockStart == task.blockEnd) {
    task.blockStart = 0;
    task.blockEnd = task.viewSampleCount - 1;
    clampBlock(ch);
  }
  if (task.viewSampleCount < 2 || task.blockStart >= task.blockEnd) return;
  flushKeys();
  viewState.cursorLineShown = false;
  computeLayout(ch);
  drawMenuLine();
  setViewFromData(ch, task.blockStart, task.blockEnd);
  redrawView(ch);
  viewState.graphCursorStep = 1;
  // With keepGraphCursor set, the cursor appears at once at its former sample, moved into the
  // block if need be; otherwise it starts hidden in the middle.
  if (task.keepGraphCursor != 0) {
    viewState.graphCursorShown = true;
  } else {
    viewState.graphCursorShown = false;
    viewState.graphCursorIndex =
        static_cast<int32_t>((static_cast<int64_t>(task.blockStart) + task.blockEnd) / 2);
  }
  viewState.graphCursorIndex =
      std::clamp(viewState.graphCursorIndex, task.blockStart, task.blockEnd);
  viewState.compareChannel = -1;
  for (;;) {
    // Each pass continues the curve from curveProgress. After an interruption the key is served
    // first, and the next pass draws on unless a redraw has started the curve over.
    if (viewState.curvePending) {
      if (task.keepGraphCursor == 0) viewState.graphCursorShown = false;
      if (drawCurvePart(ch, viewState.curveProgress, viewState.curvePen, true))
        viewState.curvePending = false;
    }
    // The comparison curve waits until the main one is complete, then runs to its end without
    // interruption. A number above adChannelCount is ignored.
    if (!viewState.curvePending && viewState.compareChannel >= 1 &&
        viewState.compareChannel <= task.adChannelCount) {
      int32_t from = task.blockStart;
      CurvePen pen;
      drawCurvePart(viewState.compareChannel, from, pen, false);
      viewState.compareChannel = -1;
    }
    if (viewState.graphCursorShown) {
      if (!viewState.cursorLineShown) toggleCursorLine();
      plotViewport(true);
      drawReadout(viewState.graphCursorIndex, 5, valueAt(ch, viewState.graphCursorIndex), ch);
    }
    int dx = 0, dy = 0;
    uint8_t k = 0;
    bool fresh = true;
    if (printMode) {
      // Print mode supplies the hardcopy key itself, so the loop runs once and waits for nobody.
      k = key::backspace;
    } else {
      do {
        readNavigationBurst(viewState.graphPlotHeight, 16, dx, dy, k, kCommandKeys, fresh);
      } while (dx == 0 && k == 0);
    }
    // Has to happen while graphCursorIndex still has its old value, or the xor would draw a second
    // line instead of erasing the first.
    removeCursorLine();
    if (dx != 0) {
      viewState.graphCursorShown = true;
      if (fresh) viewState.graphCursorStep = 1;
      int64_t next = static_cast<int64_t>(viewState.graphCursorIndex) +
                     static_cast<int64_t>(viewState.graphCursorStep) * dx;
      // The step grows after the move, up to about a 25th of the block, so the first press moves
      // by exactly one sample. Running into an end of the block sets it back to 1.
      if (viewState.graphCursorStep < (task.blockEnd - task.blockStart) / 25)
        viewState.graphCursorStep = viewState.graphCursorStep * 4 / 3 + 1;
      if (next < task.blockStart || next > task.blockEnd) {
        next = std::clamp<int64_t>(next, task.blockStart, task.blockEnd);
        viewState.graphCursorStep = 1;
      }
      viewState.graphCursorIndex = static_cast<int32_t>(next);
    }
    if (k != 0 && !command(ch, k, printMode)) break;
  }
  removeCursorLine();
}

// The channel and its sample count are checked before the switch to graphics, so a channel with
// nothing to draw leaves the text screen untouched.
void openChannelView(bool printMode) {
  if (!ChannelTable::valid(task.currentChannel) || task.currentChannel == kTemplateIndex) return;
  selectViewChannel(task.currentChannel);
  if (task.viewSampleCount < 2) return;
  fillRect(1, 1, 80, 25, attr::screen);
  if (!enterGraphScreen()) return;
  runChannelView(printMode);
  plat::restoreCrtMode();
}

// Each channel enters and leaves graphics on its own, and one with fewer than two samples is
// passed over. openChannelView works on currentChannel, so the user's choice is put back at the
// end.
void printAllChannelGraphs() {
  const int16_t previous = task.currentChannel;
  for (int ch = 1; ch <= task.adChannelCount; ++ch) {
    task.currentChannel = static_cast<int16_t>(ch);
    openChannelView(true);
  }
  task.currentChannel = previous;
}

// Unlike printAllChannelGraphs, this leaves ch as the current channel after the view closes.
void openChannelGraph(int ch) {
  task.currentChannel = static_cast<int16_t>(ch);
  openChannelView(false);
}

}  // namespace merak
