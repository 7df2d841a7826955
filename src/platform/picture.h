// The picture a display shows, as RGB pixels: the text screen drawn with its glyphs (9 x 16
// cells, 720 x 400) or the graphics framebuffer. The window and the PNG screenshots share it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plat {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> rgb;  // 0xRRGGBB, row-major
  // Monitor shape of one pixel (width / height).
  double pixelAspect = 1.0;
  uint32_t at(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};

constexpr int kCellWidth = 9;
constexpr int kCellHeight = 16;

// blinkOn: the phase of blinking characters and of the cursor (true shows both).
Image renderPicture(bool blinkOn = true, bool withCursor = true);
Image renderTextScreen(bool blinkOn = true, bool withCursor = true);

// Where the text cursor is drawn in the text picture, when it is visible on the screen.
struct PixelRect {
  int x, y, width, height;
};
std::optional<PixelRect> cursorRect();

// An RGB PNG in memory, with the pixel shape (pHYs) when the pixels are not square.
bool encodePng(const Image& image, std::string* bytes);
// Writes an RGB PNG; returns false when the file cannot be written.
bool writePng(const std::string& path, const Image& image);

// OUT.txt (the text screen as 25 lines of UTF-8) and OUT.png (the picture shown).
bool saveScreenshot(const std::string& basePath);

}  // namespace plat
