/*
 * Sends a screen area to a printer, or the whole screen to a page file, depending on the printer
 * type. hardcopyArea is the junction: file types go to writePageFile, the others must pass
 * checkPrinter, and their pixels then leave as a bit image or as PCL raster rows. Printer bytes
 * pass through sendPrinterByte, which drops them once printerReady is false, so the senders above
 * it need no error handling. hardcopyState keeps port, type, margins and the pending page set-up
 * between calls.
 */
#include "graphs/hardcopy.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "graphs/graph_page.h"
#include "graphs/graph_screen_tools.h"
#include "graphs/graph_text.h"
#include "graphs/printer_raster.h"
#include "platform/dos/devices.h"
#include "platform/dos/printer.h"
#include "platform/dos/sound.h"
#include "platform/graphics/graphics.h"
#include "platform/language.h"
#include "task/task_settings.h"
#include "ui/keys.h"

namespace merak {

// An empty function rather than an unset one, so a call before bindHardcopyService does nothing
// instead of throwing.
std::function<void()> hardcopyService = [] {};
HardcopyState hardcopyState;

namespace {

// PCL page set-up and raster constants.
constexpr int kPageSizeA4 = 26;
constexpr int kPortrait = 0;
constexpr int kLinesPerInch = 6;
// 60 lines at 6 lines per inch make a text area 10 inches high.
constexpr int kTextLength = 60;
constexpr int kRightMarginColumn = 75;
constexpr int kRequestedResolution = 100;

void errorBeep() {
  plat::sound(660);
  plat::delay(200);
  plat::sound(440);
  plat::delay(100);
  plat::noSound();
}

void sendBytes(std::string_view bytes) {
  for (char c : bytes) sendPrinterByte(static_cast<uint8_t>(c));
}

// Prefix, decimal number and closing letter: "\033&l", 26 and 'A' give ESC &l26A.
void sendCommand(std::string_view prefix, long number, char letter) {
  std::string text(prefix);
  text += std::to_string(number);
  text += letter;
  sendBytes(text);
}

// Reads every waiting key; true when one of them was Esc. An extended key (0, then its scan
// code) is never Esc, whatever its scan code.
bool escapeAmongWaitingKeys() {
  bool esc = false;
  // Goes on after Esc until the queue is empty, so no leftover key acts on the graph screen
  // afterwards.
  while (keyPressed()) {
    uint8_t c = readRawKey();
    if (c == 0)
      readRawKey();
    else if (c == key::esc)
      esc = true;
  }
  return esc;
}

// --- 9-pin bit image ---

uint8_t bandColumn(int x, int top, int y2, int background) {
  uint8_t bits = 0;
  // The top row is bit 7: pixels in rows 0 and 2 alone give 0xA0. Rows below y2 stay blank, so the
  // last band may be shorter than 8.
  for (int r = 0; r < 8 && top + r <= y2; ++r)
    if (plat::getPixel(x, top + r) != background) bits |= static_cast<uint8_t>(0x80 >> r);
  return bits;
}

// One printer line per band of 8 rows; a band is sent only while it starts inside the area,
// so an area whose height is a multiple of 8 is not followed by a blank line.
void sendBitImage(int x1, int y1, int x2, int y2, int background, uint8_t density) {
  // Sent before the spacing changes, so the margin counts lines of the printer's current spacing,
  // not bands.
  for (int i = 0; i < task.graphTopMargin; ++i) sendBytes("\r\n");
  // "\b" is the byte 8. An octal escape takes at most three digits, so "\0332" is ESC followed by
  // the character 2. Without this spacing, the bands would not join.
  sendBytes("\033A\b\0332\033A\b");  // line spacing 8/72 inch
  const int w = x2 - x1 + 1;
  for (int top = y1; top <= y2; top += 8) {
    for (int i = 0; i < task.graphLeftMargin; ++i) sendPrinterByte(' ');
    // The column count goes low byte first: a width of 640 is sent as 128, 2. The printer then
    // takes exactly w bytes as image data, so the loop below must send one for each column.
    const std::array<uint8_t, 5> command = {0x1B, '*', density, static_cast<uint8_t>(w % 256),
                                            static_cast<uint8_t>(w / 256)};
    for (uint8_t b : command) sendPrinterByte(b);
    for (int x = x1; x <= x2; ++x) sendPrinterByte(bandColumn(x, top, y2, background));
    sendBytes("\r\n");
    // Tested only between bands: stopping inside one would make the printer take the following
    // commands as pixels. The break still reaches the line that restores the spacing.
    if (escapeAmongWaitingKeys()) break;
  }
  sendBytes("\033A\f\0332\033A\f");  // line spacing back to 12/72 inch
}

// --- PCL raster ---

int rasterResolution(int requested) {
  // Rounds up to the next listed resolution, with 300 as the ceiling: 100 stays 100, 101 becomes
  // 150.
  if (requested <= 75) return 75;
  if (requested <= 100) return 100;
  if (requested <= 150) return 150;
  return 300;
}

void sendPageSetUp() {
  // Margins below 1 become 1. They are kept in the state because sendPclImage needs the left
  // margin for its width limit even when no set-up is sent.
  hardcopyState.pclTopMargin = task.graphTopMargin > 0 ? task.graphTopMargin : int16_t{1};
  hardcopyState.pclLeftMargin = task.graphLeftMargin > 0 ? task.graphLeftMargin : int16_t{1};
  // ESC E resets the printer and would wipe the settings below if it came after them.
  sendBytes("\033E");
  sendCommand("\033&l", kPageSizeA4, 'A');
  sendCommand("\033&l", kPortrait, 'O');
  sendCommand("\033&l", kLinesPerInch, 'D');
  sendCommand("\033&l", hardcopyState.pclTopMargin, 'E');
  sendCommand("\033&l", kTextLength, 'F');
  sendCommand("\033&a", hardcopyState.pclLeftMargin, 'L');
  sendCommand("\033&a", kRightMarginColumn, 'M');
  // Sent again with the next image when the printer stopped taking bytes on the way.
  if (hardcopyState.printerReady) hardcopyState.pclResetPending = false;
}

void sendPlane(std::span<const uint8_t> data, bool last, std::vector<uint8_t>& packed) {
  const bool compressed = compressPlaneRow(data, packed);
  std::span<const uint8_t> payload = compressed ? std::span<const uint8_t>(packed) : data;
  std::string command = "\033*b0m";
  // Index 3 is the digit in ESC *b0m: method 2 for packed data, 0 for plain. The lower-case m lets
  // the byte count follow in the same sequence, as in ESC *b2m40V.
  command[3] = compressed ? '2' : '0';
  command += std::to_string(payload.size());
  // V passes one plane and stays on the row; W passes the last plane and moves to the next row. A
  // row without W would run into the one after it.
  command += last ? 'W' : 'V';
  sendBytes(command);
  for (uint8_t b : payload) sendPrinterByte(b);
}

void sendPclRow(std::span<const uint8_t> pixels, int background, bool colour) {
  std::array<uint8_t, kPclRowPixels> codes;
  // Pixels past kPclRowPixels are dropped. Only the first n codes are filled, and only those are
  // handed on.
  const size_t n = std::min<size_t>(pixels.size(), kPclRowPixels);
  for (size_t i = 0; i < n; ++i) {
    if (colour)
      codes[i] = colourInkCode(pixels[i], background);
    else
      codes[i] = pixels[i] == background ? 0 : 255;
  }
  // The order must match the planes announced by ESC *r-4U, since the printer tells planes apart
  // only by their position. The single black plane also uses mask 8, which the code 255 contains.
  static constexpr std::array<uint8_t, 4> kColourMasks = {8, 4, 2, 1};  // K, C, M, Y
  static constexpr std::array<uint8_t, 1> kBlackMask = {8};
  std::span<const uint8_t> masks = colour ? std::span<const uint8_t>(kColourMasks)
                                          : std::span<const uint8_t>(kBlackMask);
  std::array<uint8_t, kPclPlaneBytes> plane;
  std::vector<uint8_t> packed;
  packed.reserve(2 * kPclPlaneBytes);
  for (size_t k = 0; k < masks.size(); ++k) {
    int count = buildPlaneRow(std::span<const uint8_t>(codes.data(), n), masks[k], plane);
    sendPlane(std::span<const uint8_t>(plane.data(), count), k + 1 == masks.size(), packed);
  }
}

void sendPclImage(int x1, int y1, int x2, int y2, int background, bool colour) {
  const int w = x2 - x1 + 1;
  if (w <= 0) return;
  if (hardcopyState.pclResetPending) sendPageSetUp();
  const int r = rasterResolution(kRequestedResolution);
  // The bracket counts in 1/720 inch: 5760 is 8 inches and each margin column takes 72, a tenth of
  // an inch. With margin 1 at 100 dots per inch the limit is 100 * 5688 / 720 = 790 dots.
  const int32_t limit = int32_t{r} * (5760 - int32_t{hardcopyState.pclLeftMargin} * 72) / 720;
  // A left margin at or past the right edge of the page leaves no room; the printer still
  // needs a positive width.
  const int32_t width = std::max<int32_t>(std::min<int32_t>(w, limit), 1);
  sendBytes("\033*rbC");
  if (colour) sendBytes("\033*r-4U");  // four planes K, C, M, Y
  sendCommand("\033*t", r, 'R');
  sendCommand("\033*r", width, 'S');
  // The closing *r1A starts the raster, so resolution, width and planes have to be sent before it.
  sendBytes("\033*p0N\033*r0Q\033*r1A");
  std::vector<uint8_t> row(static_cast<size_t>(w));
  for (int y = y1; y <= y2; ++y) {
    for (int j = 0; j < w; ++j) row[j] = static_cast<uint8_t>(plat::getPixel(x1 + j, y));
    sendPclRow(row, background, colour);
  }
  sendBytes("\033*rbC\r\n");
}

// --- Pages as files ---

constexpr int kNoticeMs = 2000;

void showPageNotice(const std::string& text) {
  drawGraphStatusLine(text, graphMenuColour);
  // Waits at most 40 steps of 50 ms. The key that ends the wait is not read here and stays for the
  // caller.
  for (int waited = 0; waited < kNoticeMs && !keyPressed(); waited += 50) plat::delay(50);
}

void writePageFile(PageFormat format) {
  const plat::Device device = plat::printerDevice(hardcopyState.printerPort);
  const plat::DeviceTarget target = plat::deviceTarget(device);
  // A file given for the printer port is used as it stands, so each new page replaces the last.
  // Without one, or with a pipe, the page gets the next numbered name beside the task.
  const bool named = plat::deviceTargetGiven(device) && !target.pipe;
  const std::string path = named ? target.path : nextGraphPageName(format);
  const int error = writeGraphPage(format, path);
  // Cleared on failure, so lastHardcopyFile does not name an earlier page as the result.
  hardcopyState.lastPageFile = error ? "" : path;
  if (error) {
    errorBeep();
    showPageNotice(plat::tr("Graf nelze zapsat do ") + path + " (IO Error " + std::to_string(error) + ")");
  } else {
    showPageNotice(plat::tr("Graf zapsan do souboru ") + path);
  }
}

}  // namespace

const std::string& lastHardcopyFile() { return hardcopyState.lastPageFile; }

void setPrinterType(int16_t type) {
  // Choosing the current type again changes nothing, so it does not force another page set-up.
  // Unknown types are ignored below and the old one stays.
  if (type == hardcopyState.printerType) return;
  switch (type) {
    case printer::epson9:
    case printer::bj230:
      hardcopyState.printerType = type;
      break;
    case printer::hp560c:
    case printer::hpLaser:
      hardcopyState.printerType = type;
      hardcopyState.pclResetPending = true;
      break;
    case printer::png:
    case printer::pdf:
    case printer::svg:
      hardcopyState.printerType = type;
      break;
    default: break;
  }
}

int16_t getPrinterType() { return hardcopyState.printerType; }

void requestPrinterReset() { hardcopyState.pclResetPending = true; }

bool checkPrinter(int16_t port) {
  // Set again at every check, which lets sendPrinterByte work after an earlier time-out.
  hardcopyState.printerReady = true;
  uint8_t status =
      hardcopyState.statusSource ? hardcopyState.statusSource(port) : plat::printerStatus(port);
  if (!(status & plat::lpt::kSelected) || (status & plat::lpt::kOutOfPaper))
    hardcopyState.printerReady = false;
  if (!hardcopyState.printerReady) errorBeep();
  return hardcopyState.printerReady;
}

void sendPrinterByte(uint8_t byte) {
  // After a time-out the rest of the job is dropped here, with one beep for the whole job instead
  // of a wait and a beep for each byte.
  if (!hardcopyState.printerReady) return;
  if (plat::printerPrintByte(hardcopyState.printerPort, byte) & plat::lpt::kTimeOut) {
    errorBeep();
    hardcopyState.printerReady = false;
  }
}

void sendPrinterText(std::string_view text) {
  // An empty text returns before the job is ended. Other text does not query the printer but
  // relies on the printerReady left by earlier calls.
  if (text.empty()) return;
  sendBytes(text);
  plat::printerEndJob(hardcopyState.printerPort);
}

void hardcopyArea(int x1, int y1, int x2, int y2, int16_t background) {
  static constexpr PageFormat kPageFormats[] = {PageFormat::png, PageFormat::pdf, PageFormat::svg};
  if (hardcopyState.printerType >= printer::png && hardcopyState.printerType <= printer::svg) {
    // The difference from png is the index, so the three file types must be consecutive and in the
    // order of kPageFormats. The area and background arguments play no part: a page holds the
    // whole screen.
    writePageFile(kPageFormats[hardcopyState.printerType - printer::png]);
    return;
  }
  if (!checkPrinter(hardcopyState.printerPort)) return;
  plat::ViewPortType kept;
  plat::getViewSettings(kept);
  const int keptX = plat::getX(), keptY = plat::getY();
  const int maxX = plat::getMaxX(), maxY = plat::getMaxY();
  // Pixels are read relative to the viewport, so it has to start at the screen's corner for the
  // area to mean screen coordinates.
  plat::setViewPort(0, 0, maxX, maxY, false);

  // Corners may come in any order and lie off the screen: with maxX 639, x1 = 700 and x2 = -5
  // become 639 and 0, then 0 and 639.
  x1 = std::clamp(x1, 0, maxX);
  x2 = std::clamp(x2, 0, maxX);
  if (x2 < x1) std::swap(x1, x2);
  y1 = std::clamp(y1, 0, maxY);
  y2 = std::clamp(y2, 0, maxY);
  if (y2 < y1) std::swap(y1, y2);

  switch (hardcopyState.printerType) {
    // The last argument is the density byte sent after ESC *; the two bit-image printers differ in
    // nothing else here.
    case printer::epson9: sendBitImage(x1, y1, x2, y2, background, 6); break;
    case printer::bj230: sendBitImage(x1, y1, x2, y2, background, 4); break;
    case printer::hp560c: sendPclImage(x1, y1, x2, y2, background, true); break;
    case printer::hpLaser: sendPclImage(x1, y1, x2, y2, background, false); break;
    default: break;
  }

  plat::setViewPort(kept.x1, kept.y1, kept.x2, kept.y2, kept.clip);
  plat::moveTo(keptX, keptY);  // setting the viewport moved the current position
  plat::printerEndJob(hardcopyState.printerPort);
}

void hardcopyScreen() {
  // Pixels of the current background colour count as paper and stay unprinted.
  hardcopyArea(0, 0, plat::getMaxX(), plat::getMaxY(), static_cast<int16_t>(plat::getBkColor()));
}

void setPrinterStatusSource(std::function<uint8_t(int port)> source) {
  hardcopyState.statusSource = std::move(source);
}

// Drops the status source as well, so checkPrinter asks the port again. The binding of
// hardcopyService is not part of this state and stays.
void resetHardcopy() { hardcopyState = {}; }

void bindHardcopyService() {
  hardcopyService = hardcopyScreen;
  // Makes the first PCL image after binding begin with the page set-up.
  requestPrinterReset();
}

}  // namespace merak
