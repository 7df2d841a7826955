/*
 * Computes the spectrum of a block of samples, plots it in graphics mode and serves the keys until
 * Esc. openSpectrum switches from text to graphics and back around runSpectrumScreen, which fills
 * the global spectrumResult, hands control to a SpectrumScreen and empties the result afterwards.
 * The run loop turns arrow bursts into cursor moves and other keys into commands that change a
 * range or setting and redraw, or print. Pixel conversions go through one shared scale that must
 * be set before use, and the cursor is an XOR line that has to be erased before anything under it
 * changes.
 */
#include "processing/spectrum_screen.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "graphs/axis_scale.h"
#include "graphs/graph_screen_tools.h"
#include "graphs/graph_text.h"
#include "graphs/hardcopy.h"
#include "platform/graphics/graphics.h"
#include "platform/language.h"
#include "processing/channel_spectrum.h"
#include "processing/spectrum_listing.h"

#include "task_dialogs/output_device.h"
#include "task/task.h"
#include "ui/field_editor.h"
#include "ui/io_error_text.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "text/number_text.h"
#include "ui/pick_list.h"
#include "ui/screen.h"
#include "processing/results_csv.h"
#include "task/csv_table.h"
#include "ui/help.h"

namespace merak {

int16_t readoutBoxX = 494, readoutBoxY = 14;

namespace {

constexpr uint8_t kHotColour = 0x74;
constexpr int kBoxWidth = 146, kBoxColumns = 23;
// The one capital letter in each word is the key that command() takes for it.
const char* const kMenuText =
    " Zoom reDraw Norm  vYhlazeni  Tisk Amplit. Vykon  vyk.sp.Hustota  osa_Frekv. Osa_amplit";
const char* const kProtocolItems = " Pevny format  Vyber hodnot  jen Hlavicka ";

int screenColumns() { return plat::getMaxX() / 6 + 1; }

// State of one open spectrum screen. The cursor is kept as a line index and not as a pixel, so it
// survives a change of scale.
struct SpectrumScreen {
  int channel = 1;
  int32_t left = 0, right = 0;
  int top = 24, W = 575, T = 401;
  int amplitudeHeight = 401, phaseTop = 0, phaseHeight = 0;
  int cursorLine = 0;
  // Tells whether the XOR cursor is on the screen at present; toggleCursor flips it with each
  // drawing.
  bool cursorShown = false;
  CursorStep step;
  bool leave = false;

  const SpectrumResult& r() const { return spectrumResult; }
  bool phaseShown() const { return r().segmentCount == 1 && spectrumSettings.showPhase; }
  int M() const { return r().lineCount; }

  // Each non-empty remark line takes 10 pixels above the plot, by the same tests drawFrame uses to
  // print them, so both must change together. With getMaxY() 479, no remarks and the phase shown,
  // T is 400: the amplitude plot takes 200 pixels from y 24, the phase plot 186 from y 238, ending
  // at 424. Call it again whenever phaseShown() changes.
  void layout() {
    const ChannelRecord& rec = task.channelTable[channel];
    top = 24;
    if (task.remarkDisplay & 1)
      for (const auto& line : task.taskRemarks)
        if (!line.empty()) top += 10;
    if (task.remarkDisplay & 2)
      for (const std::string* line : {&rec.remark1, &rec.remark2, &rec.remark3})
        if (!line->empty()) top += 10;
    W = plat::getMaxX() - 65;
    T = plat::getMaxY() - 55 - top;
    if (phaseShown()) {
      amplitudeHeight = T / 2;
      phaseTop = top + amplitudeHeight + 14;
      phaseHeight = T / 2 - 14;
    } else {
      amplitudeHeight = T;
      phaseHeight = 0;
    }
  }

  // The 60 pixels on the left hold the value labels. Clipping is off for the grid, whose labels
  // lie outside the frame, and on for the curve and cursor.
  void amplitudeView(bool clip) { plat::setViewPort(60, top, 60 + W, top + amplitudeHeight, clip); }
  void phaseView(bool clip) { plat::setViewPort(60, phaseTop, 60 + W, phaseTop + phaseHeight, clip); }
  // setScale sets the mapping behind xToPixel, yToPixel and their inverses, which both plots
  // share, so the right scale must be set before converting. Only axis 1 is logarithmic; dB values
  // (2) are placed linearly.
  void amplitudeScale() {
    const SpectrumRange& s = spectrumListing.spectrumRange;
    setScale(s.frequencyFrom, s.valueFrom, s.frequencyTo, s.valueTo, W, amplitudeHeight, task.frequencyAxisLog != 0,
             task.amplitudeAxis == 1);
  }
  void phaseScale() {
    const SpectrumRange& s = spectrumListing.spectrumRange;
    setScale(s.frequencyFrom, s.phaseFrom, s.frequencyTo, s.phaseTo, W, phaseHeight, task.frequencyAxisLog != 0, false);
  }

  std::string menuText() const { return plat::tr(kMenuText) + (r().segmentCount == 1 ? plat::tr(" fazE") : ""); }
  void drawMenuLine() {
    drawGraphMenuLine(0, 0, padRight(menuText(), screenColumns()), graphMenuColour, graphMenuColour, kHotColour, 0);
  }
  void drawStatus() {
    const std::string help =
        std::string(" ") + '\x1b' + " " + '\x1a' + plat::tr(" kurzor   [^H] tisk  [^P] Protokol  [^R] Ref.dB  [^F] FormFeed");
    // The last cell is only partly on the screen, so the end text keeps clear of it.
    drawGraphStatusLine(padRight(help, screenColumns() - 10) + plat::tr("ESC=konec  "), graphMenuColour);
  }

  void drawFrame() {
    const ChannelRecord& rec = task.channelTable[channel];
    plat::setViewPort(0, 0, plat::getMaxX(), plat::getMaxY(), true);
    plat::setFillStyle(plat::solidFill, plat::getBkColor());
    plat::bar(0, 11, plat::getMaxX(), plat::getMaxY() - 10);
    plat::setColor(plat::getMaxColor());
    plat::setTextStyle(plat::smallFont, plat::horizDir, 4);
    plat::setTextJustify(plat::leftText, plat::topText);
    int y = 14;
    if (task.remarkDisplay & 1)
      for (const auto& line : task.taskRemarks)
        if (!line.empty()) {
          drawGraphText(5, y, " " + line);
          y += 10;
        }
    if (task.remarkDisplay & 2)
      for (const std::string* line : {&rec.remark1, &rec.remark2, &rec.remark3})
        if (!line->empty()) {
          drawGraphText(5, y, " " + *line);
          y += 10;
        }
    const int bottom = top + T;
    plat::setLineStyle(plat::solidLn, 0, plat::normWidth);
    plat::rectangle(2, top - 8, plat::getMaxX() - 2, bottom + 44);
    plat::outTextXY(10, bottom + 18, spectrumChannelTitle(channel, task.blockStart, task.blockEnd));
    plat::outTextXY(10, bottom + 30, spectrumKindTitle() + spectrumProcessingTitle());
  }

  // One grid line at v (x when vertical), labelled when asked.
  void gridLine(double v, bool vertical, int length, bool labelled, double ref) {
    // A waiting key cuts the drawing short; it stays in the buffer for the run loop to read.
    if (keyPressed()) return;
    if (vertical) {
      const int px = xToPixel(v);
      plat::line(px, 0, px, length);
      if (labelled) {
        setGrid(ref, 1, 0, 0, v, 0, v, 0, 0, pixelToY(length + 2));
        plat::setTextJustify(plat::centerText, plat::topText);
        drawXLabels(v, 10, 3);
      }
    } else {
      const int py = yToPixel(v);
      plat::line(0, py, W, py);
      if (labelled) {
        // One column short of the frequency labels, whose first one is centred on the frame.
        setGrid(1, ref, 0, 0, 0, v, 0, v, pixelToX(-4), 0);
        plat::setTextJustify(plat::rightText, plat::centerText);
        drawYLabels(v, 8, 3);
      }
    }
  }

  void axisGrid(double lo, double hi, bool log, bool vertical, int pixels, int otherLength, uint16_t pattern,
                int count, bool phase) {
    plat::setLineStyle(plat::userBitLn, pattern, plat::normWidth);
    if (log) {
      // From 10 to 1000 over 400 pixels is 2 decades, so d is 200 pixels per decade. A range whose
      // hi is not above lo passes 0 and avoids the division.
      const double decades = std::log10(hi / lo);
      const double d = decades > 0 ? pixels / decades : 0;
      for (double v : logGridValues(lo, hi, d, vertical)) gridLine(v, vertical, otherLength, true, v);
      return;
    }
    double first = 0, step = 1;
    if (phase && lo == -180 && hi == 180) {
      // The full phase circle gets round angles instead of a computed step: every 45 degrees
      // (count 8), or 90 (count 4) when the plot is at most 100 pixels high.
      step = pixels <= 100 ? 90 : 45;
      first = -180;
      count = static_cast<int>(360 / step);
    } else {
      niceStep(lo, hi, count, first, step);
    }
    // A ten-thousandth of the span is allowed at both ends, so that a line lying on the frame is
    // not lost to rounding. The loop starts one step early and ends one late; the range tests drop
    // what falls outside.
    const double tol = std::fabs(hi - lo) * 1e-4;
    for (int i = -1; i <= count + 1; ++i) {
      const double v = first + i * step, half = v - step / 2;
      if (v >= lo - tol && v <= hi + tol) gridLine(v, vertical, otherLength, true, step);
      if (half >= lo - tol && half <= hi + tol) gridLine(half, vertical, otherLength, false, step);
    }
  }

  void drawPlot(bool phase) {
    const int height = phase ? phaseHeight : amplitudeHeight;
    if (phase) {
      phaseView(false);
      phaseScale();
    } else {
      amplitudeView(false);
      amplitudeScale();
    }
    const SpectrumRange& s = spectrumListing.spectrumRange;
    plat::setColor(plat::getMaxColor());
    plat::setLineStyle(plat::userBitLn, 0x5555, plat::normWidth);
    plat::rectangle(0, 0, W, height);
    plat::setTextStyle(plat::smallFont, plat::horizDir, 4);
    const double vFrom = phase ? s.phaseFrom : s.valueFrom, vTo = phase ? s.phaseTo : s.valueTo;
    axisGrid(vFrom, vTo, !phase && task.amplitudeAxis == 1, false, height, W, 0x1010,
             std::max(1, height / std::max(18, (plat::getMaxY() + 1) / 12)), phase);
    axisGrid(s.frequencyFrom, s.frequencyTo, task.frequencyAxisLog != 0, true, W, height, 0x1111, std::max(1, W / 80),
             false);
    plat::setLineStyle(plat::solidLn, 0, plat::normWidth);
    plat::setTextJustify(plat::leftText, plat::topText);
    drawGraphText(W - 20, height + 12, " Hz");
    drawGraphText(2, 11, phase ? " [deg] " : " " + spectrumUnitText() + " ");
    drawCurve(phase);
  }

  void drawCurve(bool phase) {
    const SpectrumRange& s = spectrumListing.spectrumRange;
    if (phase) {
      phaseView(true);
      phaseScale();
    } else {
      amplitudeView(true);
      amplitudeScale();
    }
    plat::setColor(task.channelTable[channel].colour);
    plat::setLineStyle(plat::solidLn, 0, plat::normWidth);
    int k0 = std::max(0, lineOfFrequency(s.frequencyFrom) - 1);
    if (task.frequencyAxisLog && k0 < 1) k0 = 1;
    const int k1 = std::min(M() - 1, lineOfFrequency(s.frequencyTo) + 1);
    auto y = [&](int k) {
      const double a = (phase ? r().linePhase : r().lineAmplitude)[static_cast<std::size_t>(k)];
      return yToPixel(phase ? a : spectrumValue(a));
    };
    // With no lines to draw, y(k0) below would index past the end of an empty result.
    if (k0 > k1) return;
    int px = xToPixel(lineFrequency(k0)), py = y(k0);
    for (int k = k0 + 1; k <= k1; ++k) {
      if (keyPressed()) return;
      const int nx = xToPixel(lineFrequency(k)), ny = y(k);
      plat::line(px, py, nx, ny);
      px = nx;
      py = ny;
    }
  }

  // Paints the whole screen from the current ranges and settings. The old cursor is wiped with the
  // screen, so cursorShown is cleared first, or toggleCursor would record the wrong state. The
  // readout comes last because its box may lie over the plot.
  void redraw() {
    cursorShown = false;
    plat::setViewPort(0, 0, plat::getMaxX(), plat::getMaxY(), true);
    plat::clearViewPort();
    drawMenuLine();
    drawStatus();
    drawFrame();
    drawPlot(false);
    if (phaseShown()) drawPlot(true);
    keepCursorVisible();
    toggleCursor();
    drawReadout(spectrumReadoutLines(cursorLine, phaseShown()));
  }

  void norm() {
    setNormRange();
    redraw();
  }
  void reDraw() {
    // norm() redraws, so the frequency range has to be set before it.
    setFullFrequencyRange();
    norm();
  }

  // Drawing the same line twice in XOR mode restores the pixels under it. Copy mode is put back at
  // the end, as the other drawing relies on it.
  void xorLine(int x1, int y1, int x2, int y2) {
    plat::setWriteMode(plat::xorPut);
    plat::setLineStyle(plat::solidLn, 0, plat::normWidth);
    plat::setColor(plat::getMaxColor());
    plat::line(x1, y1, x2, y2);
    plat::setWriteMode(plat::copyPut);
  }
  // Erasing works only with the same cursorLine, scale and layout as the drawing, so erase before
  // changing any of them, or clear the screen as redraw() does. The x found in the amplitude scale
  // serves the phase plot too, since both share left edge, width and frequency range.
  void toggleCursor() {
    amplitudeView(true);
    amplitudeScale();
    const int x = xToPixel(lineFrequency(cursorLine));
    xorLine(x, 0, x, amplitudeHeight);
    if (phaseShown()) {
      phaseView(true);
      xorLine(x, 0, x, phaseHeight);
    }
    cursorShown = !cursorShown;
  }

  void drawReadout(const std::vector<std::string>& lines) {
    const int bx = readoutBoxX, by = readoutBoxY;
    // Lines are 11 pixels apart from an offset of 2: three end at 35 pixels and four at 46, hence
    // the heights 38 and 49. A fifth line would not be shown.
    const int height = lines.size() > 3 ? 49 : 38;
    plat::setViewPort(0, 0, plat::getMaxX(), plat::getMaxY(), true);
    plat::setFillStyle(plat::solidFill, plat::getBkColor());
    plat::bar(bx, by, bx + kBoxWidth, by + height);
    plat::setColor(plat::getMaxColor());
    plat::setLineStyle(plat::solidLn, 0, plat::normWidth);
    plat::rectangle(bx, by, bx + kBoxWidth, by + height);
    const uint8_t colour = static_cast<uint8_t>(plat::getBkColor() * 16 + plat::getMaxColor());
    for (std::size_t n = 0; n < lines.size() && n < 4; ++n)
      drawGraphTextAt(bx + 1, by + 2 + 11 * static_cast<int>(n), padRight(lines[n], kBoxColumns), colour);
  }

  // The lines whose frequency lies in the shown range.
  void keepCursorVisible() {
    const SpectrumRange& s = spectrumListing.spectrumRange;
    int lo = std::max(0, lineOfFrequency(s.frequencyFrom));
    int hi = std::min(M() - 1, lineOfFrequency(s.frequencyTo));
    while (lo < hi && lineFrequency(lo) < s.frequencyFrom) ++lo;
    while (hi > lo && lineFrequency(hi) > s.frequencyTo) --hi;
    // The upper bound is raised to lo because std::clamp is undefined when its bounds are crossed,
    // as they are for an empty result.
    cursorLine = std::clamp(cursorLine, lo, std::max(lo, hi));
  }

  void moveCursor(int lines) {
    // The erase must use the old cursorLine. Repainting the box at the end also removes what the
    // XOR line left inside it.
    if (cursorShown) toggleCursor();
    cursorLine += lines;
    keepCursorVisible();
    toggleCursor();
    drawReadout(spectrumReadoutLines(cursorLine, phaseShown()));
  }

  void zoom();
  void protocolMenu();
  void hardcopy();
  void command(uint8_t k);
  void run();
};

// Lets the user place two opposite corners with a crosshair, Enter fixing each, and makes the
// rectangle between them the new range. Esc returns before the range is touched. The first corner
// starts on the cursor line, the second in the middle of the plot.
void SpectrumScreen::zoom() {
  amplitudeView(true);
  amplitudeScale();
  int cx[2] = {xToPixel(lineFrequency(cursorLine)), W / 2};
  int cy[2] = {amplitudeHeight / 2, amplitudeHeight / 2};
  const std::string exits = "\r\x1b";
  for (int corner = 0; corner < 2; ++corner) {
    int& x = cx[corner];
    int& y = cy[corner];
    int stepX = 1, stepY = 1, lastDx = 0, lastDy = 0;
    auto show = [&] {
      amplitudeView(true);
      xorLine(x - 8, y, x + 8, y);
      xorLine(x, y - 8, x, y + 8);
      if (corner == 1) {
        plat::setWriteMode(plat::xorPut);
        plat::setColor(plat::getMaxColor());
        plat::rectangle(cx[0], cy[0], x, y);
        plat::setWriteMode(plat::copyPut);
      }
    };
    for (;;) {
      amplitudeScale();
      const double f = pixelToX(x);
      drawReadout(zoomReadoutLines(lineOfFrequency(f), f, pixelToY(y)));
      // Drawn before the wait for keys and once more after it at the same place, which erases it
      // before x and y change.
      show();
      int dx = 0, dy = 0;
      uint8_t k = 0;
      bool fresh = false;
      readNavigationBurst(0, 1, dx, dy, k, exits, fresh);
      show();
      if (k == key::esc) {
        drawReadout(spectrumReadoutLines(cursorLine, phaseShown()));
        return;
      }
      if (k == key::enter) break;
      // Steps double while the movement keeps its direction: with W 574 the limit W / 20 is 28, so
      // a dx of 1 moves 1, 2, 4, 8, 16 and then 32 pixels. A fresh press, a reversal or a burst
      // without movement on that axis starts again from 1.
      if (fresh) stepX = stepY = 1;
      if (dx * lastDx <= 0) stepX = 1;
      if (dy * lastDy <= 0) stepY = 1;
      if (dx) lastDx = dx;
      if (dy) lastDy = dy;
      x = std::clamp(x + dx * stepX, 0, W);
      y = std::clamp(y + dy * stepY, 0, amplitudeHeight);
      if (dx != 0 && stepX < W / 20) stepX *= 2;
      if (dy != 0 && stepY < amplitudeHeight / 10) stepY *= 2;
    }
    if (corner == 0) show();  // the first crosshair stays while the second moves
  }
  amplitudeScale();
  const int x1 = std::min(cx[0], cx[1]), x2 = std::max(cx[0], cx[1]);
  const int y1 = std::min(cy[0], cy[1]), y2 = std::max(cy[0], cy[1]);
  // Two corners in the same column or row would give an empty range, so one edge is moved by a
  // pixel. Pixel y grows downwards, so the larger y gives the lower value.
  const double f1 = pixelToX(x1), f2 = pixelToX(x2 > x1 ? x2 : x1 + 1);
  const double v1 = pixelToY(y2 > y1 ? y2 : y1 + 1), v2 = pixelToY(y1);
  spectrumListing.spectrumRange.frequencyFrom = f1;
  spectrumListing.spectrumRange.frequencyTo = f2;
  spectrumListing.spectrumRange.valueFrom = v1;
  spectrumListing.spectrumRange.valueTo = v2;
  redraw();
}

// ---- Protocols ------------------------------------------------------------------------------

bool openListingDevice(plat::TextFile& file) {
  std::string device = task.protocolDevice;
  int error = 0;
  chooseOutputDevice(file, device, outputMode::dialog, error);
  task.protocolDevice = device;
  // Only positive codes bring a message; a negative one makes the function return false silently.
  if (error > 0) showIoError(error);
  return error == 0;
}

// Writes the lines, stopped by Esc after the current line.
int writeListing(plat::TextFile& file, const std::vector<std::string>& lines) {
  int code = 0;
  for (const std::string& line : lines) {
    if ((code = file.writeLine(line)) != 0) break;
    bool stop = false;
    // All waiting keys are read, so an Esc behind others in the buffer still counts. Such a stop
    // leaves code at 0 and is not reported as an error.
    while (keyPressed())
      if (readCommandKey() == key::esc) stop = true;
    if (stop) break;
  }
  return code;
}

int writeHeader(plat::TextFile& file, int ch) { return writeListing(file, spectrumProtocolHeader(ch)); }

// Closes the device whatever happened before; an earlier write error takes precedence over an
// error from closing.
void finishListing(plat::TextFile& file, int code) {
  int closeCode = 0;
  closeOutputDevice(file, closeCode);
  if (code == 0) code = closeCode;
  if (code != 0) showIoError(code);
}

// Edits the limits in spectrumListing directly, so they are still set for a later listing. Up goes
// one row up, Enter goes down like Down, and both directions wrap between rows 1 and 3.
void listingDialog() {
  normaliseListLimits();
  const double fmax = lineFrequency(spectrumResult.lineCount);
  const std::string unit = spectrumUnitText();
  openWindow(18, 8, 62, 12, attr::window, " Parametry vypisu ");
  static const char* const kLabels[3] = {" Od frekvence   : ", " Do frekvence   : ", " Hodnoty pres   : "};
  double* values[3] = {&spectrumListing.listFrom, &spectrumListing.listTo,
                       &spectrumListing.listAbove};
  const std::string exits = "\x05\x18\x0d\x1b";
  if (spectrumListing.listDialogRow < 1 || spectrumListing.listDialogRow > 3)
    spectrumListing.listDialogRow = 1;
  for (;;) {
    for (int i = 0; i < 3; ++i) {
      gotoXY(1, i + 1);
      writeText(kLabels[i] + numTextPadded(*values[i], 10) + (i < 2 ? " [Hz]" : " " + unit));
      clearToLineEnd();
    }
    const int row = spectrumListing.listDialogRow;
    // The third row is a value in the current units, so its lower bound is whatever zero amplitude
    // gives there.
    const double lo = row < 3 ? 0 : spectrumValue(0), hi = row < 3 ? fmax : 1e30;
    rangeHint(lo, hi);
    uint8_t k = 0;
    editReal(*values[row - 1], lo, hi, 10, 19, row, exits, k);
    // The limit just edited wins and pushes the other: a start of 500 with an end of 200 sets the
    // end to 500 as well.
    if (row == 1 && spectrumListing.listTo < spectrumListing.listFrom)
      spectrumListing.listTo = spectrumListing.listFrom;
    if (row == 2 && spectrumListing.listFrom > spectrumListing.listTo)
      spectrumListing.listFrom = spectrumListing.listTo;
    if (k == key::esc) break;
    spectrumListing.listDialogRow =
        static_cast<int16_t>(k == key::up ? (row == 1 ? 3 : row - 1) : (row == 3 ? 1 : row + 1));
  }
  closeWindow();
}

// Leaves graphics for a text-mode menu that repeats until the pick list returns a position below
// 1. The plot does not survive the mode change, so the end enters graphics again and redraws it
// all.
void SpectrumScreen::protocolMenu() {
  plat::restoreCrtMode();
  CellBuffer saved;
  saveRect(1, 1, kScreenColumns, kScreenRows, saved);
  fillRect(1, 1, kScreenColumns, kScreenRows, attr::screen);
  putText(1, 1, padRight(" Protokol ", kScreenColumns), attr::window);
  pickListFrame(4, 4, 14, 3, "", "", attr::window);
  int position = std::clamp<int>(spectrumListing.protocolChoice, 1, 3);
  for (;;) {
    statusLine("Vyber formy protokolu spektra");
    pickList(4, 4, kProtocolItems, 14, attr::window, attr::selected, attr::hot, position);
    if (position < 1) break;
    spectrumListing.protocolChoice = static_cast<int16_t>(position);
    if (position == 2) listingDialog();
    plat::TextFile file;
    if (!openListingDevice(file)) continue;
    int code = 0;
    // When this returns true the CSV output has taken the protocol's place, so the text listing is
    // skipped and just the code is checked.
    if (writeCsvInsteadOfProtocol(file, task.protocolDevice,
                                  [&](const std::string& path) { return writeSpectrumResultCsv(channel, left, right, path); },
                                  code)) {
      if (code) showIoError(code);
      continue;
    }
    code = writeHeader(file, channel);
    if (code == 0 && position == 1) {
      statusLine(" [Esc] zastavuje vypis");
      code = writeListing(file, spectrumFixedListing());
      if (code == 0) code = file.writeLine();
    } else if (code == 0 && position == 2) {
      statusLine(" [Esc] zastavuje vypis");
      code = writeListing(file, spectrumSelectedListing());
    }
    finishListing(file, code);
  }
  closeWindow();
  restoreRect(1, 1, kScreenColumns, kScreenRows, saved);
  enterGraphScreen();
  redraw();
}

// The picture is printed without the cursor and with the task's path and name instead of the key
// menu; afterwards the cursor, menu and status line come back.
void SpectrumScreen::hardcopy() {
  if (cursorShown) toggleCursor();
  plat::setViewPort(0, 0, plat::getMaxX(), plat::getMaxY(), true);
  drawGraphTextAt(0, 0, padRight(task.taskDir + task.taskFileName + " > " + task.taskName, screenColumns()), graphMenuColour);
  drawGraphTextAt(0, plat::getMaxY() - 9, padRight("", screenColumns()), graphMenuColour);
  if (hardcopyService) hardcopyService();
  toggleCursor();
  drawMenuLine();
  drawStatus();
}

void SpectrumScreen::command(uint8_t k) {
  SpectrumSettings& s = spectrumSettings;
  switch (k) {
    case 'Z': zoom(); break;
    case 'D': reDraw(); break;
    case 'N': norm(); break;
    case 'Y': {
      smoothSpectrum();
      // Waiting "Y"s are taken at once; any other waiting key is dropped.
      while (keyPressed()) {
        const uint8_t next = readCommandKey();
        if (next != 'Y' && next != 'y') {
          flushKeys();
          break;
        }
        smoothSpectrum();
      }
      norm();
      break;
    }
    case 'T':
      if (cursorShown) toggleCursor();
      printCursorLine(spectrumPrintLine(cursorLine, phaseShown()));
      drawStatus();
      toggleCursor();
      break;
    case 'A':
    case 'V':
    case 'H': {
      const int16_t kind = k == 'A' ? 0 : k == 'V' ? 1 : 2;
      if (s.spectrumKind != kind) {
        s.spectrumKind = kind;
        norm();
      }
      break;
    }
    case 'F':
      // Goes through reDraw(), so a zoomed frequency range is given up when the axis changes.
      task.frequencyAxisLog = task.frequencyAxisLog ? 0 : 1;
      reDraw();
      break;
    case 'O':
      task.amplitudeAxis = static_cast<int16_t>((task.amplitudeAxis + 1) % 3);
      norm();
      break;
    case 'E':
      if (r().segmentCount == 1) {
        s.showPhase = s.showPhase ? 0 : 1;
        // The plot heights depend on phaseShown(), so layout() must come before the redraw.
        layout();
        norm();
      }
      break;
    // The ^H, ^P, ^R and ^F of the status line arrive as backspace, ins, pgUp and end.
    case key::backspace: hardcopy(); break;
    case key::ins: protocolMenu(); break;
    case key::pgUp: {
      const double a = r().lineAmplitude[static_cast<std::size_t>(cursorLine)];
      // A zero amplitude cannot serve as a dB reference, because the ratio to it is undefined.
      if (a > 0) {
        task.channelTable[channel].dbReference = a;
        task.taskModified = true;
        norm();
      }
      break;
    }
    case key::end: sendFormFeed(); break;
    case key::esc: leave = true; break;
    default: break;
  }
}

// Sizes come first, since the drawing depends on them. Each pass reads one burst: without a
// command key it can only move the cursor, otherwise the key goes to command(), where Esc sets
// leave and so ends the loop.
void SpectrumScreen::run() {
  layout();
  cursorLine = M() / 2;
  reDraw();
  const std::string exits = std::string("\x06\x08\x10\x12\x1b") + "ZDNYTAVHFOE";
  while (!leave) {
    int dx = 0, dy = 0;
    uint8_t k = 0;
    bool fresh = false;
    readNavigationBurst(0, 0, dx, dy, k, exits, fresh);
    if (k == 0) {
      if (dx != 0) moveCursor(step.move(dx, fresh));
      continue;
    }
    command(k);
  }
}

}  // namespace

void runSpectrumScreen(int32_t left, int32_t right) {
  HelpScope help(HelpTopic::spectrum);
  const int ch = task.currentChannel;
  selectViewChannel(ch);
  clampBlock(ch);
  left = std::max(left, int32_t{0});
  right = std::min(right, task.viewSampleCount - 1);
  // At least 21 samples are needed; a shorter block returns without a picture. The 64-bit
  // difference cannot overflow for extreme arguments.
  if (int64_t{right} - left < 20) return;
  SpectrumScreen screen;
  screen.channel = ch;
  screen.left = left;
  screen.right = right;
  plat::setViewPort(0, 0, plat::getMaxX(), plat::getMaxY(), true);
  plat::clearViewPort();
  drawGraphTextAt(0, 0, alignText("Probiha vypocet prumerovaneho spektra", screenColumns(), 1), graphMenuColour);
  computeSpectrum(ch, left, right);
  if (spectrumResult.lineCount > 0) screen.run();
  // The result is global, so it is emptied here to keep its arrays from outliving the screen.
  spectrumResult = SpectrumResult{};
}

void openSpectrum(int32_t left, int32_t right) {
  selectViewChannel(task.currentChannel);
  if (task.viewSampleCount <= 0) return;
  openWindow(1, 1, kScreenColumns, kScreenRows, true, attr::screen, false, attr::screen, "", attr::screen, "",
             attr::screen);
  if (enterGraphScreen()) {
    runSpectrumScreen(left, right);
    plat::restoreCrtMode();
  } else {
    errorBox("Graficky rezim neni k dispozici");
  }
  closeWindow();
}

}  // namespace merak
