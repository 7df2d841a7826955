// Our graphics library of the BGI kind over the indexed framebuffer of plat::video(): drivers
// and modes of the CGA, EGA/VGA and Hercules adapters, a viewport with or without clipping,
// colours and palette, patterned and thick lines in copy or XOR mode, patterned bars, pixels,
// and text in an 8 x 8 bitmap font and a small stroked font with direction and justification.
//
// Coordinates of the drawing calls are relative to the viewport; everything is always clipped
// to the screen, and to the viewport when its clip flag is set. Failing calls leave an error
// code for graphResult(). In the 2-colour modes every non-zero colour draws in colour 1.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/video.h"

namespace plat {

// Drivers and their modes.
enum : int {
  detect = 0,
  cgaDriver = 1,
  egaDriver = 3,
  hercMonoDriver = 7,
  vgaDriver = 9,
};
enum : int {
  cgaC0 = 0, cgaC1 = 1, cgaC2 = 2, cgaC3 = 3,  // 320 x 200, 4 colours
  cgaHi = 4,                                   // 640 x 200, 2 colours
  egaLo = 0,                                   // 640 x 200, 16 colours
  egaHi = 1,                                   // 640 x 350, 16 colours
  vgaLo = 0, vgaMed = 1, vgaHi = 2,            // 640 x 200 / 350 / 480, 16 colours
  hercMonoHi = 0,                              // 720 x 348, 2 colours
};

enum GraphError : int {
  grOk = 0,
  grNoInitGraph = -1,
  grNotDetected = -2,
  grFileNotFound = -3,
  grInvalidDriver = -4,
  grNoLoadMem = -5,
  grNoScanMem = -6,
  grNoFloodMem = -7,
  grFontNotFound = -8,
  grNoFontMem = -9,
  grInvalidMode = -10,
  grError = -11,
  grIOerror = -12,
  grInvalidFont = -13,
  grInvalidFontNum = -14,
  grInvalidVersion = -18,
};

enum : int { solidLn = 0, dottedLn = 1, centerLn = 2, dashedLn = 3, userBitLn = 4 };
enum : int { normWidth = 1, thickWidth = 3 };
enum : int { copyPut = 0, xorPut = 1 };
enum : int {
  emptyFill = 0, solidFill, lineFill, ltSlashFill, slashFill, bkSlashFill, ltBkSlashFill,
  hatchFill, xHatchFill, interleaveFill, wideDotFill, closeDotFill, userFill,
};
enum : int { defaultFont = 0, triplexFont = 1, smallFont = 2, sansSerifFont = 3, gothicFont = 4 };
enum : int { horizDir = 0, vertDir = 1 };
enum : int { leftText = 0, centerText = 1, rightText = 2 };
enum : int { bottomText = 0, topText = 2 };

struct ViewPortType {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool clip = true;
};
struct LineSettingsType {
  int lineStyle = solidLn;
  uint16_t upattern = 0xFFFF;
  int thickness = normWidth;
};
struct FillSettingsType {
  int pattern = solidFill;
  int color = 15;
};
using FillPatternType = std::array<uint8_t, 8>;  // row 0 first, bit 7 = leftmost pixel
struct TextSettingsType {
  int font = defaultFont;
  int direction = horizDir;
  int charSize = 1;
  int horiz = leftText;
  int vert = topText;
};
struct PaletteType {
  int size = 16;
  std::array<int8_t, 16> colors{};  // EGA colour values 0..63
};

// Drivers and fonts are built in; registering checks the number (>= 0 on success, else an
// error code, which graphResult() also gives).
int registerDriver(int driver);
int registerFont(int font);

// The adapter that detection finds: the one emulated on request, else the display's.
void setEmulatedAdapter(Adapter adapter);
void clearEmulatedAdapter();
// "cga", "ega", "vga" or "herc"; false for anything else.
bool parseAdapterName(std::string_view name, Adapter* adapter);

void detectGraph(int& driver, int& mode);
// driver = detect finds the adapter and its highest mode; both are set to what was opened
// (driver to a negative error code on failure).
void initGraph(int& driver, int& mode, std::string_view driverPath = "");
void closeGraph();
bool graphicsOpen();
// The last error since the previous call; resets it to grOk.
int graphResult();
std::string graphErrorMsg(int code);

// To text mode and back; setGraphMode clears the screen and resets every setting.
void restoreCrtMode();
void setGraphMode(int mode);
int getGraphMode();
int getMaxMode();
void getModeRange(int driver, int& lowMode, int& highMode);
std::string getDriverName();
std::string getModeName(int mode);
void graphDefaults();

int getMaxX();
int getMaxY();
int getMaxColor();
void getAspectRatio(int& xAspect, int& yAspect);

void setViewPort(int x1, int y1, int x2, int y2, bool clip);
void getViewSettings(ViewPortType& view);
void clearViewPort();
void clearDevice();

void setColor(int color);
int getColor();
// The colour that clearing, empty fills and the background bits of patterns paint in.
void setBkColor(int color);
int getBkColor();
// EGA colour values 0..63 of the palette entries (16-colour modes).
void setPalette(int index, int egaColor);
void setAllPalette(const PaletteType& palette);
void getPalette(PaletteType& palette);
void getDefaultPalette(PaletteType& palette);
// Red, green, blue 0..63 (VGA).
void setRGBPalette(int index, int red, int green, int blue);

void setLineStyle(int lineStyle, uint16_t pattern, int thickness);
void getLineSettings(LineSettingsType& line);
void setWriteMode(int mode);
int getWriteMode();
void setFillStyle(int pattern, int color);
void setFillPattern(const FillPatternType& pattern, int color);
void getFillSettings(FillSettingsType& fill);
void getFillPattern(FillPatternType& pattern);

int getX();
int getY();
void moveTo(int x, int y);
void moveRel(int dx, int dy);
void line(int x1, int y1, int x2, int y2);
void lineTo(int x, int y);
void lineRel(int dx, int dy);
void rectangle(int x1, int y1, int x2, int y2);
void bar(int x1, int y1, int x2, int y2);
void bar3D(int x1, int y1, int x2, int y2, int depth, bool top);
void putPixel(int x, int y, int color);
// The colour at (x, y) of the viewport; 0 outside the screen.
int getPixel(int x, int y);

void setTextStyle(int font, int direction, int charSize);
void setTextJustify(int horiz, int vert);
void getTextSettings(TextSettingsType& text);
void outText(std::string_view text);
void outTextXY(int x, int y, std::string_view text);
int textWidth(std::string_view text);
int textHeight(std::string_view text);

class DrawingRecord;
// What the screen shows, as the primitives drawn since it was last cleared (drawing_record.h).
const DrawingRecord& screenDrawing();

}  // namespace plat
