/*
 * Draws lines, bars, pixels and text into an indexed-colour framebuffer with the modes and
 * palettes of several PC adapters, and keeps a record of the same primitives beside it. Settings
 * live in the one State behind st(), while pixels and display colours belong to video(). initGraph
 * and setGraphMode go through setMode, which sizes the framebuffer, restores the defaults and
 * clears the screen. Until initGraph has succeeded, drawing calls only set an error, which
 * graphResult hands out once. Drawing calls take viewport coordinates and add the viewport origin;
 * the helpers beneath them clip in screen coordinates, and video().touch() follows the change.
 */
#include "platform/graphics/graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/display.h"
#include "platform/graphics/drawing_record.h"
#include "platform/graphics/glyph_face.h"

namespace plat {
namespace {

struct ModeInfo {
  int width;
  int height;
  int colours;
  const char* name;
};

// The position in a mode table is the mode number. The first four rows must stay in this order,
// because applyPalette picks the CGA palette from the mode number.
constexpr ModeInfo kCgaModes[] = {
    {320, 200, 4, "320 x 200 CGA C0"}, {320, 200, 4, "320 x 200 CGA C1"},
    {320, 200, 4, "320 x 200 CGA C2"}, {320, 200, 4, "320 x 200 CGA C3"},
    {640, 200, 2, "640 x 200 CGA"},
};
constexpr ModeInfo kEgaModes[] = {{640, 200, 16, "640 x 200 EGA"}, {640, 350, 16, "640 x 350 EGA"}};
constexpr ModeInfo kVgaModes[] = {
    {640, 200, 16, "640 x 200 VGA"}, {640, 350, 16, "640 x 350 VGA"}, {640, 480, 16, "640 x 480 VGA"}};
constexpr ModeInfo kHercModes[] = {{720, 348, 2, "720 x 348 HERC"}};

// modeCount must match the length of the table behind modes: the range checks in initGraph,
// setGraphMode and getModeName rely on it alone.
struct DriverInfo {
  const ModeInfo* modes;
  int modeCount;
  const char* name;
};

// Returns null for an unknown driver, which callers use as their validity test. The entries are
// static, so the pointers stay valid.
const DriverInfo* driverInfo(int driver) {
  static const DriverInfo cga{kCgaModes, 5, "CGA"}, ega{kEgaModes, 2, "EGA"},
      vga{kVgaModes, 3, "EGAVGA"}, herc{kHercModes, 1, "HERC"};
  switch (driver) {
    case cgaDriver: return &cga;
    case egaDriver: return &ega;
    case vgaDriver: return &vga;
    case hercMonoDriver: return &herc;
    default: return nullptr;
  }
}

// The four palettes of the 4-colour CGA modes (colour 0 is the background).
constexpr uint32_t kCgaPalettes[4][3] = {
    {0x55FF55, 0xFF5555, 0xFFFF55},
    {0x55FFFF, 0xFF55FF, 0xFFFFFF},
    {0x00AA00, 0xAA0000, 0xAA5500},
    {0x00AAAA, 0xAA00AA, 0xAAAAAA},
};
// EGA colour values of 6 bits, indexed by colour number; egaRgb turns them into RGB.
constexpr int8_t kDefaultEgaPalette[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

// Indexed by line style. Bit 15 belongs to the first pixel of a line, and 0xFFFF lets thinLine
// skip the pattern test.
constexpr uint16_t kLinePatterns[4] = {0xFFFF, 0xCCCC, 0xF878, 0xF8F8};

// Indexed by fill style, eight rows of eight pixels each with bit 7 leftmost. A set bit takes the
// fill colour, a clear bit the background colour.
constexpr FillPatternType kFillPatterns[12] = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
    {0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0},
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},
    {0x03, 0x06, 0x0C, 0x18, 0x30, 0x60, 0xC0, 0x81},
    {0xC0, 0x60, 0x30, 0x18, 0x0C, 0x06, 0x03, 0x81},
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},
    {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},
    {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33},
    {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00},
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},
};

// Holds everything the calls share. Colours in here have already been through mapColour, so
// drawing code can store them as pixels without another range check. The initial clip rectangle
// ends at -1 and is therefore empty until updateClip has run.
struct State {
  bool open = false;
  int driver = 0;
  int mode = 0;
  int maxColour = 15;
  int error = grOk;
  bool emulated = false;
  Adapter emulatedAdapter = Adapter::vga;
  ViewPortType view;
  int cpX = 0, cpY = 0;
  int colour = 15, bkColour = 0;
  LineSettingsType line;
  int writeMode = copyPut;
  FillSettingsType fill;
  FillPatternType userPattern{};
  TextSettingsType text;
  PaletteType palette;
  // The absolute rectangle drawing may touch: the screen, narrowed to the viewport when it clips.
  int clipX1 = 0, clipY1 = 0, clipX2 = -1, clipY2 = -1;
  // The same drawing as primitives, for pages in vectors.
  DrawingRecord drawing;
};

State& st() {
  static State s;
  return s;
}

// Fetched anew on each use, as the framebuffer belongs to video() and setMode resizes it.
Framebuffer& fb() { return video().framebuffer; }

// Needs a driver and mode that initGraph has accepted; there is no null check here.
const ModeInfo& currentMode() { return driverInfo(st().driver)->modes[st().mode]; }

// Keeps just the latest error; a later failure overwrites an earlier one that was not fetched.
void fail(int code) { st().error = code; }

// Guards the public calls. It tests the open flag and not the video mode, so drawing still reaches
// the framebuffer after restoreCrtMode.
bool ready() {
  if (st().open) return true;
  fail(grNoInitGraph);
  return false;
}

// Must run after each change of the viewport or the framebuffer size. The result never exceeds the
// screen, even with viewport clipping off, and plotAbs depends on that to stay inside the pixel
// array.
void updateClip() {
  State& s = st();
  s.clipX1 = 0;
  s.clipY1 = 0;
  s.clipX2 = fb().width - 1;
  s.clipY2 = fb().height - 1;
  if (s.view.clip) {
    s.clipX1 = std::max(s.clipX1, s.view.x1);
    s.clipY1 = std::max(s.clipY1, s.view.y1);
    s.clipX2 = std::min(s.clipX2, s.view.x2);
    s.clipY2 = std::min(s.clipY2, s.view.y2);
  }
}

// Colours above the highest of a mode wrap onto the non-zero ones, so nothing drawn in colour
// vanishes on a 2-colour adapter.
int mapColour(int c) {
  int maxC = st().maxColour;
  if (c <= 0) return 0;
  if (c <= maxC) return c;
  // With a highest colour of 3, colour 4 becomes 3 % 3 + 1 = 1 and colour 15 becomes 14 % 3 + 1 =
  // 3. With a highest colour of 1, every positive colour becomes 1.
  return (c - 1) % maxC + 1;
}

// Bits 0 to 2 add 0xAA to blue, green and red, bits 3 to 5 add 0x55 in the same order. The value
// 20 is 4 + 16, so red gets 0xAA and green 0x55, giving 0xAA5500.
uint32_t egaRgb(int v) {
  auto level = [](bool hi, bool lo) { return static_cast<uint32_t>((hi ? 0xAA : 0) + (lo ? 0x55 : 0)); };
  uint32_t r = level(v & 4, v & 32), g = level(v & 2, v & 16), b = level(v & 1, v & 8);
  return (r << 16) | (g << 8) | b;
}

// Rebuilds the display colours from the mode and the stored palette, which discards whatever
// setRGBPalette wrote. The palette settings count only in 16-colour modes; in the others colour 0
// is black and the rest is fixed by the mode.
void applyPalette() {
  State& s = st();
  Framebuffer& f = fb();
  f.palette.fill(0);
  const ModeInfo& m = currentMode();
  if (m.colours == 16) {
    for (int i = 0; i < 16; ++i) f.palette[i] = egaRgb(s.palette.colors[i] & 63);
  } else if (m.colours == 4) {
    for (int i = 0; i < 3; ++i) f.palette[i + 1] = kCgaPalettes[s.mode & 3][i];
  } else {
    f.palette[1] = 0xFFFFFF;
  }
}

inline void plotAbs(int x, int y, int c, bool xorMode) {
  const State& s = st();
  if (x < s.clipX1 || x > s.clipX2 || y < s.clipY1 || y > s.clipY2) return;
  uint8_t& p = fb().pixels[static_cast<size_t>(y) * fb().width + x];
  // XOR keeps four bits. As the colour counts are powers of two, XOR of two valid colours is again
  // a valid colour.
  p = xorMode ? static_cast<uint8_t>((p ^ c) & 0x0F) : static_cast<uint8_t>(c);
}

// A pixel drawn for itself (not as part of a line), into the framebuffer and the record.
inline void plotRecorded(int x, int y, int c, bool xorMode) {
  // The clip test comes before the record as well, so the record gets no pixel that the screen did
  // not. Lines go through plotAbs instead, since thinLine has already recorded them whole.
  State& s = st();
  if (x < s.clipX1 || x > s.clipX2 || y < s.clipY1 || y > s.clipY2) return;
  s.drawing.addPixel(x, y, c, xorMode);
  plotAbs(x, y, c, xorMode);
}

// A line of one pixel's width between absolute end points, the pattern starting at its bit 15
// on the first point. Only the stretch inside the clip rectangle is walked, on the same pixels
// as the whole line.
void thinLine(int x0, int y0, int x1, int y1, uint16_t pattern, int c, bool xorMode) {
  State& s = st();
  // The record gets the unclipped end points together with the clip rectangle, so slope and
  // pattern phase are kept. This happens before the early return, even for a line that turns out
  // to be invisible.
  s.drawing.addLine(x0, y0, x1, y1, pattern, c, xorMode, s.clipX1, s.clipY1, s.clipX2, s.clipY2);
  // From here on a is the axis that advances by one pixel per step and b the one that follows, so
  // one loop serves flat and steep lines in both directions.
  bool xMajor = std::abs(x1 - x0) >= std::abs(y1 - y0);
  int a0 = xMajor ? x0 : y0, a1 = xMajor ? x1 : y1;  // major axis
  int b0 = xMajor ? y0 : x0, b1 = xMajor ? y1 : x1;  // minor axis
  int lo = xMajor ? s.clipX1 : s.clipY1, hi = xMajor ? s.clipX2 : s.clipY2;
  int mlo = xMajor ? s.clipY1 : s.clipX1, mhi = xMajor ? s.clipY2 : s.clipX2;
  int64_t da = std::abs(a1 - a0), db = std::abs(b1 - b0);
  int sa = a1 >= a0 ? 1 : -1, sb = b1 >= b0 ? 1 : -1;
  // Steps count from the start point, so the clip limits become step numbers. Going right from x =
  // -5 with a left limit of 0 gives first = 5; going left, the two limits change places.
  int64_t first = sa > 0 ? lo - a0 : a0 - hi, last = sa > 0 ? hi - a0 : a0 - lo;
  first = std::max<int64_t>(first, 0);
  last = std::min<int64_t>(last, da);
  if (first > last) return;
  // minor offset at step i: (2 i db + da) div (2 da), rounding to the nearest pixel
  int64_t twoDa = 2 * std::max<int64_t>(da, 1);
  // Computes the state at step first directly instead of walking there. From (0, 0) to (5, 2),
  // twoDa is 10 and num starts at 5; adding 4 per step gives the y values 0, 0, 1, 1, 2, 2. Halves
  // round away from the start point, so (0, 0) to (2, 1) passes (1, 1) but the reverse passes (1,
  // 0): an XOR line must be erased with its end points in the same order.
  int64_t num = 2 * first * db + da;
  int64_t q = num / twoDa, r = num % twoDa;
  bool solid = pattern == 0xFFFF;
  for (int64_t i = first; i <= last; ++i) {
    int b = b0 + sb * static_cast<int>(q);
    // The minor axis is tested per pixel, as only the major axis was clipped beforehand. The
    // pattern index is the step number from the true start, so clipping does not shift the dashes.
    if (b >= mlo && b <= mhi && (solid || (pattern & (0x8000 >> (i & 15))))) {
      int a = a0 + sa * static_cast<int>(i);
      if (xMajor)
        plotAbs(a, b, c, xorMode);
      else
        plotAbs(b, a, c, xorMode);
    }
    // Carries the remainder on so that q stays equal to the rounded quotient without a division
    // per pixel.
    r += 2 * db;
    while (r >= twoDa) {
      r -= twoDa;
      ++q;
    }
  }
}

// Style numbers outside the table are clamped, so the lookup stays in range whatever the settings
// hold.
uint16_t currentPattern() {
  const LineSettingsType& l = st().line;
  return l.lineStyle == userBitLn ? l.upattern : kLinePatterns[std::clamp(l.lineStyle, 0, 3)];
}

// A line in viewport coordinates with the current style, thickness, colour and write mode.
void styledLine(int x0, int y0, int x1, int y1) {
  const State& s = st();
  int ax0 = x0 + s.view.x1, ay0 = y0 + s.view.y1, ax1 = x1 + s.view.x1, ay1 = y1 + s.view.y1;
  uint16_t pattern = currentPattern();
  int c = s.colour;
  bool xorMode = s.writeMode == xorPut;
  if (s.line.thickness != thickWidth) {
    thinLine(ax0, ay0, ax1, ay1, pattern, c, xorMode);
    return;
  }
  // Thick lines are three parallel lines, side by side across the major axis.
  bool flat = std::abs(ax1 - ax0) >= std::abs(ay1 - ay0);
  // The offset is across the major axis, so the three lines share no pixel and XOR does not cancel
  // within one thick line.
  for (int d = -1; d <= 1; ++d) {
    if (flat)
      thinLine(ax0, ay0 + d, ax1, ay1 + d, pattern, c, xorMode);
    else
      thinLine(ax0 + d, ay0, ax1 + d, ay1, pattern, c, xorMode);
  }
}

// Accepts corners in either order and includes both. The write mode plays no part here: pixels are
// replaced even when lines are drawn with XOR.
void fillAbs(int x1, int y1, int x2, int y2) {
  State& s = st();
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  x1 = std::max(x1, s.clipX1);
  y1 = std::max(y1, s.clipY1);
  x2 = std::min(x2, s.clipX2);
  y2 = std::min(y2, s.clipY2);
  if (x1 > x2 || y1 > y2) return;
  const FillPatternType& pat =
      s.fill.pattern == userFill ? s.userPattern : kFillPatterns[std::clamp(s.fill.pattern, 0, 11)];
  uint8_t fg = static_cast<uint8_t>(s.fill.color), bg = static_cast<uint8_t>(s.bkColour);
  // Recorded after clipping, so unlike a line a fill enters the record as just its visible part.
  s.drawing.addFill(x1, y1, x2, y2, pat, fg, bg);
  Framebuffer& f = fb();
  for (int y = y1; y <= y2; ++y) {
    // The pattern is anchored to the screen, not to the rectangle, so neighbouring fills with the
    // same pattern join without a seam.
    uint8_t bits = pat[y & 7];
    uint8_t* row = &f.pixels[static_cast<size_t>(y) * f.width];
    // Rows of a single colour are filled in one go; the result equals that of the pixel loop
    // below.
    if (bits == 0xFF || bits == 0) {
      std::fill(row + x1, row + x2 + 1, bits ? fg : bg);
      continue;
    }
    for (int x = x1; x <= x2; ++x) row[x] = (bits & (0x80 >> (x & 7))) ? fg : bg;
  }
}

// Limits itself to the screen and ignores the clip rectangle; callers pass the area they want
// emptied.
void clearAbs(int x1, int y1, int x2, int y2) {
  State& s = st();
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, fb().width - 1);
  y2 = std::min(y2, fb().height - 1);
  if (x1 > x2 || y1 > y2) return;
  // A full clear makes everything recorded before invisible, so the record restarts here and does
  // not grow without end. It must come before addFill, or the background itself would be lost from
  // the record.
  if (x1 == 0 && y1 == 0 && x2 == fb().width - 1 && y2 == fb().height - 1) s.drawing.clear();
  static constexpr std::array<uint8_t, 8> kSolid = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  s.drawing.addFill(x1, y1, x2, y2, kSolid, s.bkColour, s.bkColour);
  for (int y = y1; y <= y2; ++y) {
    uint8_t* row = &fb().pixels[static_cast<size_t>(y) * fb().width];
    std::fill(row + x1, row + x2 + 1, static_cast<uint8_t>(s.bkColour));
  }
}

// --- Text -----------------------------------------------------------------------------------

struct Stroke {
  int8_t x0, y0, x1, y1;
};

// The small font's strokes join neighbouring pixels of the 6 x 10 face, so that it scales.
const std::vector<Stroke>& smallStrokes(uint8_t code) {
  // Built for all 256 codes on first use and kept, so the returned references stay valid.
  static const std::vector<std::vector<Stroke>> all = [] {
    std::vector<std::vector<Stroke>> out(256);
    const CellFace& face = cellFace(CodePage::cp437);
    for (int c = 0; c < 256; ++c) {
      // Positions outside the cell count as unset, so the neighbour tests below need no bounds
      // checks.
      auto on = [&](int x, int y) {
        return x >= 0 && x < 6 && y >= 0 && y < 10 && (face[c * 10 + y] & (0x80 >> x));
      };
      for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 6; ++x) {
          if (!on(x, y)) continue;
          auto add = [&](int x1, int y1) {
            out[c].push_back({static_cast<int8_t>(x), static_cast<int8_t>(y), static_cast<int8_t>(x1),
                              static_cast<int8_t>(y1)});
          };
          bool alone = true;
          // Each pixel looks only right and down, so a pair is joined once. A diagonal is added
          // only where neither pixel beside it is set, as otherwise the two are already connected
          // through that one.
          if (on(x + 1, y)) add(x + 1, y), alone = false;
          if (on(x, y + 1)) add(x, y + 1), alone = false;
          if (on(x + 1, y + 1) && !on(x + 1, y) && !on(x, y + 1)) add(x + 1, y + 1), alone = false;
          if (on(x - 1, y + 1) && !on(x - 1, y) && !on(x, y + 1)) add(x - 1, y + 1), alone = false;
          // A pixel with no stroke of its own may still be the end of one from an earlier pixel.
          // Only if nothing to the left or above touches it does it get a stroke of zero length,
          // which thinLine draws as one pixel.
          if (alone && !on(x - 1, y) && !on(x, y - 1) && !on(x - 1, y - 1) && !on(x + 1, y - 1))
            add(x, y);
        }
    }
    return out;
  }();
  return all[code];
}

// A size below 1 means the natural size of the font: 4 for the small font, where the 6 x 10 cell
// is unscaled, and 1 for the 8 x 8 font.
int charSizeOf(const TextSettingsType& t) { return t.charSize < 1 ? (t.font == smallFont ? 4 : 1) : t.charSize; }

// Width and height of one character cell of the current font.
void cellSize(int& w, int& h) {
  const TextSettingsType& t = st().text;
  int n = charSizeOf(t);
  if (t.font == smallFont) {
    // Scales by n / 4, rounded to nearest, and never below one pixel. Size 5 gives (30 + 2) / 4 =
    // 8 by (50 + 2) / 4 = 13, size 1 gives 2 by 3.
    w = std::max(1, (6 * n + 2) / 4);
    h = std::max(1, (10 * n + 2) / 4);
  } else {
    w = 8 * n;
    h = 8 * n;
  }
}

// Text with the top-left corner of its first (horizontal) or the bottom-left corner of its
// first (vertical) character at absolute (x, y).
void drawTextAbs(int x, int y, std::string_view text) {
  const State& s = st();
  const TextSettingsType& t = s.text;
  int cw, ch;
  cellSize(cw, ch);
  int c = s.colour;
  bool vertical = t.direction == vertDir;
  int n = charSizeOf(t);
  for (size_t k = 0; k < text.size(); ++k) {
    // The cast to unsigned keeps codes from 0x80 up from becoming negative table indexes.
    uint8_t code = static_cast<uint8_t>(text[k]);
    int along = static_cast<int>(k) * cw;
    if (t.font == smallFont) {
      double f = n / 4.0;
      // Maps a point of the glyph to the screen. For vertical text the glyph is turned a quarter
      // to the left: its x runs up the screen and its y to the right.
      auto map = [&](int px, int py, int& ox, int& oy) {
        int u = static_cast<int>(std::lround(px * f)), v = static_cast<int>(std::lround(py * f));
        if (vertical) {
          ox = x + v;
          oy = y - along - u;
        } else {
          ox = x + along + u;
          oy = y + v;
        }
      };
      for (const Stroke& sk : smallStrokes(code)) {
        int ax, ay, bx, by;
        map(sk.x0, sk.y0, ax, ay);
        map(sk.x1, sk.y1, bx, by);
        // Text strokes are solid, one pixel wide and never XORed, whatever the line style and
        // write mode are.
        thinLine(ax, ay, bx, by, 0xFFFF, c, false);
      }
      continue;
    }
    const uint8_t* g = &eightByEightFace()[code * 8u];
    for (int r = 0; r < 8; ++r) {
      if (!g[r]) continue;
      for (int col = 0; col < 8; ++col) {
        if (!(g[r] & (0x80 >> col))) continue;
        // Each set pixel of the 8 x 8 glyph becomes a block of n x n pixels; clear pixels leave
        // the screen as it was.
        for (int dy = 0; dy < n; ++dy)
          for (int dx = 0; dx < n; ++dx) {
            int u = col * n + dx, v = r * n + dy;
            if (vertical)
              plotRecorded(x + v, y - along - u, c, false);
            else
              plotRecorded(x + along + u, y + v, c, false);
          }
      }
    }
  }
}

void justifiedText(int x, int y, std::string_view text) {
  const State& s = st();
  const TextSettingsType& t = s.text;
  // w is always the length along the text and h the character height, also for vertical text,
  // where they swap their screen axes.
  int w = textWidth(text), h = textHeight(text);
  int ax = x + s.view.x1, ay = y + s.view.y1;
  auto offset = [](int code, int extent) {
    if (code == centerText) return extent / 2;
    if (code == rightText) return extent - 1;
    return 0;
  };
  if (t.direction == vertDir) {
    // x spans the character height, y the length; the text reads upwards from its bottom.
    int left = ax - offset(t.horiz, h);
    // Bottom text starts at the anchor and rises from there; top text must end at it, so it starts
    // w - 1 pixels lower.
    int bottom = t.vert == bottomText ? ay : t.vert == centerText ? ay + w / 2 : ay + w - 1;
    drawTextAbs(left, bottom, text);
  } else {
    int left = ax - offset(t.horiz, w);
    // For bottom text the last row lands on the anchor: with h = 8 and ay = 100 the rows are 93 to
    // 100.
    int top = t.vert == topText ? ay : t.vert == centerText ? ay - h / 2 : ay - h + 1;
    drawTextAbs(left, top, text);
  }
}

// The order matters. graphDefaults needs the new framebuffer size and maxColour, and clearDevice
// needs the background colour it resets. Both do nothing unless the state is open, so initGraph
// sets that flag before coming here.
void setMode(int mode) {
  State& s = st();
  s.mode = mode;
  const ModeInfo& m = currentMode();
  Framebuffer& f = fb();
  f.resize(m.width, m.height);
  // Every mode fills a 4:3 monitor.
  f.pixelAspect = (4.0 * m.height) / (3.0 * m.width);
  s.maxColour = m.colours - 1;
  video().mode = VideoMode::graphics;
  graphDefaults();
  clearDevice();
}

Adapter detectedAdapter() {
  const State& s = st();
  return s.emulated ? s.emulatedAdapter : display().adapter();
}

}  // namespace

// Only checks the number: a known driver is handed back unchanged and nothing is stored.
int registerDriver(int driver) {
  if (!driverInfo(driver)) {
    fail(grInvalidDriver);
    return grInvalidDriver;
  }
  return driver;
}

int registerFont(int font) {
  if (font != defaultFont && font != smallFont) {
    fail(grInvalidFontNum);
    return grInvalidFontNum;
  }
  return font;
}

// Affects the next detection only; a mode that is already open stays as it is.
void setEmulatedAdapter(Adapter adapter) {
  st().emulated = true;
  st().emulatedAdapter = adapter;
}

void clearEmulatedAdapter() { st().emulated = false; }

// The match is exact, lower case included. On failure *adapter is left untouched.
bool parseAdapterName(std::string_view name, Adapter* adapter) {
  static constexpr std::pair<std::string_view, Adapter> kNames[] = {
      {"cga", Adapter::cga}, {"ega", Adapter::ega}, {"vga", Adapter::vga}, {"herc", Adapter::herc}};
  for (const auto& [n, a] : kNames)
    if (n == name) {
      *adapter = a;
      return true;
    }
  return false;
}

void detectGraph(int& driver, int& mode) {
  switch (detectedAdapter()) {
    case Adapter::cga: driver = cgaDriver, mode = cgaHi; break;
    case Adapter::ega: driver = egaDriver, mode = egaHi; break;
    case Adapter::vga: driver = vgaDriver, mode = vgaHi; break;
    case Adapter::herc: driver = hercMonoDriver, mode = hercMonoHi; break;
    default: driver = grNotDetected, mode = 0; fail(grNotDetected); break;
  }
}

void initGraph(int& driver, int& mode, std::string_view driverPath) {
  (void)driverPath;  // the drivers are built in
  if (driver == detect) {
    detectGraph(driver, mode);
    // detectGraph has already recorded the error and left its code in driver.
    if (driver < 0) return;
  }
  const DriverInfo* d = driverInfo(driver);
  if (!d) {
    fail(grInvalidDriver);
    driver = grInvalidDriver;
    return;
  }
  if (mode < 0 || mode >= d->modeCount) {
    fail(grInvalidMode);
    // On failure the caller finds the error code in driver, while a mode opened earlier remains in
    // use.
    driver = grInvalidMode;
    return;
  }
  State& s = st();
  s.driver = driver;
  // Must precede setMode, whose helpers check it.
  s.open = true;
  s.error = grOk;
  static constexpr std::pair<int, Adapter> kAdapters[] = {
      {cgaDriver, Adapter::cga}, {egaDriver, Adapter::ega}, {vgaDriver, Adapter::vga},
      {hercMonoDriver, Adapter::herc}};
  for (const auto& [drv, a] : kAdapters)
    if (drv == driver) video().adapter = a;
  setMode(mode);
}

// Only leaves graphics; the settings and the framebuffer are kept, so the getters without an open
// check still return the last values.
void closeGraph() {
  if (!st().open) return;
  st().open = false;
  video().mode = VideoMode::text;
  video().touch();
}

bool graphicsOpen() { return st().open; }

// Reading clears the error, so a caller that needs the code twice must keep it.
int graphResult() {
  int e = st().error;
  st().error = grOk;
  return e;
}

std::string graphErrorMsg(int code) {
  switch (code) {
    case grOk: return "No error";
    case grNoInitGraph: return "Graphics not initialized (use initGraph)";
    case grNotDetected: return "Graphics hardware not detected";
    case grFileNotFound: return "Device driver file not found";
    case grInvalidDriver: return "Invalid device driver";
    case grNoLoadMem: return "Not enough memory to load driver";
    case grNoScanMem: return "Out of memory in scan fill";
    case grNoFloodMem: return "Out of memory in flood fill";
    case grFontNotFound: return "Font file not found";
    case grNoFontMem: return "Not enough memory to load font";
    case grInvalidMode: return "Invalid graphics mode for selected driver";
    case grError: return "Graphics error";
    case grIOerror: return "Graphics I/O error";
    case grInvalidFont: return "Invalid font file";
    case grInvalidFontNum: return "Invalid font number";
    case grInvalidVersion: return "Invalid version number";
    default: return "Graphics error (" + std::to_string(code) + ")";
  }
}

// Unlike closeGraph this leaves the state open, so setGraphMode can return to graphics without
// another initGraph.
void restoreCrtMode() {
  if (!ready()) return;
  video().mode = VideoMode::text;
  video().touch();
}

void setGraphMode(int mode) {
  if (!ready()) return;
  if (mode < 0 || mode >= driverInfo(st().driver)->modeCount) {
    fail(grInvalidMode);
    return;
  }
  // Even for the current mode this resets the settings and clears the screen.
  setMode(mode);
}

int getGraphMode() { return ready() ? st().mode : grNoInitGraph; }

int getMaxMode() { return ready() ? driverInfo(st().driver)->modeCount - 1 : grNoInitGraph; }

// Works without an open mode. An unknown driver gives -1 for both limits.
void getModeRange(int driver, int& lowMode, int& highMode) {
  const DriverInfo* d = driverInfo(driver);
  if (!d) {
    lowMode = highMode = -1;
    fail(grInvalidDriver);
    return;
  }
  lowMode = 0;
  highMode = d->modeCount - 1;
}

std::string getDriverName() { return st().open ? driverInfo(st().driver)->name : ""; }

std::string getModeName(int mode) {
  if (!ready()) return "";
  const DriverInfo* d = driverInfo(st().driver);
  if (mode < 0 || mode >= d->modeCount) return "";
  return d->modes[mode].name;
}

void graphDefaults() {
  if (!ready()) return;
  State& s = st();
  // The viewport has to be set before updateClip reads it. Pixels are not erased here, though the
  // palette reset can change how they look.
  s.view = {0, 0, fb().width - 1, fb().height - 1, true};
  updateClip();
  s.cpX = s.cpY = 0;
  s.colour = s.maxColour;
  s.bkColour = 0;
  s.line = {};
  s.writeMode = copyPut;
  s.fill = {solidFill, s.maxColour};
  s.userPattern.fill(0xFF);
  s.text = {};
  s.palette.size = s.maxColour + 1;
  s.palette.colors.fill(0);
  for (int i = 0; i < 16; ++i) s.palette.colors[i] = kDefaultEgaPalette[i];
  applyPalette();
}

int getMaxX() { return ready() ? fb().width - 1 : 0; }
int getMaxY() { return ready() ? fb().height - 1 : 0; }
int getMaxColor() { return ready() ? st().maxColour : 0; }

// 640 x 350 gives 1400 / 1920 = 0.7292, thus 7292 to 10000.
void getAspectRatio(int& xAspect, int& yAspect) {
  yAspect = 10000;
  xAspect = ready() ? static_cast<int>(std::lround(fb().pixelAspect * 10000)) : 10000;
}

void setViewPort(int x1, int y1, int x2, int y2, bool clip) {
  if (!ready()) return;
  // The corners are screen coordinates, not relative to the current viewport. A rejected call
  // leaves viewport and current position unchanged.
  if (x1 < 0 || y1 < 0 || x2 > fb().width - 1 || y2 > fb().height - 1 || x1 > x2 || y1 > y2) {
    fail(grError);
    return;
  }
  State& s = st();
  s.view = {x1, y1, x2, y2, clip};
  s.cpX = s.cpY = 0;
  updateClip();
}

void getViewSettings(ViewPortType& view) { view = st().view; }

void clearViewPort() {
  if (!ready()) return;
  // Clears the whole viewport even when its clipping is off.
  const ViewPortType& v = st().view;
  clearAbs(v.x1, v.y1, v.x2, v.y2);
  st().cpX = st().cpY = 0;
  video().touch();
}

void clearDevice() {
  if (!ready()) return;
  clearAbs(0, 0, fb().width - 1, fb().height - 1);
  st().cpX = st().cpY = 0;
  video().touch();
}

void setColor(int color) {
  if (ready()) st().colour = mapColour(color);
}
int getColor() { return st().colour; }

void setBkColor(int color) {
  if (ready()) st().bkColour = mapColour(color);
}
int getBkColor() { return st().bkColour; }

void setPalette(int index, int egaColor) {
  if (!ready()) return;
  if (index < 0 || index > 15 || egaColor < 0 || egaColor > 63) {
    fail(grError);
    return;
  }
  // The check above limits the value to 63, so it fits the signed byte. In modes with 2 or 4
  // colours it is stored but does not alter the display.
  st().palette.colors[index] = static_cast<int8_t>(egaColor);
  if (currentMode().colours == 16) fb().palette[index] = egaRgb(egaColor);
  video().touch();
}

void setAllPalette(const PaletteType& palette) {
  for (int i = 0; i < std::min(palette.size, 16); ++i)
    if (palette.colors[i] >= 0) setPalette(i, palette.colors[i]);
}

void getPalette(PaletteType& palette) { palette = st().palette; }

void getDefaultPalette(PaletteType& palette) {
  palette.size = st().open ? st().maxColour + 1 : 16;
  for (int i = 0; i < 16; ++i) palette.colors[i] = kDefaultEgaPalette[i];
}

void setRGBPalette(int index, int red, int green, int blue) {
  if (!ready()) return;
  if (index < 0 || index > 15) {
    fail(grError);
    return;
  }
  // Scales 0..63 to 0..255, so 63 becomes 255 and 32 becomes 129. Only the display colour changes:
  // getPalette goes on reporting the stored EGA value.
  auto level = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 63) * 255 / 63); };
  fb().palette[index] = (level(red) << 16) | (level(green) << 8) | level(blue);
  video().touch();
}

void setLineStyle(int lineStyle, uint16_t pattern, int thickness) {
  if (!ready()) return;
  if (lineStyle < solidLn || lineStyle > userBitLn || (thickness != normWidth && thickness != thickWidth)) {
    fail(grError);
    return;
  }
  // Stores the built-in pattern for the other styles, so getLineSettings reports the bits in use;
  // the caller's pattern counts for userBitLn only.
  st().line = {lineStyle, lineStyle == userBitLn ? pattern : kLinePatterns[lineStyle], thickness};
}

void getLineSettings(LineSettingsType& line) { line = st().line; }

// Other values are ignored without an error. Only lines, and shapes made of them, obey this mode.
void setWriteMode(int mode) {
  if (mode == copyPut || mode == xorPut) st().writeMode = mode;
}
int getWriteMode() { return st().writeMode; }

// Choosing userFill here reuses the pattern last given to setFillPattern, which is solid after
// graphDefaults.
void setFillStyle(int pattern, int color) {
  if (!ready()) return;
  if (pattern < emptyFill || pattern > userFill) {
    fail(grError);
    return;
  }
  st().fill = {pattern, mapColour(color)};
}

void setFillPattern(const FillPatternType& pattern, int color) {
  if (!ready()) return;
  st().userPattern = pattern;
  st().fill = {userFill, mapColour(color)};
}

void getFillSettings(FillSettingsType& fill) { fill = st().fill; }
void getFillPattern(FillPatternType& pattern) { pattern = st().userPattern; }

int getX() { return st().cpX; }
int getY() { return st().cpY; }

// Neither checked nor clipped: the position may lie outside the viewport.
void moveTo(int x, int y) {
  st().cpX = x;
  st().cpY = y;
}

void moveRel(int dx, int dy) { moveTo(st().cpX + dx, st().cpY + dy); }

void line(int x1, int y1, int x2, int y2) {
  if (!ready()) return;
  styledLine(x1, y1, x2, y2);
  video().touch();
}

void lineTo(int x, int y) {
  if (!ready()) return;
  styledLine(st().cpX, st().cpY, x, y);
  // The position moves to the requested end point even if clipping hid it.
  moveTo(x, y);
  video().touch();
}

void lineRel(int dx, int dy) { lineTo(st().cpX + dx, st().cpY + dy); }

void rectangle(int x1, int y1, int x2, int y2) {
  if (!ready()) return;
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  // Each pixel of the outline once, so that an XOR rectangle drawn twice leaves no trace.
  styledLine(x1, y1, x2, y1);
  // A rectangle of one row is just the top line and one of two rows just top and bottom. The sides
  // start a row inside, so the corners belong to the horizontal lines alone.
  if (y2 > y1) styledLine(x1, y2, x2, y2);
  if (y2 - y1 > 1) {
    styledLine(x1, y1 + 1, x1, y2 - 1);
    if (x2 > x1) styledLine(x2, y1 + 1, x2, y2 - 1);
  }
  video().touch();
}

void bar(int x1, int y1, int x2, int y2) {
  if (!ready()) return;
  const ViewPortType& v = st().view;
  fillAbs(x1 + v.x1, y1 + v.y1, x2 + v.x1, y2 + v.y1);
  video().touch();
}

void bar3D(int x1, int y1, int x2, int y2, int depth, bool top) {
  if (!ready()) return;
  // Sorted here and not only in the calls below, because the depth lines need x2 as the right edge
  // and y1 as the top.
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  bar(x1, y1, x2, y2);
  rectangle(x1, y1, x2, y2);
  if (depth > 0) {
    // The depth goes right and up. For corners (10, 20) and (50, 80) and depth 10 the edge runs
    // from (50, 80) to (60, 70), then up to (60, 10). Without top the side stays open above.
    styledLine(x2, y2, x2 + depth, y2 - depth);
    styledLine(x2 + depth, y2 - depth, x2 + depth, y1 - depth);
    if (top) {
      styledLine(x2, y1, x2 + depth, y1 - depth);
      styledLine(x1, y1, x1 + depth, y1 - depth);
      styledLine(x1 + depth, y1 - depth, x2 + depth, y1 - depth);
    }
  }
  video().touch();
}

void putPixel(int x, int y, int color) {
  if (!ready()) return;
  plotRecorded(x + st().view.x1, y + st().view.y1, mapColour(color), false);
  video().touch();
}

int getPixel(int x, int y) {
  if (!ready()) return 0;
  int ax = x + st().view.x1, ay = y + st().view.y1;
  // The limit is the screen, not the viewport, so pixels outside the viewport can be read; beyond
  // the screen the answer is 0.
  if (ax < 0 || ay < 0 || ax >= fb().width || ay >= fb().height) return 0;
  return fb().at(ax, ay);
}

void setTextStyle(int font, int direction, int charSize) {
  if (!ready()) return;
  TextSettingsType& t = st().text;
  if (font != defaultFont && font != smallFont) {
    // The error does not end the call: text goes on in the default font with the requested
    // direction and size.
    fail(font >= triplexFont && font <= gothicFont ? grFontNotFound : grInvalidFontNum);
    font = defaultFont;
  }
  t.font = font;
  t.direction = direction == vertDir ? vertDir : horizDir;
  // 0 is kept as it is and means the natural size, which charSizeOf resolves.
  t.charSize = std::clamp(charSize, 0, 10);
}

void setTextJustify(int horiz, int vert) {
  if (horiz < leftText || horiz > rightText || vert < bottomText || vert > topText) {
    fail(grError);
    return;
  }
  st().text.horiz = horiz;
  st().text.vert = vert;
}

void getTextSettings(TextSettingsType& text) { text = st().text; }

void outTextXY(int x, int y, std::string_view text) {
  if (!ready()) return;
  justifiedText(x, y, text);
  video().touch();
}

void outText(std::string_view text) {
  if (!ready()) return;
  justifiedText(st().cpX, st().cpY, text);
  const TextSettingsType& t = st().text;
  // The position advances only for horizontal, left-justified text, so consecutive calls continue
  // the line; otherwise it stays.
  if (t.direction == horizDir && t.horiz == leftText) st().cpX += textWidth(text);
  video().touch();
}

int textWidth(std::string_view text) {
  int w, h;
  cellSize(w, h);
  // Counts bytes, one cell per character code; empty text has width 0.
  return w * static_cast<int>(text.size());
}

// A reference to the live record: later drawing changes it and a full clear empties it.
const DrawingRecord& screenDrawing() { return st().drawing; }

// One line's height whatever the text, even when it is empty.
int textHeight(std::string_view text) {
  (void)text;
  int w, h;
  cellSize(w, h);
  return h;
}

}  // namespace plat
