/*
 * Draws the emulated screen into an RGB image and writes images out as PNG. renderPicture chooses
 * between the graphics framebuffer and the text screen; the latter is painted cell by cell from
 * the font, with the cursor laid over it. encodePng builds the file in memory, writePng stores it,
 * and saveScreenshot puts a text dump beside the picture. The state drawn comes from the shared
 * textScreen and video objects, which these functions only read.
 */
#include "platform/picture.h"

#include <png.h>

#include <cmath>
#include <cstdio>

#include "platform/text_font.h"
#include "platform/text_screen.h"
#include "platform/video.h"

namespace plat {
namespace {

// Monochrome adapters show intensity only.
uint32_t monoColour(int index) {
  // drawCell passes 0, 7 or 15 here, which come out as black, grey and white.
  if (index == 0) return 0x000000;
  return index & 8 ? 0xFFFFFF : 0xAAAAAA;
}

void drawCell(Image& img, int col, int row, Cell cell, bool blinkOn, bool mono) {
  // The low four bits are the foreground, the next three the background and the top bit blinking:
  // 0x1E is colour 14 on colour 1.
  int fg = cell.attr & 0x0F;
  int bg = (cell.attr >> 4) & 0x07;
  bool blink = cell.attr & 0x80;
  bool underline = false;
  if (mono) {
    // MDA attributes: 0x70 inverse, foreground 1 underlined, 0x00/0x08 invisible.
    bool inverse = (cell.attr & 0x77) == 0x70;
    underline = (cell.attr & 0x07) == 0x01;
    // Apart from inverse cells the background is black whatever the attribute says. Attribute 0x09
    // gives foreground 7 | 8 = 15, a bright underlined character.
    bg = inverse ? 7 : 0;
    fg = inverse ? 0 : ((cell.attr & 0x07) ? (7 | (cell.attr & 0x08)) : 0);
  }
  uint32_t fgRgb = mono ? monoColour(fg) : kStandardPalette[fg];
  uint32_t bgRgb = mono ? monoColour(bg) : kStandardPalette[bg];
  // In the dark phase a blinking cell is filled with its background, underline included.
  bool showGlyph = !blink || blinkOn;
  const Glyph& g = textGlyph(cell.ch);
  bool lineChar = cell.ch >= 0xC0 && cell.ch <= 0xDF;  // the ninth column continues the line
  for (int y = 0; y < kCellHeight; ++y) {
    uint8_t bits = g[y];
    if (underline && y == kCellHeight - 2) bits = 0xFF;
    uint32_t* out = &img.rgb[static_cast<size_t>(row * kCellHeight + y) * img.width + col * kCellWidth];
    // The top bit of a font row is the leftmost pixel.
    for (int x = 0; x < 8; ++x) out[x] = (showGlyph && (bits & (0x80 >> x))) ? fgRgb : bgRgb;
    out[8] = (showGlyph && lineChar && (bits & 1)) ? fgRgb : bgRgb;
  }
}

void drawCursor(Image& img, const TextScreen& s, bool mono) {
  auto r = cursorRect();
  // A rectangle also proves that the cursor lies on the screen, so the cell read below exists.
  if (!r) return;
  Cell c = s.get(s.cursorX(), s.cursorY());
  uint32_t rgb = mono ? 0xAAAAAA : kStandardPalette[c.attr & 0x0F];
  for (int y = r->y; y < r->y + r->height; ++y)
    for (int x = r->x; x < r->x + r->width; ++x) img.rgb[static_cast<size_t>(y) * img.width + x] = rgb;
}

}  // namespace

// Turns the 1-based cursor position into pixels. A cursor that is hidden, off the screen or has
// its start line below its end line gives no rectangle.
std::optional<PixelRect> cursorRect() {
  const TextScreen& s = textScreen();
  if (!s.cursorVisible()) return std::nullopt;
  int x = s.cursorX(), y = s.cursorY();
  if (x < 1 || x > TextScreen::columns || y < 1 || y > TextScreen::rows) return std::nullopt;
  // The shape holds the first line in its high byte and the last in its low byte, five bits each.
  int start = (s.cursorShape() >> 8) & 0x1F, end = s.cursorShape() & 0x1F;
  if (end < 8 && start < 8) {  // shapes of the 8-line CGA cell, as the VGA BIOS scales them
    start *= 2;
    end = end * 2 + 1;
  }
  if (end >= kCellHeight) end = kCellHeight - 1;
  if (start > end) return std::nullopt;
  // Both lines belong to the cursor, hence the added one: 12 to 15 is four lines high.
  return PixelRect{(x - 1) * kCellWidth, (y - 1) * kCellHeight + start, 8, end - start + 1};
}

Image renderTextScreen(bool blinkOn, bool withCursor) {
  const TextScreen& s = textScreen();
  Image img;
  img.width = TextScreen::columns * kCellWidth;
  img.height = TextScreen::rows * kCellHeight;
  img.rgb.assign(static_cast<size_t>(img.width) * img.height, 0);
  // 720 x 400 fills a 4:3 monitor
  img.pixelAspect = (4.0 / 3.0) / (720.0 / 400.0);
  bool mono = s.monochrome();
  for (int row = 0; row < TextScreen::rows; ++row)
    for (int col = 0; col < TextScreen::columns; ++col)
      drawCell(img, col, row, s.get(col + 1, row + 1), blinkOn, mono);
  // The cursor must come after the cells, which would paint over it, and it shows only in the lit
  // blink phase.
  if (withCursor && blinkOn) drawCursor(img, s, mono);
  return img;
}

Image renderPicture(bool blinkOn, bool withCursor) {
  const Video& v = video();
  // A framebuffer without a width has nothing to show yet, so the text screen stands in. In
  // graphics modes blinkOn and withCursor have no effect.
  if (v.mode == VideoMode::text || v.framebuffer.width == 0) return renderTextScreen(blinkOn, withCursor);
  const Framebuffer& fb = v.framebuffer;
  Image img;
  img.width = fb.width;
  img.height = fb.height;
  img.pixelAspect = fb.pixelAspect;
  img.rgb.resize(fb.pixels.size());
  // The mask keeps the index within sixteen palette entries.
  for (size_t i = 0; i < fb.pixels.size(); ++i) img.rgb[i] = fb.palette[fb.pixels[i] & 0x0F];
  return img;
}

namespace {

// The io pointer is the string that encodePng registered with png_set_write_fn.
void appendPngBytes(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

}  // namespace

bool encodePng(const Image& image, std::string* bytes) {
  bytes->clear();
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports an error by jumping back to setjmp, which then returns non-zero. On failure the
  // string may already hold part of a file.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, bytes, appendPngBytes, nullptr);
  png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // The pixel shape, so that a viewer that honours it shows the picture as the monitor did.
  if (image.pixelAspect > 0 && image.pixelAspect != 1.0)
    png_set_pHYs(png, info, static_cast<png_uint_32>(std::lround(10000 / image.pixelAspect)), 10000,
                 PNG_RESOLUTION_UNKNOWN);
  // Writes the header chunks, so the size and pixel shape must be set before it. For the text
  // screen the shape is 10000 / 0.7407 = 13500 pixels across to 10000 down, as its pixels are
  // narrower than they are high.
  png_write_info(png, info);
  std::vector<png_byte> row(static_cast<size_t>(image.width) * 3);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      uint32_t c = image.at(x, y);
      // A pixel is 0xRRGGBB and PNG wants red first, so 0xAA5500 goes out as AA, 55, 00.
      row[x * 3] = static_cast<png_byte>(c >> 16);
      row[x * 3 + 1] = static_cast<png_byte>(c >> 8);
      row[x * 3 + 2] = static_cast<png_byte>(c);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool writePng(const std::string& path, const Image& image) {
  std::string bytes;
  // Encoding comes before the file is opened, so a failure here leaves an existing file untouched.
  if (!encodePng(image, &bytes)) return false;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // The close stands first so that it happens even after a short write. Its result counts because
  // buffered data may reach the disk only then.
  return (std::fclose(f) == 0) && ok;
}

bool saveScreenshot(const std::string& basePath) {
  // The text comes from the text screen even when the picture shows a graphics mode.
  std::string text = textScreen().dumpText();
  FILE* f = std::fopen((basePath + ".txt").c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  ok = (std::fclose(f) == 0) && ok;
  // The picture is written even if the text file came out short, but the result is then false. The
  // lit blink phase keeps blinking text visible.
  return writePng(basePath + ".png", renderPicture(true)) && ok;
}

}  // namespace plat
