// Graphics hardcopy: the pixels of the graphics screen as a 9-pin bit image (Epson9, BJ230) or
// as PCL raster graphics (HP560C in four ink planes, HPLaser in black), sent byte by byte
// through the BIOS printer service. A printer that is off-line or out of paper is noticed
// before anything is sent, one that stops taking bytes ends the output; both only beep.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace merak {

namespace printer {
constexpr int16_t epson9 = 0;
constexpr int16_t hp560c = 1;
constexpr int16_t hpLaser = 2;
constexpr int16_t bj230 = 3;
// Pages as files instead of a printer: the screen's pixels, or vectors.
constexpr int16_t png = 4;
constexpr int16_t pdf = 5;
constexpr int16_t svg = 6;
constexpr int16_t lastType = svg;
}  // namespace printer

struct HardcopyState {
  // 0 LPT1, 1 LPT2, 2 LPT3: the printer of every status request and every byte.
  int16_t printerPort = 0;
  // Result of the last status check; cleared by a time-out. While false every byte is dropped.
  bool printerReady = true;
  // A PCL page set-up goes before the next PCL image.
  bool pclResetPending = true;
  // The margins (at least 1) of the last PCL page set-up; the left one also limits the raster.
  int16_t pclTopMargin = 1;
  int16_t pclLeftMargin = 1;
  int16_t printerType = printer::epson9;  // set through setPrinterType
  std::function<uint8_t(int)> statusSource;
  std::string lastPageFile;
};
extern HardcopyState hardcopyState;

// A type equal to the current one changes nothing; an HP type requests a new page set-up;
// values other than 0..lastType are ignored.
void setPrinterType(int16_t type);
int16_t getPrinterType();
void requestPrinterReset();

// True when the printer is selected and has paper; otherwise beeps.
bool checkPrinter(int16_t port);
// Dropped while the printer is not ready; a time-out beeps and makes it not ready.
void sendPrinterByte(uint8_t byte);
// Each character with sendPrinterByte, without a status check; the job then ends, so a print
// command gets it now.
void sendPrinterText(std::string_view text);

// A rectangle of the screen, corners in any order and possibly off the screen; pixels of
// `background` print no dot. The file types write the whole screen as a page: to the file the
// printer's target names when the command line gave one, else beside the task as NAME-001.pdf,
// -002, ...; the bottom line then names the file for a moment (or until a key).
void hardcopyArea(int x1, int y1, int x2, int y2, int16_t background);
// The whole screen on the current background colour.
void hardcopyScreen();
// What the graph screens call for a hardcopy after writing their header line: nothing until
// start-up binds hardcopyScreen (tests bind their own).
extern std::function<void()> hardcopyService;
// The start-up binding: hardcopyService prints the screen, the first page with a printer set-up.
void bindHardcopyService();

// Where the status requests go: the BIOS service unless replaced (a printer model in tests);
// an empty function restores the BIOS.
void setPrinterStatusSource(std::function<uint8_t(int port)> source);

// The file the last page went to ("" before any, or when it could not be written).
const std::string& lastHardcopyFile();

// Printer type Epson9, LPT1, a page set-up pending, printer ready: the state of a fresh program.
void resetHardcopy();

}  // namespace merak
