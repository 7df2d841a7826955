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
#include "platform/language.h"
#include "shell/services.h"
#include "task/task.h"
#include "ui/keys.h"
#include "ui/number_text.h"
#include "ui/task_texts.h"
#include "ui/help.h"

namespace merak {

int32_t cursorIndex = 0;
bool cursorVisible = false;
int32_t editorCursorStep = 1;
int16_t plotWidth = 0;
int16_t plotHeight = 0;
int16_t remarkOffset = 0;
double timeGridFirst = 0, timeGridStep = 1;
bool gridDrawn = false;
std::array<bool, 33> channelNeedsDraw{};
int16_t cursorBoxX = 508, cursorBoxY = 14;

void initGraphEditor() {
  cursorIndex = 0;
  cursorVisible = false;
  editorCursorStep = 1;
  plotWidth = plotHeight = remarkOffset = 0;
  timeGridFirst = 0;
  timeGridStep = 1;
  gridDrawn = false;
  channelNeedsDraw.fill(false);
  cursorBoxX = 508;
  cursorBoxY = 14;
}

namespace {

const char* const kMenuText =
    " L_hran P_hran Kan  Norm All  Meritko Info Data Graf  Vymaz_vidit vymaz_Ost  Tisk";
const char* const kHelpText =
    " \x1b \x1a kurzor   PgUp/PgDn \x18\x19 stredeni  1..9 vyber kanalu  ^H tisk  ^F FormFeed";
const std::string kCommandKeys = "123456789\bLPKNAMIGDVOT\x06\x1b";

int channelCount() { return std::clamp<int>(task.adChannelCount, 1, kMaxAdChannels); }

void drawMenuLine() {
  drawGraphMenuLine(0, 0, fullGraphLine(plat::tr(kMenuText)), graphMenuColour, graphMenuColour,
                    graphMenuColour, 0);
}

void drawStatusLine() {
  drawGraphStatusLine(padRight(plat::tr(kHelpText), graphScreenWidth() / 6 + 1 - 10) + plat::tr("ESC=konec  "),
                      graphMenuColour);
}

// The frame viewport: the plot's origin, not clipped.
void frameViewport() {
  plat::setViewPort(8, remarkOffset + 16, plotWidth + 8, plotHeight + remarkOffset + 36, false);
}
// The curves' viewport, clipped to the plot.
void curveViewport() {
  plat::setViewPort(8, remarkOffset + 16, plotWidth + 8, plotHeight + remarkOffset + 16, true);
}

void textTopLeft() {
  plat::setTextStyle(plat::defaultFont, plat::horizDir, 1);
  plat::setTextJustify(plat::leftText, plat::topText);
}

void computeLayout() {
  remarkOffset = 0;
  if (task.remarkDisplay & kEditorRemarkBit)
    for (int i = 2; i >= 0; --i)
      if (!task.taskRemarks[static_cast<std::size_t>(i)].empty()) {
        remarkOffset = static_cast<int16_t>(10 * (i + 1));
        break;
      }
  plotWidth = static_cast<int16_t>(graphScreenWidth() - 16);
  plotHeight = static_cast<int16_t>(graphScreenHeight() - 47 - remarkOffset);
}

void drawFrame() {
  computeLayout();
  frameViewport();
  plat::setWriteMode(plat::copyPut);
  plat::setLineStyle(plat::solidLn, 0, plat::normWidth);
  plat::setFillStyle(plat::solidFill, graphBackColour);
  plat::bar(-8, -remarkOffset - 5, plotWidth + 7, plotHeight + 20);
  plat::setColor(graphDrawColour);
  plat::setBkColor(graphBackColour);
  plat::rectangle(-7, -remarkOffset - 4, plotWidth + 6, plotHeight + 19);
  textTopLeft();
  if (task.remarkDisplay & kEditorRemarkBit)
    for (int i = 0; i < 3; ++i)
      if (!task.taskRemarks[static_cast<std::size_t>(i)].empty())
        drawGraphText(0, 10 * i - remarkOffset, task.taskRemarks[static_cast<std::size_t>(i)]);
}

void drawChannelLine() {
  frameViewport();
  plat::setFillStyle(plat::solidFill, graphBackColour);
  plat::bar(-2, plotHeight + 7, plotWidth - 1, plotHeight + 18);
  plat::setColor(graphDrawColour);
  plat::setBkColor(graphBackColour);
  textTopLeft();
  std::string description;
  describeChannel(description, 1, task.currentChannel);
  drawGraphText(0, plotHeight + 7,
                channelLabel(task.currentChannel) + " " + description + "  " +
                    blockText(task.blockStart, task.blockEnd, task.sampleRate));
}

void drawGrid() {
  const int w = plotWidth, h = plotHeight;
  frameViewport();
  plat::setWriteMode(plat::copyPut);
  plat::setColor(graphDrawColour);
  plat::setBkColor(graphBackColour);
  plat::setLineStyle(plat::userBitLn, 0x5555, plat::normWidth);
  plat::rectangle(0, 0, w, h);
  plat::setLineStyle(plat::userBitLn, 0x1010, plat::normWidth);
  drawYGrid(0, gridTicksOnly);
  plat::setLineStyle(plat::userBitLn, 0x1111, plat::normWidth);
  drawXGrid(timeGridFirst, gridTicksOnly);
  plat::setLineStyle(plat::userBitLn, 0x1111, plat::normWidth);
  drawXGrid(timeGridFirst + timeGridStep / 2, gridTicksOnly);
  plat::setLineStyle(plat::solidLn, 0, plat::normWidth);
  int16_t labelFont = graphLabelFontOn;
  graphLabelFontOn = 1;
  plat::setTextStyle(plat::defaultFont, plat::vertDir, 1);
  plat::setTextJustify(plat::centerText, plat::bottomText);
  drawXLabels(timeGridFirst, 10, 3);
  graphLabelFontOn = labelFont;
  plat::setTextStyle(plat::defaultFont, plat::horizDir, 1);
  plat::setTextJustify(plat::rightText, plat::topText);
  drawGraphText(w - 1, h + 2, " sec.");
  textTopLeft();
  gridDrawn = true;
}

int blockSpan() { return std::max(task.blockEnd - task.blockStart, 1); }

int cursorX() {
  return static_cast<int>(std::nearbyint(static_cast<double>(cursorIndex - task.blockStart) *
                                         plotWidth / blockSpan()));
}

// The cursor line is drawn in XOR: drawing it again removes it.
bool cursorLineShown = false;
void toggleCursorLine() {
  curveViewport();
  plat::setWriteMode(plat::xorPut);
  plat::setLineStyle(plat::solidLn, 0, plat::normWidth);
  plat::setColor(graphDrawColour);
  int x = cursorX();
  plat::line(x, 0, x, plotHeight);
  plat::setWriteMode(plat::copyPut);
  cursorLineShown = !cursorLineShown;
}
void removeCursorLine() {
  if (cursorLineShown) toggleCursorLine();
}

double sampleValue(int ch, int32_t i) {
  auto samples = channelSamples(ch);
  if (i < 0 || static_cast<std::size_t>(i) >= samples.size()) return 0;
  return levelToPhysical(ch, samples[static_cast<std::size_t>(i)]);
}

void drawCursorBox() {
  const int n = channelCount();
  plat::setViewPort(cursorBoxX, cursorBoxY, cursorBoxX + 131, cursorBoxY + n * 10 + 24, true);
  plat::setFillStyle(plat::solidFill, graphBackColour);
  plat::bar(0, 0, 131, n * 10 + 24);
  plat::setColor(graphDrawColour);
  plat::setBkColor(graphBackColour);
  plat::setLineStyle(plat::solidLn, 0, plat::normWidth);
  plat::rectangle(0, 0, 131, n * 10 + 24);
  textTopLeft();
  if (!drawReadoutLine(2, "Cursor: #" + std::to_string(cursorIndex), 21)) return;
  double t = task.sampleRate > 0 ? cursorIndex / task.sampleRate : 0;
  if (!drawReadoutLine(12, "T = " + numText(roundToDigits(t, 5), 10) + " sec.", 21)) return;
  for (int ch = 1; ch <= n; ++ch) {
    plat::setColor(task.channelTable[ch].colour);
    std::string line = intText(ch, 2) + ":" +
                       numText(roundToDigits(sampleValue(ch, cursorIndex), 4), 9) + " " +
                       unitText(ch);
    if (!drawReadoutLine(10 * ch + 12, line, 21)) return;
  }
}

// The rectangle under a box that leaves again.
struct SavedPixels {
  int x1 = 0, y1 = 0, x2 = -1, y2 = -1;
  std::vector<uint8_t> pixels;
};
SavedPixels savePixels(int x1, int y1, int x2, int y2) {
  SavedPixels s{x1, y1, std::min(x2, graphScreenWidth()), std::min(y2, graphScreenHeight()), {}};
  plat::setViewPort(0, 0, graphScreenWidth(), graphScreenHeight(), true);
  for (int y = s.y1; y <= s.y2; ++y)
    for (int x = s.x1; x <= s.x2; ++x) s.pixels.push_back(static_cast<uint8_t>(plat::getPixel(x, y)));
  return s;
}
void restorePixels(const SavedPixels& s) {
  plat::setViewPort(0, 0, graphScreenWidth(), graphScreenHeight(), true);
  std::size_t k = 0;
  for (int y = s.y1; y <= s.y2; ++y)
    for (int x = s.x1; x <= s.x2; ++x) plat::putPixel(x, y, s.pixels[k++]);
}

bool confirmDeletion() {
  SavedPixels under = savePixels(cursorBoxX, cursorBoxY, cursorBoxX + 131, cursorBoxY + 28);
  plat::setViewPort(cursorBoxX, cursorBoxY, cursorBoxX + 131, cursorBoxY + 28, true);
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

void eraseChannel(int ch) {
  drawChannelCurve(ch, graphBackColour, 0);
  drawChannelCurve(ch, graphBackColour, 1);
  channelNeedsDraw.fill(true);
  gridDrawn = false;
}

void drawingPass() {
  const int n = channelCount();
  for (int ch = 1; ch <= n; ++ch) {
    if (ch == task.currentChannel || !channelNeedsDraw[static_cast<std::size_t>(ch)]) continue;
    if (keyPressed()) continue;
    drawChannelCurve(ch, task.channelTable[ch].colour, 0);
    channelNeedsDraw[static_cast<std::size_t>(ch)] = false;
  }
  if (channelNeedsDraw[static_cast<std::size_t>(task.currentChannel)] && !keyPressed()) {
    drawChannelCurve(task.currentChannel, task.channelTable[task.currentChannel].colour, 0);
    drawChannelCurve(task.currentChannel, task.channelTable[task.currentChannel].colour, 1);
    channelNeedsDraw[static_cast<std::size_t>(task.currentChannel)] = false;
  }
  if (!gridDrawn && !keyPressed()) drawGrid();
}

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
  drawingPass();
}

int32_t clampToInt32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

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
    if (dy == 0 && k != 'U' && k != 'D' && k != 'N') continue;
    eraseChannel(task.currentChannel);
    const int64_t high = rec.viewHigh, low = rec.viewLow;
    const int64_t step = static_cast<int64_t>(std::nearbyint((high - low) / 20.0 + 1));
    int64_t newHigh = high, newLow = low;
    if (k == 'U' || k == 'D') {
      int64_t shift = (k == 'U') == (rec.sensitivity < 0) ? step : -step;
      newHigh += shift;
      newLow += shift;
    } else if (k == 'N') {
      newLow = converterFacts.adLevelMin;
      newHigh = converterFacts.adLevelMax;
    } else {
      while (std::abs(dy) > plotHeight / 8 && std::abs(dy) > 1) dy /= 2;
      auto samples = channelSamples(task.currentChannel);
      double s = cursorIndex >= 0 && static_cast<std::size_t>(cursorIndex) < samples.size()
                     ? samples[static_cast<std::size_t>(cursorIndex)]
                     : 0;
      newHigh = high + static_cast<int64_t>(std::nearbyint((high - s) * z * dy));
      newLow = low - static_cast<int64_t>(std::nearbyint((s - low) * z * dy));
    }
    rec.viewHigh = clampToInt32(newHigh);
    rec.viewLow = clampToInt32(newLow);
    task.taskModified = true;
  }
}

void printCursorValues() {
  double t = task.sampleRate > 0 ? cursorIndex / task.sampleRate : 0;
  std::string line = plat::tr("Graf: ") + numTextPadded(roundToDigits(t, 5), 10);
  for (int ch = 1; ch <= channelCount(); ++ch)
    line += numTextPadded(roundToDigits(sampleValue(ch, cursorIndex), 5), 10) + " ";
  printCursorLine(line);
}

void printScreen() {
  drawHardcopyHeader("");
  drawGraphStatusLine("", static_cast<uint8_t>((graphBackColour & 0x0F) * 17));
  removeCursorLine();
  if (hardcopyService) hardcopyService();
  drawMenuLine();
  drawStatusLine();
}

void redrawAll(int32_t start, int32_t end) {
  int32_t cursor = cursorIndex;
  plat::clearDevice();
  cursorLineShown = false;
  drawMenuLine();
  drawStatusLine();
  setGraphView(task.currentChannel, start, end);
  cursorIndex = std::clamp(cursor, task.blockStart, task.blockEnd);
}

void moveCursor(int dx, bool fresh) {
  if (!fresh)
    editorCursorStep = editorCursorStep * 4 / 3 + 1;
  else
    editorCursorStep = 1;
  int64_t next = static_cast<int64_t>(cursorIndex) + static_cast<int64_t>(dx) * editorCursorStep;
  cursorVisible = true;
  const int32_t span = task.blockEnd - task.blockStart;
  if (span / 20 / std::abs(dx) < editorCursorStep) editorCursorStep = span / std::abs(dx) / 20;
  if (next < task.blockStart) {
    next = task.blockStart;
    editorCursorStep = 1;
  } else if (next > task.blockEnd) {
    next = task.blockEnd;
    editorCursorStep = 1;
  }
  cursorIndex = static_cast<int32_t>(next);
}

void shiftWindow(int dy) {
  eraseChannel(task.currentChannel);
  editorCursorStep = 1;
  ChannelRecord& rec = task.channelTable[task.currentChannel];
  if (rec.sensitivity < 0) dy = -dy;
  int64_t shift = (static_cast<int64_t>(rec.viewHigh) - rec.viewLow) * dy / plotHeight;
  rec.viewLow = clampToInt32(rec.viewLow + shift);
  rec.viewHigh = clampToInt32(rec.viewHigh + shift);
  task.taskModified = true;
}

// One command key; false when the editor ends.
bool command(uint8_t k) {
  const int ch = task.currentChannel;
  const int32_t start = task.blockStart, end = task.blockEnd;
  switch (k) {
    case key::esc: return false;
    case key::backspace: printScreen(); break;
    case key::end: sendFormFeed(); break;
    // A block keeps at least two samples: a boundary at the other end would leave one.
    case 'L':
      if (cursorVisible && cursorIndex > start && cursorIndex < end)
        setGraphView(ch, cursorIndex, end);
      break;
    case 'P':
      if (cursorVisible && cursorIndex < end && cursorIndex > start)
        setGraphView(ch, start, cursorIndex);
      break;
    case 'K':
      if (channelCount() >= 2) {
        chooseChannelOnScreen();
        drawMenuLine();
        drawStatusLine();
      }
      break;
    case 'N': {
      scanChannelExtremes(ch);
      ChannelRecord& rec = task.channelTable[ch];
      if (rec.viewHigh < rec.dataMax) rec.viewHigh = rec.dataMax;
      if (rec.viewLow > rec.dataMin) rec.viewLow = rec.dataMin;
      setGraphView(ch, start, end);
      cursorVisible = false;
      break;
    }
    case 'A':
      setGraphView(ch, 0, task.sampleCount - 1);
      cursorVisible = false;
      break;
    case 'M':
      scaleDialog();
      cursorVisible = false;
      redrawAll(start, end);
      break;
    case 'I':
      task.remarkDisplay = static_cast<int16_t>(task.remarkDisplay ^ kEditorRemarkBit);
      redrawAll(start, end);
      break;
    case 'G': {
      plat::clearDevice();
      cursorLineShown = false;
      runChannelView(false);
      task.blockStart = start;
      task.blockEnd = end;
      if (task.sampleCount >= 2) redrawAll(start, end);
      break;
    }
    case 'D': {
      GraphState state;
      saveGraphState(state);
      plat::restoreCrtMode();
      cursorIndex = graphlink::numericDataViewFrom(ch, cursorIndex);
      enterGraphScreen();
      restoreGraphState(state);
      redrawAll(start, end);
      break;
    }
    case 'V':
      if (cursorVisible && end - start < task.sampleCount - 10 && confirmDeletion()) {
        graphlink::deleteInsideBlock(start, end);
        task.taskModified = true;
        setGraphView(ch, 0, task.sampleCount - 1);
      }
      break;
    case 'O':
      if (cursorVisible && end - start > 10 && confirmDeletion()) {
        graphlink::deleteOutsideBlock(start, end);
        task.taskModified = true;
        setGraphView(ch, 0, task.sampleCount - 1);
      }
      break;
    case 'T':
      if (cursorVisible) {
        printCursorValues();
        drawStatusLine();
      }
      break;
    default:
      if (k >= '1' && k <= '9') {
        int digit = k - '0';
        if (digit <= channelCount() && digit != task.currentChannel) {
          eraseChannel(task.currentChannel);
          task.currentChannel = static_cast<int16_t>(digit);
          drawChannelLine();
        }
      }
      break;
  }
  return task.sampleCount >= 2;
}

}  // namespace

void setGraphView(int channel, int32_t newStart, int32_t newEnd) {
  task.blockStart = newStart;
  task.blockEnd = newEnd;
  selectViewChannel(channel);
  drawFrame();
  cursorLineShown = false;  // the frame's bar covered it
  drawChannelLine();
  const double t0 = task.sampleRate > 0 ? task.blockStart / task.sampleRate : 0;
  const double t1 = task.sampleRate > 0 ? task.blockEnd / task.sampleRate : 1;
  setScale(t0, 0, t1, plotHeight, plotWidth - 1, plotHeight, false, false);
  int count = plotWidth / 80;
  niceStep(t0, t1, count, timeGridFirst, timeGridStep);
  setGrid(timeGridStep, 25, count + 1, plotHeight / 25, t0, 0, t1, plotHeight, t0, 2);
  gridDrawn = false;
  channelNeedsDraw.fill(true);
  cursorIndex = static_cast<int32_t>((static_cast<int64_t>(task.blockStart) + task.blockEnd) / 2);
}

void drawChannelCurve(int channel, int colour, int yOffset) {
  const ChannelRecord& rec = task.channelTable[channel];
  double top = rec.viewHigh, bottom = rec.viewLow;
  if (rec.sensitivity < 0) std::swap(top, bottom);
  const double f = top == bottom ? 1.0 : plotHeight / (top - bottom);
  const int64_t start = task.blockStart, span = blockSpan(), w = plotWidth;
  curveViewport();
  plat::setWriteMode(plat::copyPut);
  plat::setLineStyle(plat::solidLn, 0, plat::normWidth);
  plat::setColor(colour);
  CurvePen pen;
  drawCurveColumns(
      channelSamples(channel), task.blockStart, std::min(task.blockEnd, task.sampleCount - 1),
      [&](int32_t i) { return static_cast<int>((i - start) * w / span); },
      [&](int16_t level) {
        double d = std::clamp((top - level) * f, -1.0, 1024.0);
        return static_cast<int>(std::nearbyint(d)) + yOffset;
      },
      pen, [] { return false; });
}

void runGraphEditor() {
  HelpScope help(HelpTopic::graphEditor);
  if (task.adChannelCount < 1) return;
  task.currentChannel =
      static_cast<int16_t>(std::clamp<int>(task.currentChannel, 1, channelCount()));
  selectViewChannel(task.currentChannel);
  if (task.sampleCount < 2 || !haveData()) return;
  if (task.blockStart >= task.blockEnd) {
    task.blockStart = 0;
    task.blockEnd = task.sampleCount - 1;
  }
  if (!enterGraphScreen()) return;
  cursorLineShown = false;
  computeLayout();
  drawStatusLine();
  drawMenuLine();
  setGraphView(task.currentChannel, task.blockStart, task.blockEnd);
  editorCursorStep = 1;
  cursorVisible = false;
  for (;;) {
    drawingPass();
    if (cursorVisible) {
      if (!cursorLineShown) toggleCursorLine();
      drawCursorBox();
    }
    int dx = 0, dy = 0;
    uint8_t k = 0;
    bool fresh = true;
    do {
      readNavigationBurst(plotHeight, 16, dx, dy, k, kCommandKeys, fresh);
    } while (dx == 0 && dy == 0 && k == 0);
    removeCursorLine();
    if (dx != 0) moveCursor(dx, fresh);
    if (dy != 0) shiftWindow(dy);
    if (k != 0 && !command(k)) break;
  }
  plat::restoreCrtMode();
}

}  // namespace merak
