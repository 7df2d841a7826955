// The graphics framebuffer in a terminal, decoded back: sixel and kitty images into pixels,
// character art into the dots and colours of its cells.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/display/tty/tty_graphics.h"
#include "platform/video.h"

namespace {

using plat::Framebuffer;

Framebuffer makeFramebuffer(int w, int h) {
  Framebuffer fb;
  fb.resize(w, h);
  fb.palette = plat::kStandardPalette;
  return fb;
}

void set(Framebuffer& fb, int x, int y, uint8_t c) { fb.pixels[static_cast<size_t>(y) * fb.width + x] = c; }

// A sixel image back to colour indexes; also collects the palette it defines.
struct SixelImage {
  int width = 0, height = 0;
  std::vector<int> pixels;  // -1: never written
  std::map<int, std::string> palette;
};

SixelImage decodeSixel(const std::string& s) {
  SixelImage img;
  EXPECT_EQ(s.substr(0, 2), "\x1bP");
  EXPECT_EQ(s.substr(s.size() - 2), "\x1b\\");
  size_t i = s.find('q') + 1;
  auto number = [&] {
    int n = 0;
    while (i < s.size() && isdigit(static_cast<unsigned char>(s[i]))) n = n * 10 + (s[i++] - '0');
    return n;
  };
  EXPECT_EQ(s[i], '"');
  ++i;
  number(), ++i, number(), ++i;
  img.width = number();
  ++i;
  img.height = number();
  img.pixels.assign(static_cast<size_t>(img.width) * img.height, -1);
  int colour = 0, x = 0, band = 0;
  while (i < s.size() - 2) {
    char c = s[i];
    if (c == '#') {
      ++i;
      colour = number();
      if (s[i] == ';') {
        std::string def;
        while (i < s.size() && (s[i] == ';' || isdigit(static_cast<unsigned char>(s[i])))) def += s[i++];
        img.palette[colour] = def;
      }
      continue;
    }
    if (c == '$') { x = 0; ++i; continue; }
    if (c == '-') { x = 0; band += 6; ++i; continue; }
    int repeat = 1;
    if (c == '!') {
      ++i;
      repeat = number();
      c = s[i];
    }
    EXPECT_TRUE(c >= 63 && c <= 126) << "byte " << int(c) << " at " << i;
    int bits = c - 63;
    for (int r = 0; r < repeat; ++r, ++x)
      for (int k = 0; k < 6; ++k)
        if (bits & (1 << k)) {
          EXPECT_LT(x, img.width);
          EXPECT_LT(band + k, img.height);
          if (x < img.width && band + k < img.height)
            img.pixels[static_cast<size_t>(band + k) * img.width + x] = colour;
        }
    ++i;
  }
  return img;
}

TEST(SixelPicture, DecodesToTheScaledFramebuffer) {
  Framebuffer fb = makeFramebuffer(16, 10);
  for (int y = 0; y < fb.height; ++y)
    for (int x = 0; x < fb.width; ++x) set(fb, x, y, static_cast<uint8_t>((x * 3 + y * 5) % 16));
  fb.palette[9] = 0x123456;
  // enlarged, reduced, and a height that ends in half a band
  const std::pair<int, int> sizes[] = {{32, 20}, {16, 10}, {8, 5}, {40, 23}};
  for (auto [w, h] : sizes) {
    SixelImage img = decodeSixel(plat::sixelPicture(fb, w, h));
    ASSERT_EQ(img.width, w);
    ASSERT_EQ(img.height, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        ASSERT_EQ(img.pixels[static_cast<size_t>(y) * w + x], fb.at(x * fb.width / w, y * fb.height / h))
            << w << "x" << h << " at " << x << "," << y;
    // 0x12 0x34 0x56 in percent
    EXPECT_EQ(img.palette[9], ";2;7;20;34");
    EXPECT_EQ(img.palette[15], ";2;100;100;100");
  }
}

TEST(SixelPicture, LongRunsAreCompressed) {
  Framebuffer fb = makeFramebuffer(640, 480);
  std::string s = plat::sixelPicture(fb, 640, 480);
  EXPECT_LT(s.size(), 2000u);  // 80 bands of one repeated column
  SixelImage img = decodeSixel(s);
  for (int p : img.pixels) ASSERT_EQ(p, 0);
}

std::string base64Decode(const std::string& in) {
  std::string out;
  int val = 0, bits = -8;
  for (char c : in) {
    const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const char* p = strchr(digits, c);
    if (c == '=' || !p || !c) break;
    val = (val << 6) + static_cast<int>(p - digits);
    bits += 6;
    if (bits >= 0) {
      out += static_cast<char>((val >> bits) & 0xFF);
      bits -= 8;
    }
  }
  return out;
}

TEST(KittyPicture, ChunksCarryTheCompressedPixels) {
  Framebuffer fb = makeFramebuffer(120, 90);
  uint32_t seed = 3;
  for (auto& p : fb.pixels) p = static_cast<uint8_t>((seed = seed * 1664525 + 1013904223) >> 28);
  std::string s = plat::kittyPicture(fb, 40, 15);
  std::string payload, first;
  size_t pos = 0;
  int chunks = 0;
  bool last = false;
  while (pos < s.size()) {
    ASSERT_FALSE(last) << "data after the last chunk";
    ASSERT_EQ(s.compare(pos, 3, "\x1b_G"), 0);
    size_t end = s.find("\x1b\\", pos);
    ASSERT_NE(end, std::string::npos);
    std::string body = s.substr(pos + 3, end - pos - 3);
    size_t semi = body.find(';');
    std::string keys = body.substr(0, semi);
    if (chunks == 0) first = keys;
    std::string data = body.substr(semi + 1);
    EXPECT_LE(data.size(), 4096u);
    last = keys.find("m=0") != std::string::npos;
    payload += data;
    pos = end + 2;
    ++chunks;
  }
  EXPECT_TRUE(last);
  EXPECT_GT(chunks, 1);
  for (const char* key : {"a=T", "f=24", "o=z", "s=120", "v=90", "c=40", "r=15"})
    EXPECT_NE(first.find(key), std::string::npos) << key << " in " << first;
  std::string packed = base64Decode(payload);
  std::vector<unsigned char> rgb(120 * 90 * 3);
  uLongf size = rgb.size();
  ASSERT_EQ(uncompress(rgb.data(), &size, reinterpret_cast<const Bytef*>(packed.data()), packed.size()), Z_OK);
  ASSERT_EQ(size, rgb.size());
  for (size_t i = 0; i < fb.pixels.size(); ++i) {
    uint32_t c = fb.palette[fb.pixels[i]];
    ASSERT_EQ(rgb[i * 3], (c >> 16) & 0xFF) << i;
    ASSERT_EQ(rgb[i * 3 + 1], (c >> 8) & 0xFF) << i;
    ASSERT_EQ(rgb[i * 3 + 2], c & 0xFF) << i;
  }
}

TEST(FitFourByThree, LargestBoxOfTheMonitorShape) {
  struct Case {
    int w, h;
    double aspect;
    int ew, eh;
  };
  const Case cases[] = {
      {640, 480, 1.0, 640, 480}, {800, 480, 1.0, 640, 480}, {640, 600, 1.0, 640, 480},
      {160, 100, 1.0, 133, 100}, {80, 25, 0.5, 67, 25},      {80, 100, 0.5, 80, 30},
      {1, 1, 1.0, 1, 1},         {0, 10, 1.0, 0, 0},
  };
  for (const Case& c : cases) {
    plat::PictureSize s = plat::fitFourByThree(c.w, c.h, c.aspect);
    EXPECT_EQ(s.width, c.ew) << c.w << "x" << c.h << " aspect " << c.aspect;
    EXPECT_EQ(s.height, c.eh) << c.w << "x" << c.h << " aspect " << c.aspect;
  }
}

// Braille dots of a cell as a 2 x 4 grid of 0/1, row by row
std::string dotsOf(char32_t ch) {
  if (ch == U' ') return "00000000";
  EXPECT_GE(ch, 0x2800u);
  EXPECT_LE(ch, 0x28FFu);
  unsigned bits = ch - 0x2800;
  const unsigned order[8] = {0x01, 0x08, 0x02, 0x10, 0x04, 0x20, 0x40, 0x80};
  std::string s;
  for (unsigned b : order) s += (bits & b) ? '1' : '0';
  return s;
}

TEST(CellPicture, OnePixelLinesStayWholeInBraille) {
  // 40 x 30 dots on 20 x 8 cells; the framebuffer at the same size and at twice the size
  for (int scale : {1, 2}) {
    Framebuffer fb = makeFramebuffer(40 * scale, 30 * scale);
    for (int x = 0; x < fb.width; ++x) set(fb, x, 15 * scale + scale - 1, 14);  // across
    for (int y = 0; y < fb.height; ++y) set(fb, 0, y, 12);                        // down the left
    auto cells = plat::cellPicture(fb, 20, 8, 0.5, plat::CellArt::braille);
    ASSERT_EQ(cells.size(), 160u);
    // dot row 15 is the last dot row of cell row 3
    for (int cx = 1; cx < 20; ++cx) {
      const plat::TermCell& c = cells[3 * 20 + cx];
      EXPECT_EQ(dotsOf(c.ch), "00000011") << "scale " << scale << " cell " << cx;
      EXPECT_EQ(c.fg, 14);
      EXPECT_EQ(c.bg, 0);
      EXPECT_EQ(dotsOf(cells[2 * 20 + cx].ch), "00000000");
    }
    for (int cy = 0; cy < 7; ++cy) {
      if (cy == 3) continue;
      EXPECT_EQ(dotsOf(cells[cy * 20].ch), "10101010") << "scale " << scale << " row " << cy;
      EXPECT_EQ(cells[cy * 20].fg, 12);
    }
    // 30 dot rows end half-way through the last cell row
    EXPECT_EQ(dotsOf(cells[7 * 20].ch), "10100000");
  }
}

TEST(CellPicture, PictureIsCentredAndKeepsItsColours) {
  Framebuffer fb = makeFramebuffer(40, 30);
  fb.palette[0] = 0x0000A0;  // near blue: the background of the picture
  for (auto& p : fb.pixels) p = 0;
  // 6 rows are 24 dots high: the picture is 32 dots (16 of the 40 columns) wide
  auto cells = plat::cellPicture(fb, 40, 6, 0.5, plat::CellArt::braille);
  for (int cx = 0; cx < 40; ++cx) {
    EXPECT_EQ(cells[cx].bg, 1) << cx;  // blue everywhere: the picture's background
    EXPECT_EQ(cells[cx].ch, U' ');
  }
  set(fb, 0, 0, 15);
  set(fb, 39, 29, 10);
  cells = plat::cellPicture(fb, 40, 6, 0.5, plat::CellArt::braille);
  EXPECT_EQ(dotsOf(cells[12].ch), "10000000");
  EXPECT_EQ(cells[12].fg, 15);
  EXPECT_EQ(cells[11].ch, U' ');
  EXPECT_EQ(dotsOf(cells[5 * 40 + 27].ch), "00000001");
  EXPECT_EQ(cells[5 * 40 + 27].fg, 10);
  EXPECT_EQ(cells[5 * 40 + 28].ch, U' ');
}

TEST(CellPicture, HalfBlocksGiveEachHalfItsColour) {
  // 20 x 15 pixels on 20 x 8 cells of half blocks (20 x 16 halves; 15 used)
  Framebuffer fb = makeFramebuffer(20, 15);
  for (int x = 0; x < 20; ++x) {
    set(fb, x, 0, 4);   // red over
    set(fb, x, 1, 2);   // green
    set(fb, x, 2, 14);  // yellow over black
  }
  auto cells = plat::cellPicture(fb, 20, 8, 0.5, plat::CellArt::halfBlocks);
  EXPECT_EQ(cells[0].ch, U'▀');
  EXPECT_EQ(cells[0].fg, 4);
  EXPECT_EQ(cells[0].bg, 2);
  // the bright colour stays in the foreground, where every terminal shows it bright
  EXPECT_EQ(cells[20].ch, U'▀');
  EXPECT_EQ(cells[20].fg, 14);
  EXPECT_EQ(cells[20].bg, 0);
  EXPECT_EQ(cells[40].ch, U' ');
}

TEST(NearestTextColour, PaletteColoursFindTheirTextColour) {
  for (int i = 0; i < 16; ++i) EXPECT_EQ(plat::nearestTextColour(plat::kStandardPalette[i]), i);
  EXPECT_EQ(plat::nearestTextColour(0xA05000), 6);
  EXPECT_EQ(plat::nearestTextColour(0xF0F0F0), 15);
}

}  // namespace
