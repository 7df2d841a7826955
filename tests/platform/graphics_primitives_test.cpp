/*
 * Draws lines, rectangles, bars and single pixels on an emulated adapter and reads the result
 * straight from the framebuffer. The fixture opens VGA before each test, and tests that need
 * another adapter close it and open their own. Drawing calls take coordinates relative to the
 * viewport, while at and litOutside use absolute ones, so many expected values are the drawn ones
 * plus the viewport's corner.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/graphics/graphics.h"
#include "platform/video.h"

namespace plat {
namespace {

class Graphics : public ::testing::Test {
 protected:
  // Asking for detect makes initGraph choose the driver of the emulated adapter and write it back,
  // negative on failure. The closing graphResult clears the stored result, so a test sees only
  // errors of its own calls.
  void open(Adapter a = Adapter::vga) {
    setEmulatedAdapter(a);
    int driver = detect, mode = 0;
    initGraph(driver, mode);
    ASSERT_GE(driver, 0);
    graphResult();
  }
  void SetUp() override { open(); }
  void TearDown() override {
    closeGraph();
    clearEmulatedAdapter();
  }
  static const std::vector<uint8_t>& pixels() { return video().framebuffer.pixels; }
  static int at(int x, int y) { return video().framebuffer.at(x, y); }
  // Lit pixels outside the absolute rectangle.
  static int litOutside(int x1, int y1, int x2, int y2) {
    // Both corners count as inside, and any non-zero colour is lit. An empty rectangle such as (0,
    // 0)-(-1, -1) therefore counts the whole screen's lit pixels.
    const Framebuffer& f = video().framebuffer;
    int n = 0;
    for (int y = 0; y < f.height; ++y)
      for (int x = 0; x < f.width; ++x)
        if (f.at(x, y) && (x < x1 || x > x2 || y < y1 || y > y2)) ++n;
    return n;
  }
};

TEST_F(Graphics, DetectsEveryAdapterAtFourToThree) {
  struct Case {
    Adapter adapter;
    int driver, mode, maxX, maxY, maxColour;
  };
  const Case cases[] = {
      {Adapter::cga, cgaDriver, cgaHi, 639, 199, 1},
      {Adapter::ega, egaDriver, egaHi, 639, 349, 15},
      {Adapter::vga, vgaDriver, vgaHi, 639, 479, 15},
      {Adapter::herc, hercMonoDriver, hercMonoHi, 719, 347, 1},
  };
  for (const Case& c : cases) {
    closeGraph();
    open(c.adapter);
    SCOPED_TRACE(getDriverName());
    EXPECT_EQ(getGraphMode(), c.mode);
    EXPECT_EQ(getMaxMode(), c.mode);
    EXPECT_EQ(getMaxX(), c.maxX);
    EXPECT_EQ(getMaxY(), c.maxY);
    EXPECT_EQ(getMaxColor(), c.maxColour);
    EXPECT_EQ(video().mode, VideoMode::graphics);
    const Framebuffer& f = video().framebuffer;
    // pixelAspect is a pixel's width over its height: for 640 x 350 it has to be 4/3 * 350/640,
    // about 0.729, and for 640 x 480 exactly 1.
    EXPECT_NEAR(f.width * f.pixelAspect / f.height, 4.0 / 3.0, 1e-9);
  }
}

TEST_F(Graphics, SwitchesBetweenTextAndGraphics) {
  // A colour other than the default 15, so that the check after setGraphMode can tell a reset from
  // a value carried over.
  setColor(3);
  restoreCrtMode();
  EXPECT_EQ(video().mode, VideoMode::text);
  setGraphMode(vgaMed);
  EXPECT_EQ(video().mode, VideoMode::graphics);
  EXPECT_EQ(getMaxY(), 349);
  EXPECT_EQ(getColor(), 15) << "a new mode starts from the defaults";
  setGraphMode(7);
  EXPECT_EQ(graphResult(), grInvalidMode);
  EXPECT_EQ(graphResult(), grOk) << "reading the result resets it";
  closeGraph();
  EXPECT_EQ(video().mode, VideoMode::text);
  line(0, 0, 10, 10);
  EXPECT_EQ(graphResult(), grNoInitGraph);
}

TEST_F(Graphics, ReportsBadRequests) {
  EXPECT_EQ(registerDriver(vgaDriver), vgaDriver);
  EXPECT_EQ(registerFont(smallFont), smallFont);
  EXPECT_LT(registerDriver(42), 0);
  EXPECT_EQ(graphResult(), grInvalidDriver);
  setViewPort(10, 10, 700, 20, true);  // wider than the screen
  EXPECT_EQ(graphResult(), grError);
  ViewPortType v;
  getViewSettings(v);
  EXPECT_EQ(v.x2, 639) << "a refused viewport leaves the old one";
  setTextStyle(gothicFont, horizDir, 1);
  EXPECT_EQ(graphResult(), grFontNotFound);
  EXPECT_NE(graphErrorMsg(grNotDetected), graphErrorMsg(grInvalidMode));
  Adapter a;
  EXPECT_TRUE(parseAdapterName("herc", &a));
  EXPECT_EQ(a, Adapter::herc);
  EXPECT_FALSE(parseAdapterName("mda", &a));
}

// XOR drawing twice must give back the picture below, whatever is drawn.
TEST_F(Graphics, XorDrawnTwiceRestoresThePicture) {
  // The step of 7 shares no factor with 16, so the lines run through all sixteen colours and XOR
  // meets many different values below it.
  for (int y = 0; y < 480; y += 7) {
    setColor(y % 16);
    line(0, y, 639, 479 - y);
  }
  setFillStyle(hatchFill, 5);
  bar(100, 100, 300, 200);
  const std::vector<uint8_t> before = pixels();
  struct Shape {
    const char* name;
    int style;
    uint16_t pattern;
    int thickness;
    void (*draw)();
  };
  const Shape shapes[] = {
      {"line", solidLn, 0, normWidth, [] { line(-50, 20, 700, 400); }},
      {"steep thick line", solidLn, 0, thickWidth, [] { line(320, -10, 330, 490); }},
      {"dashed rectangle", dashedLn, 0, normWidth, [] { rectangle(50, 60, 400, 300); }},
      {"flat rectangle", solidLn, 0, normWidth, [] { rectangle(50, 60, 400, 61); }},
      {"user pattern polyline", userBitLn, 0x1111, normWidth, [] {
         // lineTo moves the pen, so without this moveTo the second pass would start at (300, 450)
         // and not retrace the first.
         moveTo(10, 10);
         lineTo(600, 30);
         lineTo(300, 450);
       }},
  };
  for (const Shape& s : shapes) {
    SCOPED_TRACE(s.name);
    setLineStyle(s.style, s.pattern, s.thickness);
    setWriteMode(xorPut);
    setColor(9);
    s.draw();
    // Guards against a shape that draws nothing, which would pass the comparison below.
    EXPECT_NE(pixels(), before);
    s.draw();
    EXPECT_EQ(pixels(), before);
    setWriteMode(copyPut);
  }
}

TEST_F(Graphics, ClipsAtEveryEdgeOfTheViewport) {
  struct Case {
    const char* edge;
    int x1, y1, x2, y2;  // relative to the viewport (100, 120)-(199, 219)
  };
  const Case cases[] = {
      {"left", -40, 50, 50, 50},  {"right", 50, 50, 150, 50}, {"top", 50, -40, 50, 50},
      {"bottom", 50, 50, 50, 170}, {"through", -300, -200, 400, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edge);
    setViewPort(0, 0, 639, 479, true);
    clearDevice();
    setViewPort(100, 120, 199, 219, true);
    // For "left" the line covers absolute x 60 to 150 on row 170. Clipping has to drop 60 to 99,
    // and the same 40 pixels are what must appear once clipping is off.
    line(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(litOutside(100, 120, 199, 219), 0);
    // The empty rectangle counts every lit pixel, so a line clipped away entirely fails here.
    EXPECT_GT(litOutside(0, 0, -1, -1), 0);
    clearDevice();
    setViewPort(100, 120, 199, 219, false);
    line(c.x1, c.y1, c.x2, c.y2);
    EXPECT_GT(litOutside(100, 120, 199, 219), 0) << "without clipping the line goes on";
  }
  // The edges themselves belong to the viewport.
  setViewPort(0, 0, 639, 479, true);
  clearDevice();
  setViewPort(100, 120, 199, 219, true);
  setFillStyle(solidFill, 4);
  // Reaches from (90, 110) to (600, 620) in absolute terms, past the viewport on all four sides.
  bar(-10, -10, 500, 500);
  EXPECT_EQ(at(100, 120), 4);
  EXPECT_EQ(at(199, 219), 4);
  EXPECT_EQ(at(99, 120), 0);
  EXPECT_EQ(at(200, 219), 0);
  EXPECT_EQ(at(199, 220), 0);
}

TEST_F(Graphics, ClippedLineKeepsThePixelsAndPatternOfTheWholeLine) {
  const int x1 = -900, y1 = 31, x2 = 1500, y2 = 470;
  // The pattern has no shorter period within its 16 bits, so a shift of its phase by a few pixels
  // shows up.
  setLineStyle(userBitLn, 0xE4C1, normWidth);
  setViewPort(0, 0, 639, 479, false);
  line(x1, y1, x2, y2);
  std::vector<uint8_t> whole = pixels();
  clearDevice();
  setViewPort(200, 100, 350, 400, true);
  // Subtracting the viewport's corner puts the line on the same absolute path as the whole one. A
  // clipper that restarted the slope or the pattern at the viewport's edge would light other
  // pixels.
  line(x1 - 200, y1 - 100, x2 - 200, y2 - 100);
  int inside = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      bool in = x >= 200 && x <= 350 && y >= 100 && y <= 400;
      uint8_t expected = in ? whole[y * 640 + x] : 0;
      ASSERT_EQ(at(x, y), expected) << x << "," << y;
      inside += in && expected;
    }
  // Keeps the comparison from passing on an empty viewport: the line crosses 151 columns of it and
  // 7 of 16 pattern bits are set, so about 66 pixels are expected.
  EXPECT_GT(inside, 30);
}

TEST_F(Graphics, ScreenCoordinatesFarOutsideStillDrawExactly) {
  // The ends lie 65520 apart, more than a signed 16-bit difference can hold.
  line(-32760, 5, 32760, 5);
  for (int x = 0; x < 640; ++x) ASSERT_EQ(at(x, 5), 15) << x;
  line(7, 32760, 7, -32760);
  for (int y = 0; y < 480; ++y) ASSERT_EQ(at(7, y), 15) << y;
  // Leaving out row 5 removes the horizontal line and the crossing point, so 479 of the vertical
  // line's 480 pixels remain.
  EXPECT_EQ(litOutside(0, 5, 639, 5) - 479, 0);
}

TEST_F(Graphics, LineStylesFollowTheirPatternFromBit15) {
  struct Case {
    int style;
    uint16_t pattern;  // what is expected (for the user style also what is set)
  };
  const Case cases[] = {{solidLn, 0xFFFF}, {dottedLn, 0xCCCC}, {dashedLn, 0xF8F8}, {userBitLn, 0x1010},
                        {userBitLn, 0x8001}};
  for (const Case& c : cases) {
    clearDevice();
    setLineStyle(c.style, c.pattern, normWidth);
    line(10, 20, 10 + 47, 20);  // three rounds of the pattern
    // Pixel i tests bit 15 - i % 16. For 0xF8F8, pixels 0 to 4 are lit and pixel 5 tests 0x0400,
    // which is clear.
    for (int i = 0; i < 48; ++i)
      ASSERT_EQ(at(10 + i, 20) != 0, (c.pattern & (0x8000 >> (i % 16))) != 0) << c.style << " " << i;
    LineSettingsType l;
    getLineSettings(l);
    EXPECT_EQ(l.upattern, c.pattern);
  }
}

TEST_F(Graphics, ThickLinesAreThreePixelsAcrossTheMajorAxis) {
  setLineStyle(solidLn, 0, thickWidth);
  line(100, 50, 200, 60);
  line(400, 100, 410, 300);
  // This line runs mainly along x, so its thickness is counted in rows per column; the steep one
  // below is counted in columns per row. The end pixels are included and must be full width too.
  for (int x = 100; x <= 200; ++x) {
    int rows = 0;
    for (int y = 40; y < 70; ++y) rows += at(x, y) != 0;
    ASSERT_EQ(rows, 3) << x;
  }
  for (int y = 100; y <= 300; ++y) {
    int cols = 0;
    for (int x = 390; x < 420; ++x) cols += at(x, y) != 0;
    ASSERT_EQ(cols, 3) << y;
  }
}

TEST_F(Graphics, BarsFillWithPatternsFixedToTheScreen) {
  setBkColor(1);
  setViewPort(3, 5, 639, 479, true);  // the pattern must not move with the viewport
  setFillStyle(ltSlashFill, 14);
  bar(20, 10, 40, 30);
  // The bar at (20, 10) starts at absolute (23, 15). Bit 7 is the leftmost pixel of a pattern
  // byte: row 16 gives 0x01 and lights x = 23, row 17 gives 0x02 and lights x = 30. Clear bits are
  // painted in the background colour 1.
  for (int y = 15; y <= 35; ++y)
    for (int x = 23; x <= 43; ++x) ASSERT_EQ(at(x, y), ((0x01 << (y & 7)) & (0x80 >> (x & 7))) ? 14 : 1);
  EXPECT_EQ(at(22, 15), 0) << "nothing outside the bar";
  FillPatternType user = {0xF0, 0x0F, 0xF0, 0x0F, 0xAA, 0x55, 0xFF, 0x00};
  setFillPattern(user, 6);
  // Normalised and shifted by the viewport this covers (53, 25)-(63, 35); row 25 uses user[1].
  bar(60, 30, 50, 20);  // corners in any order
  for (int y = 25; y <= 35; ++y)
    for (int x = 53; x <= 63; ++x) ASSERT_EQ(at(x, y), (user[y & 7] & (0x80 >> (x & 7))) ? 6 : 1);
  setFillStyle(emptyFill, 14);
  bar(20, 10, 40, 30);
  EXPECT_EQ(at(30, 20), 1) << "an empty fill paints the background colour";
  FillSettingsType f;
  getFillSettings(f);
  EXPECT_EQ(f.pattern, emptyFill);
}

TEST_F(Graphics, PixelsAreRelativeToTheViewport) {
  setViewPort(10, 20, 100, 100, true);
  putPixel(5, 6, 12);
  EXPECT_EQ(at(15, 26), 12);
  EXPECT_EQ(getPixel(5, 6), 12);
  EXPECT_EQ(getPixel(-10, -20), at(0, 0));
  // Absolute x is 210, beyond the viewport's right edge at 100.
  putPixel(200, 6, 12);  // clipped
  EXPECT_EQ(at(210, 26), 0);
  EXPECT_EQ(getPixel(5000, 5000), 0);
  EXPECT_EQ(getX(), 0) << "a new viewport homes the pen";
}

TEST_F(Graphics, TwoColourModesDrawEveryColourInColourOne) {
  closeGraph();
  open(Adapter::herc);
  setColor(14);
  EXPECT_EQ(getColor(), 1);
  line(0, 0, 719, 0);
  EXPECT_EQ(at(719, 0), 1);
  setWriteMode(xorPut);
  // XOR of colour 1 over the line just drawn turns pixels 0 to 9 off and leaves pixel 10 lit.
  line(0, 0, 9, 0);
  EXPECT_EQ(at(5, 0), 0);
  EXPECT_EQ(at(10, 0), 1);
}

TEST_F(Graphics, ClearingUsesTheBackgroundColour) {
  setBkColor(2);
  setViewPort(10, 10, 19, 19, true);
  clearViewPort();
  EXPECT_EQ(at(10, 10), 2);
  EXPECT_EQ(at(20, 20), 0);
  clearDevice();
  EXPECT_EQ(at(0, 0), 2);
  EXPECT_EQ(getBkColor(), 2);
  // Sets all six bits of the colour value, which gives full white. The framebuffer keeps colour
  // numbers, so the change shows in the palette entry and not in the pixels.
  setPalette(2, 63);
  EXPECT_EQ(video().framebuffer.palette[2], 0xFFFFFFu);
}

}  // namespace
}  // namespace plat
