/*
 * Shows the curves of all measured channels over the block on one screen and lets the user move a
 * cursor, scroll or zoom the levels, change the block, delete samples and print. The main loop in
 * runGraphEditor draws what is stale, waits for a burst of movement or a command key, and acts on
 * it. Most actions draw no curves themselves: they change the block or the channel's view limits
 * and mark curves and grid stale in editorState, and drawingPass catches up when no key is
 * waiting. A curve must be erased before its limits change, because erasing means drawing it again
 * from the same values.
 */
#include "graphs/graph_editor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "graphs/axis_scale.h"
#include "graphs/channel_view.h"
#include "graphs/curve_drawing.h"
#include "graphs/graph_screen_tools.h"
#include "graphs/graph_text.h"
#include "graphs/graph_view_links.h"
#include "platform/dos/sound.h"
#include "platform/graphics/graphics.h"
#include "task/acquisition_services.h"
#include "graphs/hardcopy.h"
#include "platform/language.h"
#include "task/task.h"
#include "ui/keys.h"
#include "text/number_text.h"
#include "task/task_texts.h"
#include "ui/channel_list.h"
#include "ui/help.h"

namespace merak {

GraphEditorState editorState;

void initGraphEditor() { editorState = {}; }

namespace {

// The capital letter in each entry is the key that command() acts on.
const char* const kMenuText =
    " L_hran P_hran Kan  Norm All  Meritko Info Data Graf  Vymaz_vidit vymaz_Ost  Tisk";
const char* const kHelpText =
    " \x1b \x1a kurzor   PgUp/PgDn \x18\x19 stredeni  1..9 vyber kanalu  ^H tisk  ^F FormFeed";
// Handed to readNavigationBurst by the main loop. A new letter command belongs here as well as in
// the switch of command().
const std::string kCommandKeys = "123456789\bLPKNAMIGDVOT\x06\x1b";

// At least 1 even when the task has no channels, and never above kMaxAdChannels, so loops over
// 1..n stay within that limit.
int channelCount() { return std::clamp<int>(task.adChannelCount, 1, kMaxAdChannels); }

void drawMenuLine() {
  drawGraphMenuLine(0, 0, fullGraphLine(plat::tr(kMenuText)), graphMenuColour, graphMenuColour,
                    graphMenuColour, 0);
}

void drawStatusLine() {
  // The padding puts the Esc hint near the right edge: on a screen 640 wide the help text is
  // filled to 640 / 6 + 1 - 10 = 97 characters.
  drawGraphStatusLine(padRight(plat::tr(kHelpText), graphScreenWidth() / 6 + 1 - 10) + plat::tr("ESC=konec  "),
                      graphMenuColour);
}

// The frame viewport: the plot's origin, not clipped.
void frameViewport() {
  // Frame, remarks, labels and channel line lie outside the plot at negative or large coordinates,
  // so clipping has to be off here.
  plat::setViewPort(8, editorState.remarkOffset + 16, editorState.plotWidth + 8,
                    editorState.plotHeight + editorState.remarkOffset + 36, false);
}
// The curves' viewport, clipped to the plot.
void curveViewport() {
  // Same origin as the frame viewport, so a plot coordinate means the same pixel in both; only the
  // clipping and the bottom edge differ.
  plat::setViewPort(8, editorState.remarkOffset + 16, editorState.plotWidth + 8,
                    editorState.plotHeight + editorState.remarkOffset + 16, true);
}

void textTopLeft() {
  plat::setTextStyle(plat::defaultFont, plat::horizDir, 1);
  plat::setTextJustify(plat::leftText, plat::topText);
}

// The last remark in use decides the space above the plot, 10 pixels a row. If only the third is
// filled the offset is still 30, because drawFrame puts each remark in its own fixed row. A 640 by
// 480 screen without remarks gives a plot of 624 by 433.
void computeLayout() {
  editorState.remarkOffset = 0;
  if (task.remarkDisplay & kEditorRemarkBit)
    for (int i = 2; i >= 0; --i)
      if (!task.taskRemarks[static_cast<std::size_t>(i)].empty()) {
        editorState.remarkOffset = static_cast<int16_t>(10 * (i + 1));
        break;
      }
  editorState.plotWidth = static_cast<int16_t>(graphScreenWidth() - 16);
  editorState.plotHeight =
      static_cast<int16_t>(graphScreenHeight() - 47 - editorState.remarkOffset);
}

void drawFrame() {
  // The layout comes first because the remarks may have been switched on or off since the last
  // frame, and everything below depends on the plot's size.
  computeLayout();
  frameViewport();
  plat::setWriteMode(plat::copyPut);
  plat::setLineStyle(plat::solidLn, 0, plat::normWidth);
  plat::setFillStyle(plat::solidFill, graphBackColour);
  // Wipes the whole area of remarks, plot and labels, so callers need not erase old curves or the
  // cursor line one by one.
  plat::bar(-8, -editorState.remarkOffset - 5, editorState.plotWidth + 7,
            editorState.plotHeight + 20);
  plat::setColor(graphDrawColour);
  plat::setBkColor(graphBackColour);
  plat::rectangle(-7, -editorState.remarkOffset - 4, editorState.plotWidth + 6,
                  editorState.plotHeight + 19);
  textTopLeft();
  if (task.remarkDisplay & kEditorRemarkBit)
    for (int i = 0; i < 3; ++i)
      if (!task.taskRemarks[static_cast<std::size_t>(i)].empty())
        drawGraphText(0, 10 * i - editorState.remarkOffset,
                      task.taskRemarks[static_cast<std::size_t>(i)]);
}

void drawChannelLine() {
  frameViewport();
  plat::setFillStyle(plat::solidFill, graphBackColour);
  plat::bar(-2, editorState.plotHeight + 7, editorState.plotWidth - 1, editorState.plotHeight + 18);
  plat::setColor(graphDrawColour);
  plat::setBkColor(graphBackColour);
  textTopLeft();
  std::string description;
  describeChannel(description, 1, task.currentChannel);
  drawGraphText(0, editorState.plotHeight + 7,
                channelLabel(task.currentChannel) + " " + description + "  " +
                    blockText(task.blockStart, task.blockEnd, task.sampleRate));
}

// Relies on the scale and grid that setGraphView has set up, and on timeGridFirst and timeGridStep
// from there.
void drawGrid() {
  const int w = editorState.plotWidth, h = editorState.plotHeight;
  frameViewport();
  plat::setWriteMode(plat::copyPut);
  plat::setColor(graphDrawColour);
  plat::setBkColor(graphBackColour);
  plat::setLineStyle(plat::userBitLn, 0x5555, plat::normWidth);
  plat::rectangle(0, 0, w, h);
  plat::setLineStyle(plat::userBitLn, 0x1010, plat::normWidth);
  drawYGrid(0, gridTicksOnly);
  plat::setLineStyle(plat::userBitLn, 0x1111, plat::normWidth);
  drawXGrid(editorState.timeGridFirst, gridTicksOnly);
  plat::setLineStyle(plat::userBitLn, 0x1111, plat::normWidth);
  // The second set of time marks lies half a step after the first, midway between the labelled
  // ones.
  drawXGrid(editorState.timeGridFirst + editorState.timeGridStep / 2, gridTicksOnly);
  plat::setLineStyle(plat::solidLn, 0, plat::normWidth);
  // The label font switch is shared with the other graph code, so its value is kept and put back
  // after the time labels.
  int16_t labelFont = graphLabelFontOn;
  graphLabelFontOn = 1;
  plat::setTextStyle(plat::defaultFont, plat::vertDir, 1);
  plat::setTextJustify(plat::centerText, plat::bottomText);
  drawXLabels(editorState.timeGridFirst, 10, 3);
  graphLabelFontOn = labelFont;
  plat::setTextStyle(plat::defaultFont, plat::horizDir, 1);
  plat::setTextJustify(plat::rightText, plat::topText);
  drawGraphText(w - 1, h + 2, " sec.");
  textTopLeft();
  editorState.gridDrawn = true;
}

// At least 1, since cursorX and drawChannelCurve divide by it.
int blockSpan() { return std::max(task.blockEnd - task.blockStart, 1); }

// The cursor's plot column: with a block of 1000..3000, a plot 624 wide and the cursor at 2000 it
// is 1000 * 624 / 2000 = 312. The product is formed in double, so long blocks do not overflow.
int cursorX() {
  return static_cast<int>(
      std::nearbyint(static_cast<double>(editorState.cursorIndex - task.blockStart) *
                     editorState.plotWidth / blockSpan()));
}

// XOR drawing removes the line only at the column where it was drawn. Cursor, block and plot width
// must therefore not change while the line is shown, unless the screen under it is wiped and
// cursorLineShown is cleared.
void toggleCursorLine() {
  curveViewport();
  plat::setWriteMode(plat::xorPut);
  plat::setLineStyle(plat::solidLn, 0, plat::normWidth);
  plat::setColor(graphDrawColour);
  int x = cursorX();
  plat::line(x, 0, x, editorState.plotHeight);
  plat::setWriteMode(plat::copyPut);
  editorState.cursorLineShown = !editorState.cursorLineShown;
}
// The test matters: toggling a line that is not shown would draw one.
void removeCursorLine() {
  if (editorState.cursorLineShown) toggleCursorLine();
}

// An index outside the channel's samples reads as 0, so readout and printing need no check of
// their own.
double sampleValue(int ch, int32_t i) {
  auto samples = channelSamples(ch);
  if (i < 0 || static_cast<std::size_t>(i) >= samples.size()) return 0;
  return levelToPhysical(ch, samples[static_cast<std::size_t>(i)]);
}

// Two rows for index and time, then one per channel, 10 pixels each: 4 channels make a box 64
// high. When drawReadoutLine returns false the box stays unfinished; the main loop draws it again
// on its next round while the cursor is visible.
void drawCursorBox() {
  const int n = channelCount();
  plat::setViewPort(editorState.cursorBoxX, editorState.cursorBoxY, editorState.cursorBoxX + 131,
                    editorState.cursorBoxY + n * 10 + 24, true);
  plat::setFillStyle(plat::solidFill, graphBackColour);
  plat::bar(0, 0, 131, n * 10 + 24);
  plat::setColor(graphDrawColour);
  plat::setBkColor(graphBackColour);
  plat::setLineStyle(plat::solidLn, 0, plat::normWidth);
  plat::rectangle(0, 0, 131, n * 10 + 24);
  textTopLeft();
  if (!drawReadoutLine(2, "Cursor: #" + std::to_string(editorState.cursorIndex), 21)) return;
  // Time counts from sample 0 of the record, not from the start of the block; without a sample
  // rate it is 0.
  double t = task.sampleRate > 0 ? editorState.cursorIndex / task.sampleRate : 0;
  if (!drawReadoutLine(12, "T = " + numText(roundToDigits(t, 5), 10) + " sec.", 21)) return;
  for (int ch = 1; ch <= n; ++ch) {
    plat::setColor(task.channelTable[ch].colour);
    std::string line = intText(ch, 2) + ":" +
                       numText(roundToDigits(sampleValue(ch, editorState.cursorIndex), 4), 9) +
                       " " + unitText(ch);
    if (!drawReadoutLine(10 * ch + 12, line, 21)) return;
  }
}

// The rectangle under a box that leaves again.
struct SavedPixels {
  // Both corners are inclusive, so the default of -1 for x2 and y2 describes an empty rectangle.
  int x1 = 0, y1 = 0, x2 = -1, y2 = -1;
  std::vector<uint8_t> pixels;
};
// Stores the pixels row by row, one byte each; restorePixels must walk in the same order. The
// deletion box of 132 by 29 takes 3828 bytes when it fits on the screen.
SavedPixels savePixels(int x1, int y1, int x2, int y2) {
  SavedPixels s{x1, y1, std::min(x2, graphScreenWidth()), std::min(y2, graphScreenHeight()), {}};
  plat::setViewPort(0, 0, graphScreenWidth(), graphScreenHeight(), true);
  for (int y = s.y1; y <= s.y2; ++y)
    for (int x = s.x1; x <= s.x2; ++x) s.pixels.push_back(static_cast<uint8_t>(plat::getPixel(x, y)));
  return s;
}
// Leaves the viewport at the full screen, so whatever draws next has to set its own.
void restorePixels(const SavedPixels& s) {
  plat::setViewPort(0, 0, graphScreenWidth(), graphScreenHeight(), true);
  std::size_t k = 0;
  for (int y = s.y1; y <= s.y2; ++y)
    for (int x = s.x1; x <= s.x2; ++x) plat::putPixel(x, y, s.pixels[k++]);
}

bool confirmDeletion() {
  // Saved before the box is painted, so the readout or curves under it come back without a redraw,
  // whatever the answer.
  SavedPixels under = savePixels(editorState.cursorBoxX, editorState.cursorBoxY,
                                 editorState.cursorBoxX + 131, editorState.cursorBoxY + 28);
  plat::setViewPort(editorState.cursorBoxX, editorState.cursorBoxY, editorState.cursorBoxX + 131,
                    editorState.cursorBoxY + 28, true);
  plat::setFillStyle(plat::solidFill, graphBackColour);
  plat::bar(0, 0, 131, 28);
  plat::setColor(graphDrawColour);
  plat::setBkColor(graphBackColour);
  plat::setLineStyle(plat::solidLn, 0, plat::normWidth);
  plat::rectangle(0, 0, 131, 28);
  textTopLeft();
  drawGraphText(3, 3, "   Opravdu zrusit?");
  drawGraphText(3, 12, "      [a/n] [N]   ");
  plat::delay(100);
  bool yes = readYesAnswer();
  restorePixels(under);
  return yes;
}

// Paints the curve in the background colour at both offsets, because the current channel is drawn
// twice, one row apart, to look thicker. This also cuts gaps into crossing curves and the grid,
// hence all of them are marked stale. Call it while the view limits still have the values the
// curve was drawn with.
void eraseChannel(int ch) {
  drawChannelCurve(ch, graphBackColour, 0);
  drawChannelCurve(ch, graphBackColour, 1);
  editorState.channelNeedsDraw.fill(true);
  editorState.gridDrawn = false;
}

// Draws the stale curves with the current channel after the others, so that it lies on top, and
// the grid last.
void drawingPass() {
  const int n = channelCount();
  for (int ch = 1; ch <= n; ++ch) {
    if (ch == task.currentChannel || !editorState.channelNeedsDraw[static_cast<std::size_t>(ch)])
      continue;
    // A waiting key postpones the drawing: the flag stays set and a later pass picks the curve up,
    // so held keys are not slowed by full redraws.
    if (keyPressed()) continue;
    drawChannelCurve(ch, task.channelTable[ch].colour, 0);
    editorState.channelNeedsDraw[static_cast<std::size_t>(ch)] = false;
  }
  if (editorState.channelNeedsDraw[static_cast<std::size_t>(task.currentChannel)] &&
      !keyPressed()) {
    drawChannelCurve(task.currentChannel, task.channelTable[task.currentChannel].colour, 0);
    drawChannelCurve(task.currentChannel, task.channelTable[task.currentChannel].colour, 1);
    editorState.channelNeedsDraw[static_cast<std::size_t>(task.currentChannel)] = false;
  }
  if (!editorState.gridDrawn && !keyPressed()) drawGrid();
}

// Works on the live graph: each choice takes effect at once and the next pass shows it thick. Up
// and down wrap round, so with 4 channels down from 4 goes to 1.
void chooseChannelOnScreen() {
  const int n = channelCount();
  const int atEntry = task.currentChannel;
  drawGraphStatusLine("\x18\x19 Home End  1..9  volba kanalu  Enter = potvrzeni a navrat",
                      graphMenuColour);
  for (;;) {
    drawingPass();
    uint8_t k = readCommandKey();
    int candidate = task.currentChannel;
    bool done = false;
    switch (k) {
      case key::home: candidate = 1; break;
      case key::end: candidate = n; break;
      case key::up:
      case key::pgUp: candidate = task.currentChannel <= 1 ? n : task.currentChannel - 1; break;
      case key::down:
      case key::pgDn: candidate = task.currentChannel >= n ? 1 : task.currentChannel + 1; break;
      case key::esc:
        // Esc goes through the same change below as any other choice, so the previewed curve is
        // erased before the channel from entry returns.
        candidate = atEntry;
        done = true;
        break;
      case key::enter: done = true; break;
      default:
        if (k >= '1' && k <= '9' && k - '0' <= n) candidate = k - '0';
        break;
    }
    if (candidate != task.currentChannel) {
      eraseChannel(task.currentChannel);
      task.currentChannel = static_cast<int16_t>(candidate);
      drawChannelLine();
    }
    if (done) break;
  }
  // The loop may have ended right after a change, so the curves it made stale are drawn here.
  drawingPass();
}

// View limits are computed in 64 bits and cut to the 32-bit range, so repeated zooming out or
// shifting stops at the limits instead of wrapping.
int32_t clampToInt32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Changes the view limits of the current channel key by key, redrawing after each. Enter and Esc
// both just leave; the changes made so far remain.
void scaleDialog() {
  drawGraphStatusLine(
      " \x18\x19 PgUp/PgDn: zvetseni/zmenseni  U-nahoru D-dolu N-normal   Enter=OK  Esc=ukoncit",
      graphMenuColour);
  ChannelRecord& rec = task.channelTable[task.currentChannel];
  constexpr double z = 0.025;
  for (;;) {
    drawingPass();
    uint8_t k = static_cast<uint8_t>(std::toupper(readCommandKey()));
    if (k == key::enter || k == key::esc) break;
    int dy = 0;
    switch (k) {
      case key::up: dy = -1; break;
      case key::down: dy = 1; break;
      case key::pgUp: dy = -16; break;
      case key::pgDn: dy = 16; break;
      default: break;
    }
    // Keys without a meaning here are dropped before the erase, which would otherwise cost a full
    // redraw for nothing.
    if (dy == 0 && k != 'U' && k != 'D' && k != 'N') continue;
    eraseChannel(task.currentChannel);
    const int64_t high = rec.viewHigh, low = rec.viewLow;
    // A twentieth of the range plus 1, so even an empty range moves: limits of -2048 and 2047 give
    // 4095 / 20 + 1, rounded to 206.
    const int64_t step = static_cast<int64_t>(std::nearbyint((high - low) / 20.0 + 1));
    int64_t newHigh = high, newLow = low;
    if (k == 'U' || k == 'D') {
      // Lowering both limits moves the curve up when sensitivity is not negative. With a negative
      // one the axis is turned over in drawChannelCurve, so the sign flips to keep U upward on the
      // screen.
      int64_t shift = (k == 'U') == (rec.sensitivity < 0) ? step : -step;
      newHigh += shift;
      newLow += shift;
    } else if (k == 'N') {
      newLow = converterFacts.adLevelMin;
      newHigh = converterFacts.adLevelMax;
    } else {
      while (std::abs(dy) > editorState.plotHeight / 8 && std::abs(dy) > 1) dy /= 2;
      auto samples = channelSamples(task.currentChannel);
      // The zoom is centred on the level under the cursor, or on level 0 when the cursor is
      // outside the samples.
      double s = editorState.cursorIndex >= 0 &&
                         static_cast<std::size_t>(editorState.cursorIndex) < samples.size()
                     ? samples[static_cast<std::size_t>(editorState.cursorIndex)]
                     : 0;
      // Each limit moves in proportion to its distance from the centre, which therefore keeps its
      // height on the screen. With limits 2000 and -2000, centre 1000 and PgUp (dy = -16) the
      // factor is -0.4: the limits become 1600 and -800, and the centre is still a quarter of the
      // way down.
      newHigh = high + static_cast<int64_t>(std::nearbyint((high - s) * z * dy));
      newLow = low - static_cast<int64_t>(std::nearbyint((s - low) * z * dy));
    }
    rec.viewHigh = clampToInt32(newHigh);
    rec.viewLow = clampToInt32(newLow);
    task.taskModified = true;
  }
}

void printCursorValues() {
  double t = task.sampleRate > 0 ? editorState.cursorIndex / task.sampleRate : 0;
  std::string line = plat::tr("Graf: ") + numTextPadded(roundToDigits(t, 5), 10);
  for (int ch = 1; ch <= channelCount(); ++ch)
    line += numTextPadded(roundToDigits(sampleValue(ch, editorState.cursorIndex), 5), 10) + " ";
  printCursorLine(line);
}

// Makes a hardcopy without the help text and the cursor line, then puts menu and status line back.
// The cursor line returns in the main loop's next round.
void printScreen() {
  drawHardcopyHeader("");
  // Times 17 copies the low four bits into the high four, for example 3 into 0x33, so both halves
  // of the colour are the background.
  drawGraphStatusLine("", static_cast<uint8_t>((graphBackColour & 0x0F) * 17));
  removeCursorLine();
  if (hardcopyService) hardcopyService();
  drawMenuLine();
  drawStatusLine();
}

void redrawAll(int32_t start, int32_t end) {
  // setGraphView centres the cursor, so its place is kept here and afterwards brought back,
  // limited to the block.
  int32_t cursor = editorState.cursorIndex;
  plat::clearDevice();
  // The cleared screen took the line with it; a flag left set would make the next removal draw a
  // line.
  editorState.cursorLineShown = false;
  drawMenuLine();
  drawStatusLine();
  setGraphView(task.currentChannel, start, end);
  editorState.cursorIndex = std::clamp(cursor, task.blockStart, task.blockEnd);
}

// A held key speeds up: the step runs 1, 2, 3, 5, 7, 10 and so on, and a fresh press starts again
// at 1. dx must not be 0, because the limit below divides by it; the main loop checks that.
void moveCursor(int dx, bool fresh) {
  if (!fresh)
    editorState.editorCursorStep = editorState.editorCursorStep * 4 / 3 + 1;
  else
    editorState.editorCursorStep = 1;
  int64_t next = static_cast<int64_t>(editorState.cursorIndex) +
                 static_cast<int64_t>(dx) * editorState.editorCursorStep;
  editorState.cursorVisible = true;
  const int32_t span = task.blockEnd - task.blockStart;
  // Limits a move to about a twentieth of the block. It acts after this move's target is computed,
  // so with 2000 samples and dx = 1 the step is cut to 100 and the next held move takes 134. In a
  // very short block the step may become 0; the + 1 above brings it back to 1.
  if (span / 20 / std::abs(dx) < editorState.editorCursorStep)
    editorState.editorCursorStep = span / std::abs(dx) / 20;
  if (next < task.blockStart) {
    next = task.blockStart;
    editorState.editorCursorStep = 1;
  } else if (next > task.blockEnd) {
    next = task.blockEnd;
    editorState.editorCursorStep = 1;
  }
  editorState.cursorIndex = static_cast<int32_t>(next);
}

// Scrolls the levels by dy pixel rows, converted with the current range: 4000 levels over 400 rows
// make 10 rows a shift of 100. Both limits move alike, so the zoom is kept unless one reaches the
// 32-bit bound.
void shiftWindow(int dy) {
  // The erase has to come before the limits change, or it would miss the curve on the screen.
  eraseChannel(task.currentChannel);
  editorState.editorCursorStep = 1;
  ChannelRecord& rec = task.channelTable[task.currentChannel];
  if (rec.sensitivity < 0) dy = -dy;
  int64_t shift = (static_cast<int64_t>(rec.viewHigh) - rec.viewLow) * dy / editorState.plotHeight;
  rec.viewLow = clampToInt32(rec.viewLow + shift);
  rec.viewHigh = clampToInt32(rec.viewHigh + shift);
  task.taskModified = true;
}

// "L" moves the block's start to the cursor, "P" its end; a block keeps at least two samples: a
// boundary at the other end would leave one.
void moveBlockBoundary(int ch, uint8_t k, int32_t start, int32_t end) {
  if (!editorState.cursorVisible || editorState.cursorIndex <= start ||
      editorState.cursorIndex >= end)
    return;
  // Either call centres the cursor in the new block: L at 400 in 0..1000 gives 400..1000 with the
  // cursor at 700.
  if (k == 'L')
    setGraphView(ch, editorState.cursorIndex, end);
  else
    setGraphView(ch, start, editorState.cursorIndex);
}

// "N": the view widened to the channel's fresh extremes.
void normaliseView(int ch, int32_t start, int32_t end) {
  // The view only grows: limits of -100..100 with data of -300..50 become -300..100. The scan has
  // to come first, since the comparisons read its results.
  scanChannelExtremes(ch);
  ChannelRecord& rec = task.channelTable[ch];
  if (rec.viewHigh < rec.dataMax) rec.viewHigh = rec.dataMax;
  if (rec.viewLow > rec.dataMin) rec.viewLow = rec.dataMin;
  setGraphView(ch, start, end);
  editorState.cursorVisible = false;
}

// "G": the channel view, then the editor again on its own block.
void showChannelView(int32_t start, int32_t end) {
  plat::clearDevice();
  editorState.cursorLineShown = false;
  runChannelView(false);
  // The channel view works on the same task block and may leave another one there, so the editor's
  // own is put back. With fewer than 2 samples left nothing is drawn and command() ends the
  // editor.
  task.blockStart = start;
  task.blockEnd = end;
  if (task.sampleCount >= 2) redrawAll(start, end);
}

// "D": the numbers of the channel from the cursor on, then the editor as it was.
void showNumericData(int ch, int32_t start, int32_t end) {
  // The graph state is saved before text mode and restored once graphics are back, and only then
  // is the screen redrawn.
  GraphState state;
  saveGraphState(state);
  plat::restoreCrtMode();
  // The numbers view returns the index where the cursor is to continue; redrawAll limits it to the
  // block.
  editorState.cursorIndex = graphlink::numericDataViewFrom(ch, editorState.cursorIndex);
  enterGraphScreen();
  restoreGraphState(state);
  redrawAll(start, end);
}

// "V" deletes the block, "O" all but the block; either leaves more than ten samples.
void deleteAroundBlock(int ch, uint8_t k, int32_t start, int32_t end) {
  const bool leavesEnough = k == 'V' ? end - start < task.sampleCount - 10 : end - start > 10;
  // The question stands last, so it appears only when the cursor is visible and the deletion would
  // be allowed.
  if (!editorState.cursorVisible || !leavesEnough || !confirmDeletion()) return;
  if (k == 'V')
    graphlink::deleteInsideBlock(start, end);
  else
    graphlink::deleteOutsideBlock(start, end);
  task.taskModified = true;
  // The old boundaries mean nothing after a deletion, so the block becomes everything that is
  // left.
  setGraphView(ch, 0, task.sampleCount - 1);
}

// A digit makes that channel the edited one.
void switchToChannel(uint8_t k) {
  if (k < '1' || k > '9') return;
  int digit = k - '0';
  if (digit > channelCount() || digit == task.currentChannel) return;
  // Erasing marks every curve stale, so the next pass draws the old channel thin again and the new
  // one thick.
  eraseChannel(task.currentChannel);
  task.currentChannel = static_cast<int16_t>(digit);
  drawChannelLine();
}

// One command key; false when the editor ends.
bool command(uint8_t k) {
  const int ch = task.currentChannel;
  // Copied before the handlers run, because several of them change the task's block and need the
  // old boundaries to return to.
  const int32_t start = task.blockStart, end = task.blockEnd;
  switch (k) {
    case key::esc: return false;
    case key::backspace: printScreen(); break;
    case key::end: sendFormFeed(); break;
    case 'L':
    case 'P': moveBlockBoundary(ch, k, start, end); break;
    case 'K':
      if (channelCount() >= 2) {
        chooseChannelOnScreen();
        // The channel choice wrote its own help over the status line.
        drawMenuLine();
        drawStatusLine();
      }
      break;
    case 'N': normaliseView(ch, start, end); break;
    case 'A':
      setGraphView(ch, 0, task.sampleCount - 1);
      editorState.cursorVisible = false;
      break;
    case 'M':
      scaleDialog();
      editorState.cursorVisible = false;
      redrawAll(start, end);
      break;
    case 'I':
      // The redraw recomputes the layout, so the plot shrinks or grows with the remarks.
      task.remarkDisplay = static_cast<int16_t>(task.remarkDisplay ^ kEditorRemarkBit);
      redrawAll(start, end);
      break;
    case 'G': showChannelView(start, end); break;
    case 'D': showNumericData(ch, start, end); break;
    case 'V':
    case 'O': deleteAroundBlock(ch, k, start, end); break;
    case 'T':
      if (editorState.cursorVisible) {
        printCursorValues();
        drawStatusLine();
      }
      break;
    default: switchToChannel(k); break;
  }
  // A deletion, here or in the channel view, may leave too few samples for a graph; the editor
  // then ends as with Esc.
  return task.sampleCount >= 2;
}

}  // namespace

// Makes a block and channel the current view: frame, scale and grid are set up at once, while
// curves and grid lines are only marked stale for drawingPass. drawFrame has to precede the scale,
// which uses the plot size it computes. The cursor goes to the middle of the block, so callers
// that want to keep it must restore it.
void setGraphView(int channel, int32_t newStart, int32_t newEnd) {
  task.blockStart = newStart;
  task.blockEnd = newEnd;
  selectViewChannel(channel);
  drawFrame();
  editorState.cursorLineShown = false;  // the frame's bar covered it
  drawChannelLine();
  const double t0 = task.sampleRate > 0 ? task.blockStart / task.sampleRate : 0;
  const double t1 = task.sampleRate > 0 ? task.blockEnd / task.sampleRate : 1;
  setScale(t0, 0, t1, editorState.plotHeight, editorState.plotWidth - 1, editorState.plotHeight,
           false, false);
  // About one time label per 80 pixels: a plot 624 wide asks niceStep for 7.
  int count = editorState.plotWidth / 80;
  niceStep(t0, t1, count, editorState.timeGridFirst, editorState.timeGridStep);
  setGrid(editorState.timeGridStep, 25, count + 1, editorState.plotHeight / 25, t0, 0, t1,
          editorState.plotHeight, t0, 2);
  editorState.gridDrawn = false;
  editorState.channelNeedsDraw.fill(true);
  // The sum is formed in 64 bits, because two large indices could overflow 32.
  editorState.cursorIndex =
      static_cast<int32_t>((static_cast<int64_t>(task.blockStart) + task.blockEnd) / 2);
}

// Draws the block's part of a channel in one colour, shifted down by yOffset rows. The same call
// in the background colour erases it, as long as block, limits and layout are unchanged.
void drawChannelCurve(int channel, int colour, int yOffset) {
  const ChannelRecord& rec = task.channelTable[channel];
  double top = rec.viewHigh, bottom = rec.viewLow;
  // A negative sensitivity turns the axis over, and f becomes negative with it. With limits of
  // -2000 and 2000 and height 400, level 1000 lies at row 100 normally; swapped, f is -0.1 and the
  // row is -3000 * -0.1 = 300.
  if (rec.sensitivity < 0) std::swap(top, bottom);
  // Equal limits would divide by zero, so the scale falls back to one row per level.
  const double f = top == bottom ? 1.0 : editorState.plotHeight / (top - bottom);
  // 64-bit on purpose: 10 million samples times 624 columns no longer fit in 32 bits.
  const int64_t start = task.blockStart, span = blockSpan(), w = editorState.plotWidth;
  curveViewport();
  plat::setWriteMode(plat::copyPut);
  plat::setLineStyle(plat::solidLn, 0, plat::normWidth);
  plat::setColor(colour);
  // A new pen for each call, so no line joins this curve to another channel's. The stop function
  // never says yes, which lets drawingPass clear the flag knowing the curve is complete.
  CurvePen pen;
  drawCurveColumns(
      channelSamples(channel), task.blockStart, std::min(task.blockEnd, task.sampleCount - 1),
      [&](int32_t i) { return static_cast<int>((i - start) * w / span); },
      [&](int16_t level) {
        // Keeps levels far outside the view from giving rows too large for int; the viewport clips
        // what lies beyond the plot.
        double d = std::clamp((top - level) * f, -1.0, 1024.0);
        return static_cast<int>(std::nearbyint(d)) + yOffset;
      },
      pen, [] { return false; });
}

void runGraphEditor() {
  HelpScope help(HelpTopic::graphEditor);
  if (task.adChannelCount < 1) return;
  // The current channel may be an excitation channel, numbered 0 or below, which has no place
  // among the measured curves.
  task.currentChannel =
      static_cast<int16_t>(std::clamp<int>(task.currentChannel, 1, channelCount()));
  selectViewChannel(task.currentChannel);
  if (task.sampleCount < 2 || !haveData()) return;
  // An empty or reversed block is replaced by the whole record.
  if (task.blockStart >= task.blockEnd) {
    task.blockStart = 0;
    task.blockEnd = task.sampleCount - 1;
  }
  if (!enterGraphScreen()) return;
  // The flag survives from an earlier run, whose line is no longer on this screen.
  editorState.cursorLineShown = false;
  computeLayout();
  drawStatusLine();
  drawMenuLine();
  setGraphView(task.currentChannel, task.blockStart, task.blockEnd);
  editorState.editorCursorStep = 1;
  // The cursor stays hidden until the first sideways move; boundaries, deletion and printing of
  // values do nothing before that.
  editorState.cursorVisible = false;
  for (;;) {
    drawingPass();
    if (editorState.cursorVisible) {
      if (!editorState.cursorLineShown) toggleCursorLine();
      drawCursorBox();
    }
    int dx = 0, dy = 0;
    uint8_t k = 0;
    bool fresh = true;
    do {
      readNavigationBurst(editorState.plotHeight, 16, dx, dy, k, kCommandKeys, fresh);
    } while (dx == 0 && dy == 0 && k == 0);
    // Removed while the cursor is still at its old column. The movement is applied before the key,
    // so a command in the same burst sees the moved cursor.
    removeCursorLine();
    if (dx != 0) moveCursor(dx, fresh);
    if (dy != 0) shiftWindow(dy);
    if (k != 0 && !command(k)) break;
  }
  plat::restoreCrtMode();
}

}  // namespace merak
