/*
 * Shows the histogram of a sample block on a graphics screen with cursor, zoom, smoothing and
 * printing, and provides its listings and its parameter form. runHistogram computes the global
 * histogram, hands control to the key loop of HistogramRun and empties the histogram at the end,
 * so the listings and header texts need a run in progress. Drawing is deferred: commands clear the
 * screen and set flags, and the loop draws what is pending while no key waits. The pixel scale is
 * shared by the graph routines, so it is set again before coordinates are converted. Cursor and
 * zoom marks are drawn in XOR mode and must be drawn a second time, unchanged, to disappear.
 */
#include "evaluation/histogram_screen.h"

#include <algorithm>
#include <cmath>

#include "evaluation/histogram.h"
#include "graphs/axis_scale.h"
#include "graphs/graph_screen_tools.h"
#include "graphs/hardcopy.h"
#include "graphs/graph_text.h"
#include "platform/graphics/graphics.h"
#include "task_dialogs/output_device.h"
#include "platform/language.h"
#include "task/acquisition_services.h"
#include "task/task.h"
#include "ui/field_editor.h"
#include "ui/io_error_text.h"
#include "ui/keys.h"
#include "ui/menu_bar.h"
#include "ui/messages.h"
#include "text/number_text.h"
#include "ui/pick_list.h"
#include "ui/screen.h"
#include "task/task_texts.h"
#include "ui/menu_positions.h"
#include "evaluation/results_csv.h"
#include "task/csv_table.h"
#include "ui/help.h"

namespace merak {

namespace {

// Colours of the graph screen's text lines (foreground in the low nibble).
constexpr uint8_t kHotColour = 0x74;
constexpr int kBoxWidth = 146, kBoxHeight = 38;
// Text columns are 6 pixels wide, so 23 of them take 138 pixels and fit the box width of 146. The
// cursor lines are padded to the same 23 columns.
constexpr int kBoxColumns = 23;

// The capital letters are the command keys handled in commands, so text and switch must change
// together.
const char* const kMenuText = " Zoom reDraw Norm vYhlazeni Tisk";
// The order of the items fixes the positions 1 to 3 that protocolMenu switches on.
const char* const kProtocolItems = " Pevny format  Vyber hodnot  jen Hlavicka ";

// ---- The graphics screen ------------------------------------------------------------------

int screenColumns() { return plat::getMaxX() / 6 + 1; }

// ---- The run ------------------------------------------------------------------------------

struct HistogramRun {
  int channel = 1;
  int32_t start = 0, end = 0;
  // Top, width and height of the plot in pixels; layout replaces these values before the first
  // drawing.
  int T = 24, W = 575, H = 401;
  // The visible part of the histogram, physical values across and counts upwards. Zoom and the two
  // view methods change it, and applyScale passes it to the graph routines.
  double xFrom = 0, xTo = 1, yFrom = 0, yTo = 1;
  // A class number, not a pixel, so the cursor stays on its class when the view changes.
  int cursor = 0;
  bool cursorShown = false;
  // Classes per arrow movement; it doubles while the arrows keep going one way.
  int step = 1;
  int previousDx = 0;
  // Set while the outline still has to be drawn, or was broken off by a key.
  bool outlineMarked = true;
  bool frameDrawn = false;
  bool leave = false;

  const Histogram& h() const { return histogram; }
  std::string unit() const { return unitText(channel); }

  // The plot starts 24 pixels down and gives up 10 more for each remark that is not empty: two
  // remarks make T = 44. The conditions must match those in drawFrame, or the remarks would run
  // into the plot. H depends on T and so comes last.
  void layout() {
    T = 24;
    const ChannelRecord& r = task.channelTable[channel];
    if (task.remarkDisplay & 1)
      for (const auto& line : task.taskRemarks)
        if (!line.empty()) T += 10;
    if (task.remarkDisplay & 2)
      for (const std::string* line : {&r.remark1, &r.remark2, &r.remark3})
        if (!line->empty()) T += 10;
    W = plat::getMaxX() + 1 - 65;
    H = plat::getMaxY() + 1 - 55 - T;
  }

  void fullView() {
    xFrom = h().histFrom;
    xTo = h().histTo;
    normView();
  }
  // Leaves 10 % of room above the highest class. When all counts are 0 the range would have no
  // height, so it becomes 0..1.
  void normView() {
    yFrom = 0;
    yTo = 1.1 * h().histMaxCount;
    if (yTo <= yFrom) yTo = yFrom + 1;
  }

  // Moves the origin to the plot's upper left corner. Frame, remarks and axis labels lie outside
  // the plot, at negative coordinates or below H, and therefore need clip = false.
  void plotViewport(bool clip) { plat::setViewPort(60, T, W + 60, T + H, clip); }

  // Needed before each group of pixel conversions, since the scale is not kept per screen and
  // other drawing may have replaced it.
  void applyScale() {
    setScale(xFrom, yFrom, xTo, yTo, W - 1, H, false, false);
  }

  void drawMenuLine() { drawGraphMenuLine(0, 0, padRight(plat::tr(kMenuText), screenColumns()), graphMenuColour, graphMenuColour, kHotColour, 0); }
  void drawStatus() {
    std::string help = plat::tr(" \x1b \x1a kurzor   [^H] Hardcopy  [^P] Protokol [^F] FormFeed");
    drawGraphStatusLine(padRight(help, screenColumns() - 10) + plat::tr("ESC=konec  "), graphMenuColour);
  }

  // Clears the plot area too, so axes and outline have to be drawn after it.
  void drawFrame() {
    const ChannelRecord& r = task.channelTable[channel];
    plotViewport(false);
    plat::setFillStyle(plat::solidFill, plat::getBkColor());
    // Down to the frame line and no further: the status line lies just below it.
    plat::bar(-60, 11 - T, W + 5, H + 44);
    plat::setColor(plat::getMaxColor());
    // Viewport row 11 - T is screen row 11, just below the menu line; the remarks go down from
    // there in steps of 10 pixels.
    int y = 11 - T;
    if (task.remarkDisplay & 1)
      for (const auto& line : task.taskRemarks)
        if (!line.empty()) {
          drawGraphText(-55, y + 9, " " + line);
          y += 10;
        }
    y += 2;
    if (task.remarkDisplay & 2)
      for (const std::string* line : {&r.remark1, &r.remark2, &r.remark3})
        if (!line->empty()) {
          drawGraphText(-55, y + 9, " " + *line);
          y += 10;
        }
    plat::setLineStyle(plat::solidLn, 0, plat::normWidth);
    plat::rectangle(-60, -7, W + 4, H + 44);
    plat::setFillStyle(plat::solidFill, plat::getBkColor());
    plat::bar(-58, H + 2, W - 1, H + 43);
    plat::setTextStyle(plat::smallFont, plat::horizDir, 4);
    plat::setTextJustify(plat::leftText, plat::topText);
    plat::outTextXY(-50, H + 18, channelLabel(channel) + "  " + blockText(start, end, task.viewRate) + " ");
    plat::outTextXY(-50, H + 30, histogramDescription(h(), start, end));
  }

  void drawAxes() {
    plotViewport(false);
    plat::setColor(plat::getMaxColor());
    plat::setLineStyle(plat::userBitLn, 0x5555, plat::normWidth);
    plat::rectangle(0, 0, W - 1, H);
    // Aims at one label per 80 pixels across, and upwards at one per twelfth of the screen height
    // but not closer than 18 pixels. A plot of 575 by 401 on a 480-pixel screen gives nx = 7 and
    // ny = 10.
    int nx = W / 80;
    int ny = H / std::max(18, (plat::getMaxY() + 1) / 12);
    double firstX = 0, stepX = 1, firstY = 0, stepY = 1;
    niceStep(xFrom, xTo, nx, firstX, stepX);
    niceStep(yFrom, yTo, ny, firstY, stepY);
    applyScale();
    // The last two arguments place the marks just outside the plot and are converted with the
    // scale set one line above.
    setGrid(stepX, stepY, nx + 1, ny + 1, xFrom, yFrom, xTo, yTo, pixelToX(-3), pixelToY(H + 2));
    plat::setTextStyle(plat::smallFont, plat::horizDir, 4);
    plat::setLineStyle(plat::userBitLn, 0x1010, plat::normWidth);
    drawYGrid(firstY, gridTicksOnly);
    // A second set of ticks half a step off the labelled ones; the labels use firstY alone.
    drawYGrid(firstY - stepY / 2, gridTicksOnly);
    plat::setTextJustify(plat::rightText, plat::centerText);
    drawYLabels(firstY, 8, 3);
    plat::setLineStyle(plat::userBitLn, 0x1111, plat::normWidth);
    drawXGrid(firstX, gridTicksOnly);
    drawXGrid(firstX - stepX / 2, gridTicksOnly);
    plat::setTextJustify(plat::centerText, plat::topText);
    drawXLabels(firstX, 10, 3);
    plat::setLineStyle(plat::solidLn, 0, plat::normWidth);
    plat::setTextJustify(plat::leftText, plat::topText);
    drawGraphText(W - 28, H - 12 + 9, unit());
    drawGraphText(2, 2 + 9, " [1] ");
  }

  // The outline, class by class; a waiting key leaves the rest for the next pass.
  void drawOutline() {
    // Clipping is on because the first and last classes drawn may reach beyond the plot after a
    // zoom.
    plotViewport(true);
    plat::setLineStyle(plat::solidLn, 0, plat::normWidth);
    plat::setWriteMode(plat::copyPut);
    plat::setColor(task.channelTable[channel].colour);
    applyScale();
    // The range is widened by a neighbouring class where there is one, so that bars cut by the
    // plot's edge are still drawn.
    int i0 = h().histClassOf(pixelToX(0));
    if (i0 > 1) --i0;
    int i1 = std::min(h().histClassOf(pixelToX(W)) + 1, h().n);
    int x = xToPixel(h().histClassLeftEdge(i0)), y = yToPixel(0);
    outlineMarked = false;
    for (int i = i0; i <= i1; ++i) {
      // The mark makes drawPending call again, and that call starts over at i0. Drawing over
      // finished bars in copy mode changes nothing.
      if (keyPressed()) {
        outlineMarked = true;
        break;
      }
      int top = yToPixel(h().histCounts[static_cast<std::size_t>(i)]);
      // For the last class this asks for the edge of class n + 1, which the edge formula gives
      // without reading a counter.
      int next = xToPixel(h().histClassLeftEdge(i + 1));
      plat::line(x, y, x, top);
      plat::line(x, top, next, top);
      x = next;
      y = top;
    }
  }

  // Draws just the two text lines and leaves frame, axes and outline to drawPending, so a quick
  // series of commands need not wait for full drawings. The cursor line is wiped with the rest;
  // cursorShown must be false, or the next toggle would be out of step.
  void redrawAll() {
    cursorShown = false;
    plat::setViewPort(0, 0, plat::getMaxX(), plat::getMaxY(), true);
    plat::clearViewPort();
    drawMenuLine();
    drawStatus();
    frameDrawn = false;
    outlineMarked = true;
  }

  // A second call with the same coordinates restores the pixels beneath. Copy mode is set back
  // because the other drawing expects it.
  void xorLine(int x1, int y1, int x2, int y2) {
    plotViewport(true);
    plat::setWriteMode(plat::xorPut);
    plat::setLineStyle(plat::solidLn, 0, plat::normWidth);
    plat::setColor(plat::getMaxColor());
    plat::line(x1, y1, x2, y2);
    plat::setWriteMode(plat::copyPut);
  }

  int cursorPixel() {
    applyScale();
    return xToPixel(h().histClassCentre(cursor));
  }
  // The two calls of a pair need the same cursor and the same view, so the line has to be taken
  // away before either changes.
  void toggleCursorLine() { int x = cursorPixel(); xorLine(x, 0, x, H); }

  void drawBox(const std::vector<std::string>& lines) {
    const int bx = histogramSettings.histBoxX, by = histogramSettings.histBoxY;
    plat::setViewPort(0, 0, plat::getMaxX(), plat::getMaxY(), true);
    plat::setFillStyle(plat::solidFill, plat::getBkColor());
    plat::bar(bx, by, bx + kBoxWidth, by + kBoxHeight);
    plat::setColor(plat::getMaxColor());
    plat::setLineStyle(plat::solidLn, 0, plat::normWidth);
    plat::rectangle(bx, by, bx + kBoxWidth, by + kBoxHeight);
    const int rows[3] = {2, 13, 24};
    // Background colour in the high nibble, text colour in the low one.
    const uint8_t colour = static_cast<uint8_t>(plat::getBkColor() * 16 + plat::getMaxColor());
    for (std::size_t n = 0; n < lines.size() && n < 3; ++n) {
      std::string text = padRight(lines[n], kBoxColumns);
      for (int k = 1; k <= kBoxColumns; ++k) {
        // Text is written a character at a time so that a waiting key can cut it short; held
        // arrows then move the cursor without waiting for the box. A box left incomplete is
        // redrawn on the next pass.
        if (keyPressed()) return;
        drawGraphTextAt(bx + 6 * k - 5, by + rows[n], text.substr(static_cast<std::size_t>(k - 1), 1), colour);
      }
    }
  }

  // Call after a change of view or cursor. It limits the cursor to the classes whose centres fall
  // on the plot.
  void keepCursorVisible() {
    applyScale();
    int lo = std::max(0, h().histClassOf(pixelToX(0)));
    int hi = std::min(h().n, h().histClassOf(pixelToX(W)));
    // Only classes whose centre lies inside the plot.
    while (lo < h().n && xToPixel(h().histClassCentre(lo)) < 0) ++lo;
    while (hi > 0 && xToPixel(h().histClassCentre(hi)) > W) --hi;
    // A zoom narrower than one class may show no centre at all. The limits then cross, and
    // std::clamp requires them in order, so the cursor settles on lo.
    if (hi < lo) hi = lo;
    cursor = std::clamp(cursor, lo, hi);
  }

  void hardcopy() {
    drawHardcopyHeader("");
    plat::setViewPort(0, 0, plat::getMaxX(), plat::getMaxY(), true);
    plat::setFillStyle(plat::solidFill, plat::getBkColor());
    // Blanks the bottom ten pixel rows, where the status line is, so the key help is not part of
    // the copy. Menu and status line are drawn again afterwards.
    plat::bar(0, plat::getMaxY() - 9, plat::getMaxX(), plat::getMaxY());
    // The cursor line is already off: the loop takes it away before every command.
    if (hardcopyService) hardcopyService();
    drawMenuLine();
    drawStatus();
  }

  void printCursorClass() {
    printCursorLine(histogramPrintLine(h(), cursor, unit()));
    drawStatus();
  }

  // The frame's bar covers the plot, so the outline follows it.
  void drawPending() {
    // With a key waiting the frame is put off and frameDrawn stays false, so the next pass tries
    // again.
    if (!frameDrawn && !keyPressed()) {
      drawFrame();
      drawAxes();
      frameDrawn = true;
      outlineMarked = true;
    }
    if (outlineMarked) drawOutline();
  }

  void zoom();
  void protocolMenu();
  void commands(uint8_t k);
  void run();
};

// Two phases pick two opposite corners, the first starting at the cursor and the second at the
// middle of the plot. Enter fixes a corner, and Esc in either phase leaves the view as it was.
void HistogramRun::zoom() {
  applyScale();
  int cx[2] = {std::clamp(cursorPixel(), 0, W), W / 2};
  int cy[2] = {H / 2, H / 2};
  const std::string u = unit();
  for (int phase = 0; phase < 2; ++phase) {
    int& x = cx[phase];
    int& y = cy[phase];
    int stepX = 1, stepY = 1, lastDx = 0, lastDy = 0;
    // Cross-hair of the current corner, plus the rectangle from the fixed corner in phase 1. It is
    // XOR-drawn, so it is called once to show and once to remove, with no change to x or y
    // between.
    auto shape = [&] {
      xorLine(x, 0, x, H);
      xorLine(0, y, W, y);
      if (phase == 1) {
        plotViewport(true);
        plat::setWriteMode(plat::xorPut);
        plat::setColor(plat::getMaxColor());
        plat::rectangle(cx[0], cy[0], x, y);
        plat::setWriteMode(plat::copyPut);
      }
    };
    for (;;) {
      shape();
      applyScale();
      drawBox({plat::tr(" Zoom:hist.c.") + std::to_string(h().histClassOf(pixelToX(x))),
               " X:" + fixedText(roundToDigits(pixelToX(x), 4), 10, 3) + u,
               " Y: " + numText(pixelToY(y), 10) + plat::tr(" hodn.")});
      int dx = 0, dy = 0;
      uint8_t k = 0;
      bool fresh = false;
      readNavigationBurst(0, 1, dx, dy, k, "\x0d\x1b", fresh);
      shape();
      if (k == key::esc) {
        // The zoom texts have overwritten the box, so the cursor's own lines are put back. The
        // cursor line itself is drawn by run.
        if (cursorShown) drawBox(histogramCursorLines(h(), cursor, u));
        return;
      }
      if (k == key::enter) break;
      // The step falls back to 1 on a fresh burst, a change of direction or no movement along this
      // axis.
      if (fresh || dx * lastDx <= 0) stepX = 1;
      if (fresh || dy * lastDy <= 0) stepY = 1;
      if (dx != 0) lastDx = dx;
      if (dy != 0) lastDy = dy;
      x = std::clamp(x + dx * stepX, 0, W);
      y = std::clamp(y + dy * stepY, 0, H);
      // A held arrow moves 1, 2, 4, 8 pixels and so on. With W = 575 doubling stops once the step
      // reaches 28 or more, that is at 32.
      if (dx != 0 && stepX < W / 20) stepX *= 2;
      if (dy != 0 && stepY < H / 10) stepY *= 2;
    }
  }
  int left = std::max(0, std::min(cx[0], cx[1])), right = std::max(cx[0], cx[1]);
  int upper = std::max(0, std::min(cy[0], cy[1])), lower = std::max(cy[0], cy[1]);
  // Both corners may share a column or a row; one pixel is added because a scale needs a width and
  // a height.
  if (right <= left) right = left + 1;
  if (lower <= upper) lower = upper + 1;
  applyScale();
  double nx1 = pixelToX(left), nx2 = pixelToX(right);
  // Pixel rows count downwards, so the lower edge gives the smaller count.
  double ny1 = pixelToY(lower), ny2 = pixelToY(upper);
  // The view changes only after all four limits have been converted with the old scale.
  xFrom = nx1;
  xTo = nx2;
  yFrom = ny1;
  yTo = ny2;
  redrawAll();
  keepCursorVisible();
}

// The lists and forms need text mode, so graphics are left and entered again at the end. The mode
// change loses the picture, hence the full redraw.
void HistogramRun::protocolMenu() {
  plat::restoreCrtMode();
  CellBuffer saved;
  saveRect(1, 1, kScreenColumns, kScreenRows, saved);
  fillRect(1, 1, kScreenColumns, kScreenRows, attr::screen);
  putText(1, 1, padRight(" Protokol ", kScreenColumns), attr::window);
  putText(2, 1, "P", attr::hot);
  pickListFrame(4, 4, 14, 3, "", "", attr::window);
  int position = std::clamp<int>(histogramSettings.histProtocolChoice, 1, 3);
  for (;;) {
    statusLine("Vyber formy protokolu histogramu");
    pickList(4, 4, kProtocolItems, 14, attr::window, attr::selected, attr::hot, position);
    // A position below 1 means the list was left without a choice; otherwise the menu returns
    // after each listing.
    if (position < 1) break;
    histogramSettings.histProtocolChoice = static_cast<int16_t>(position);
    switch (position) {
      case 1: listHistogramFixed(channel, start, end); break;
      case 2: listHistogramSelected(channel, start, end); break;
      default: listHistogramHeaderOnly(channel, start, end); break;
    }
  }
  closeWindow();
  restoreRect(1, 1, kScreenColumns, kScreenRows, saved);
  enterGraphScreen();
  redrawAll();
}

void HistogramRun::commands(uint8_t k) {
  switch (k) {
    case key::backspace: hardcopy(); break;
    case 'Z': zoom(); break;
    case 'D':
      fullView();
      redrawAll();
      keepCursorVisible();
      break;
    case 'Y':
      // Works on the counters themselves, so neither D nor N brings the unsmoothed histogram back.
      // Smoothing can lower the highest count, so the case runs on into the vertical rescaling.
      smoothHistogram(histogram);
      [[fallthrough]];
    case 'N':
      normView();
      redrawAll();
      keepCursorVisible();
      break;
    case 'T': printCursorClass(); break;
    case key::ins: protocolMenu(); break;
    case key::end: sendPrinterText("\f"); break;
    case key::esc: leave = true; break;
    default: break;
  }
}

// The order of the start matters: layout fixes the plot size and fullView the view before anything
// is scaled. The cursor begins on the middle class but stays hidden until the first arrow.
void HistogramRun::run() {
  layout();
  fullView();
  cursor = h().n / 2;
  cursorShown = false;
  redrawAll();
  // The control codes are ^F, ^H, ^P and Esc, followed by the menu letters. A key missing here
  // never reaches commands.
  const std::string exitKeys = std::string("\x06\x08\x10\x1b") + "DNTYZ";
  while (!leave) {
    drawPending();
    // The cursor line is on the screen only while the loop waits for input. It is drawn after the
    // pending parts and removed before the key is acted on, so XOR pairs always meet the same
    // picture.
    if (cursorShown) {
      toggleCursorLine();
      drawBox(histogramCursorLines(h(), cursor, unit()));
    }
    int dx = 0, dy = 0;
    uint8_t k = 0;
    bool fresh = false;
    do {
      readNavigationBurst(0, 1, dx, dy, k, exitKeys, fresh);
    } while (k == 0 && dx == 0);
    if (fresh) step = 1;
    if (cursorShown) toggleCursorLine();
    if (k == 0) {
      // previousDx starts at 0, so the first movement also begins with step 1.
      if (dx * previousDx <= 0) step = 1;
      previousDx = dx;
      cursorShown = true;
      // An arrow held to the right takes the cursor from class 50 to 51, 53, 57 and 65. The step
      // stops growing at 32, and keepCursorVisible catches a jump past the edge.
      cursor += dx * step;
      if (step < 32) step *= 2;
      keepCursorVisible();
      continue;
    }
    commands(k);
  }
}

// ---- Listings -----------------------------------------------------------------------------

// Opens the device the user chooses; false (after the error text) when nothing was opened.
bool openListingDevice(plat::TextFile& file) {
  std::string device = task.protocolDevice;
  int error = 0;
  chooseOutputDevice(file, device, outputMode::dialog, error);
  // Stored even after a failure, so the next attempt starts from the same entry.
  task.protocolDevice = device;
  // A negative code also means nothing was opened, but it ends without a message.
  if (error > 0) showIoError(error);
  return error == 0;
}

// Writes the lines, stopped by Esc after the current line; other keys are read and ignored.
int writeListing(plat::TextFile& file, const std::vector<std::string>& lines) {
  CellBuffer row25;
  saveRow(kStatusRow, row25);
  putText(1, kStatusRow, padRight(" [Esc] zastavuje vypis", kScreenColumns), attr::window);
  int code = 0;
  for (const std::string& line : lines) {
    code = file.writeLine(line);
    if (code != 0) break;
    bool stop = false;
    // Reads the whole key queue, so an Esc behind other keys is found too. Stopping this way
    // leaves the code at 0 and is not reported as an error.
    while (keyPressed())
      if (readCommandKey() == key::esc) stop = true;
    if (stop) break;
  }
  restoreRow(kStatusRow, row25);
  return code;
}

// Closes the device even after a failed write. The write error has precedence over the closing
// error, and at most one message appears.
void finishListing(plat::TextFile& file, int code) {
  int closeCode = 0;
  closeOutputDevice(file, closeCode);
  if (code == 0) code = closeCode;
  if (code != 0) showIoError(code);
}

// The " Parametry vypisu " form.
void selectionForm(int channel) {
  HistogramSettings& s = histogramSettings;
  const Histogram& h = histogram;
  normaliseHistogramSelection(s, h);
  const double span = h.histTo - h.histFrom;
  // Entries may go 10 % of the span beyond the histogram: for 0..100 the range is -10..110.
  const double lo = h.histFrom - 0.1 * span, hi = h.histTo + 0.1 * span;
  const std::string unit = unitText(channel);
  openWindow(20, 8, 60, 12, attr::window, " Parametry vypisu ");
  static const char* const kLabels[3] = {" Od hodnoty     : ", " Do hodnoty     : ", " Cetnosti pres  : "};
  double* values[3] = {&s.histListFrom, &s.histListTo, &s.histListCountAbove};
  auto show = [&] {
    for (int r = 0; r < 3; ++r) {
      gotoXY(1, r + 1);
      writeText(kLabels[r] + padRight(numText(*values[r], 10), 10) + " " + (r < 2 ? unit : std::string()));
      clearToLineEnd();
    }
  };
  int row = 0;
  const std::string exits = "\x05\x18\x0d\x1b";
  for (;;) {
    show();
    double before = *values[row];
    if (row < 2)
      rangeHint(lo, hi);
    else
      rangeHint(0, 2e9);
    uint8_t k = 0;
    // Column 19 follows the 18 characters of the labels.
    editReal(*values[row], row < 2 ? lo : 0, row < 2 ? hi : 2e9, 10, 19, row + 1, exits, k);
    if (*values[row] != before) {
      // The limit just changed wins and pulls the other along, keeping From at or below To. With
      // 10..20, entering 25 as the lower limit makes it 25..25.
      if (row == 0 && s.histListTo < s.histListFrom) s.histListTo = s.histListFrom;
      if (row == 1 && s.histListFrom > s.histListTo) s.histListFrom = s.histListTo;
    }
    if (k == key::esc) break;
    if (k == key::up)
      row = (row + 2) % 3;
    else
      row = (row + 1) % 3;
  }
  closeWindow();
}

}  // namespace

// ---- Entry points -------------------------------------------------------------------------

void runHistogram(int32_t start, int32_t end) {
  HelpScope help(HelpTopic::histogram);
  const int ch = task.currentChannel;
  selectViewChannel(ch);
  if (task.viewSampleCount <= 0 || !haveData()) return;
  clampBlock(ch);
  start = std::max<int32_t>(start, 0);
  end = std::min<int32_t>(end, task.viewSampleCount - 1);
  if (end - start <= 1) return;
  fillRect(1, 1, kScreenColumns, kScreenRows, attr::screen);
  if (!enterGraphScreen()) {
    errorBox("Graficky rezim neni k dispozici");
    return;
  }
  drawGraphTextAt(0, 0, alignText("Probiha vypocet histogramu", screenColumns(), 1), graphMenuColour);
  if (computeChannelHistogram(ch, start, end)) {
    HistogramRun run;
    run.channel = ch;
    run.start = start;
    run.end = end;
    run.run();
  }
  // Frees the counters and leaves no result for code that runs after the screen.
  histogram = Histogram{};
  plat::restoreCrtMode();
}

// The last line describes the global histogram, so channel, start and end must be those it was
// computed from. Empty remarks are written too, which keeps the number of remark lines independent
// of their content.
std::vector<std::string> histogramHeaderLines(int channel, int32_t start, int32_t end) {
  const ChannelRecord& r = task.channelTable[channel];
  std::vector<std::string> lines{plat::tr("Uloha:  ") + task.taskDir + task.taskFileName + "  >  " +
                                 task.taskName};
  for (const auto& remark : task.taskRemarks) lines.push_back("REM    :" + remark);
  lines.push_back(plat::tr("Kanal   ") + padRight(channelLabel(channel), 37));
  for (const std::string* remark : {&r.remark1, &r.remark2, &r.remark3}) lines.push_back("REM    :" + *remark);
  lines.push_back(histogramDescription(histogram, start, end));
  return lines;
}

int writeHistogramHeader(plat::TextFile& file, int channel, int32_t start, int32_t end) {
  for (const std::string& line : histogramHeaderLines(channel, start, end))
    if (int code = file.writeLine(line); code != 0) return code;
  return 0;
}

// A protocol to a *.csv file is the histogram's table instead.
bool listedAsCsv(plat::TextFile& file, int channel, int32_t start, int32_t end) {
  int code = 0;
  if (!writeCsvInsteadOfProtocol(
          file, task.protocolDevice,
          [&](const std::string& path) { return writeHistogramResultCsv(channel, start, end, path); }, code))
    return false;
  if (code) showIoError(code);
  return true;
}

void listHistogramFixed(int channel, int32_t start, int32_t end) {
  plat::TextFile file;
  if (!openListingDevice(file) || listedAsCsv(file, channel, start, end)) return;
  int code = writeHistogramHeader(file, channel, start, end);
  if (code == 0) code = writeListing(file, histogramFixedListing(histogram));
  finishListing(file, code);
}

void listHistogramSelected(int channel, int32_t start, int32_t end) {
  // The limits are asked for before the device is chosen. This listing carries no header lines,
  // just the selected classes.
  selectionForm(channel);
  plat::TextFile file;
  if (!openListingDevice(file) || listedAsCsv(file, channel, start, end)) return;
  const HistogramSettings& s = histogramSettings;
  int code = writeListing(file, histogramSelectedListing(histogram, s.histListFrom, s.histListTo,
                                                         s.histListCountAbove));
  finishListing(file, code);
}

void listHistogramHeaderOnly(int channel, int32_t start, int32_t end) {
  plat::TextFile file;
  if (!openListingDevice(file) || listedAsCsv(file, channel, start, end)) return;
  // Written without writeListing, so Esc does not interrupt it.
  finishListing(file, writeHistogramHeader(file, channel, start, end));
}

// ---- Parameter dialog ---------------------------------------------------------------------

namespace {


const char* const kParameterLabels[5] = {
    " Osy histogramu          : ", " Vyhlazeni histogramu    : ", " Pocet car v histogramu  : ",
    " Dolni mez               : ", " Horni mez               : "};

// Rows count from 1, in the order of kParameterLabels.
std::string parameterValueText(int row) {
  const HistogramSettings& s = histogramSettings;
  switch (row) {
    case 1: return plat::tr(s.histAxesUser ? "Uzivatel" : "Automat");
    case 2: return std::to_string(s.histSmoothing) + plat::tr(" krat vyhlazeno");
    case 3: return std::to_string(s.histBarCount);
    case 4: return numTextPadded(s.histLowerLimit, 12);
    default: return numTextPadded(s.histUpperLimit, 12);
  }
}

}  // namespace

void histogramParameterDialog() {
  HistogramSettings& s = histogramSettings;
  s.histSmoothing = static_cast<int16_t>(std::clamp<int>(s.histSmoothing, 0, 99));
  s.histBarCount = static_cast<int16_t>(std::clamp<int>(s.histBarCount, kMinHistBars, kMaxHistBars));
  // Copied after the values were brought into range, so that correction alone does not mark the
  // task as modified.
  const HistogramSettings before = s;
  CellBuffer row25;
  saveRow(kStatusRow, row25);
  openWindow(12, 8, 68, 14, attr::window, " Parametry histogramu ");
  // The labels take 27 characters, so the value field starts in column 28.
  const int valueColumn = 28;
  const std::string exits = "\x05\x18\x0d\x1b";
  // The row is remembered between calls; a value outside 1 to 5 starts at the first row.
  if (menuPositions.histogramParameterRow < 1 || menuPositions.histogramParameterRow > 5) menuPositions.histogramParameterRow = 1;
  for (;;) {
    // All rows are written again on each pass, so an accepted entry shows at once in its final
    // form.
    for (int r = 1; r <= 5; ++r) {
      gotoXY(1, r);
      writeText(plat::tr(kParameterLabels[r - 1]) + parameterValueText(r));
      clearToLineEnd();
    }
    const int row = menuPositions.histogramParameterRow;
    uint8_t k = 0;
    switch (row) {
      case 1: {
        statusLine("Zvolte zda chcete automaticke nebo uzivatelske osy histogramu");
        int position = s.histAxesUser ? 2 : 1;
        const TextWindow& w = textWindow();
        menuBarHot(w.x1 + valueColumn - 1, w.y1, "Automat Uzivatel", "AU", exits,
                   barFlag::arrows | barFlag::hotLetters, attr::window, attr::selected, attr::hot, k, position);
        // The bar counts from 1 and the setting from 0. A choice is taken over on Enter only, so
        // moving on with the arrows keeps the old one.
        if (k == key::enter && position >= 1) s.histAxesUser = static_cast<int16_t>(position - 1);
        break;
      }
      case 2:
        rangeHint(0, 99);
        editInteger(s.histSmoothing, int16_t{0}, int16_t{99}, 2, valueColumn, row, exits, k);
        break;
      case 3:
        rangeHint(kMinHistBars, kMaxHistBars);
        editInteger(s.histBarCount, int16_t{kMinHistBars}, int16_t{kMaxHistBars}, 5, valueColumn, row, exits, k);
        break;
      case 4:
        statusLine("Zvolte dolni mez intervalu histogramu");
        // The lower limit may be entered above the upper one; userHistogramInterval swaps them
        // when the histogram is computed.
        editReal(s.histLowerLimit, -1e9, 1e9, 12, valueColumn, row, exits, k);
        break;
      default:
        statusLine("Zvolte horni mez intervalu histogramu");
        editReal(s.histUpperLimit, -1e9, 1e9, 12, valueColumn, row, exits, k);
        break;
    }
    if (k == key::esc) break;
    // Up from row 1 wraps to row 5, and other exit keys go down, with row 5 wrapping to row 1.
    menuPositions.histogramParameterRow = k == key::up ? (row == 1 ? 5 : row - 1) : (row == 5 ? 1 : row + 1);
  }
  closeWindow();
  restoreRow(kStatusRow, row25);
  // The settings travel with the task file.
  if (s.histAxesUser != before.histAxesUser || s.histSmoothing != before.histSmoothing ||
      s.histBarCount != before.histBarCount || s.histLowerLimit != before.histLowerLimit ||
      s.histUpperLimit != before.histUpperLimit)
    task.taskModified = true;
}

}  // namespace merak
