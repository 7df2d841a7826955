// Column-wise curve drawing against the plain polyline through every sample: the same pixels
// for dense and sparse curves, rising and falling mappings, continued drawings, and the stop.
#include "graphs/curve_drawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/graphics/graphics.h"
#include "platform/scripted_run.h"
#include "platform/video.h"

namespace merak {
namespace {

// Opens a 601 by 401 viewport on a VGA screen and draws in a non-zero colour. picture() returns a
// copy of the whole framebuffer, so one drawing can be kept while the next replaces it.
class CurveDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::resetPlatformForScript();
    int driver = plat::vgaDriver, mode = plat::vgaHi;
    plat::initGraph(driver, mode);
    ASSERT_EQ(plat::graphResult(), plat::grOk);
    plat::setViewPort(20, 30, 620, 430, true);
    plat::setColor(14);
  }
  void TearDown() override { plat::closeGraph(); }

  static std::vector<uint8_t> picture() { return plat::video().framebuffer.pixels; }
  static void clear() { plat::clearDevice(); }
};

// Noise with a slow swing and a few spikes, so columns hold both narrow and tall strokes.
std::vector<int16_t> samplesOf(int n) {
  std::vector<int16_t> s(static_cast<std::size_t>(n));
  uint32_t x = 7;
  for (int i = 0; i < n; ++i) {
    // Unsigned overflow wraps, so the sequence is the same on each run. The top six bits less 32
    // add -32..31.
    x = x * 1664525u + 1013904223u;
    int v = static_cast<int>(1000 * std::sin(i * 0.003)) + static_cast<int>(x >> 26) - 32;
    if (i % 997 == 0) v += 3000;
    s[static_cast<std::size_t>(i)] = static_cast<int16_t>(v);
  }
  return s;
}

TEST_F(CurveDrawing, SetsThePixelsOfThePlainPolyline) {
  const struct {
    int samples;
    int width;
    bool falling;  // rows grow with the level
  } cases[] = {{200000, 600, false}, {5000, 600, true}, {1201, 600, true}, {601, 600, false}, {37, 600, true},
               {2, 600, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.samples);
    std::vector<int16_t> s = samplesOf(c.samples);
    const int64_t last = c.samples - 1;
    // The last sample falls exactly on the last column, c.width.
    auto xOf = [&](int32_t i) { return static_cast<int>(i * int64_t{c.width} / last); };
    auto rowOf = [&](int16_t v) {
      // Level 0 is row 360 and level -500 row 400, so deeper swings leave the viewport and
      // clipping is compared too.
      int r = static_cast<int>(std::nearbyint((4500 - v) * 0.08));
      return c.falling ? 400 - r : r;
    };
    clear();
    // The reference picture: one line per sample, however many share a column.
    plat::moveTo(xOf(0), rowOf(s[0]));
    for (int32_t i = 1; i <= last; ++i) plat::lineTo(xOf(i), rowOf(s[static_cast<std::size_t>(i)]));
    std::vector<uint8_t> plain = picture();

    clear();
    CurvePen pen;
    int32_t next = drawCurveColumns(s, 0, static_cast<int32_t>(last), xOf, rowOf, pen,
                                    [] { return false; });
    EXPECT_EQ(next, last + 1);
    EXPECT_TRUE(picture() == plain);
  }
}

// The returned index and the pen together carry the state between calls. The pen must be the same
// object throughout, as it holds the point from which the next part joins on.
TEST_F(CurveDrawing, AStoppedCurveContinuesWhereItStoppedWithoutAGap) {
  std::vector<int16_t> s = samplesOf(30000);
  auto xOf = [](int32_t i) { return static_cast<int>(i * int64_t{600} / 29999); };
  auto rowOf = [](int16_t v) { return static_cast<int>(std::nearbyint((4500 - v) * 0.08)); };
  CurvePen pen;
  drawCurveColumns(s, 0, 29999, xOf, rowOf, pen, [] { return false; });
  std::vector<uint8_t> whole = picture();

  clear();
  CurvePen resumed;
  int32_t from = 0;
  int parts = 0;
  int columns = 0;
  // Stops after every seventh column.
  while (from <= 29999) {
    // The counter runs on across calls. With 601 columns and a stop after each seventh, the curve
    // takes about 86 parts.
    from = drawCurveColumns(s, from, 29999, xOf, rowOf, resumed, [&] { return ++columns % 7 == 0; });
    ++parts;
  }
  EXPECT_GT(parts, 50);
  EXPECT_TRUE(picture() == whole);
}

// Even a stop that is always true lets one column through, so a loop that resumes from the
// returned index keeps advancing.
TEST_F(CurveDrawing, StopEndsAfterTheFirstColumnAndReturnsTheNextSample) {
  std::vector<int16_t> s = samplesOf(1000);
  CurvePen pen;
  // Ten samples a column: the first stop comes after samples 0..9.
  int32_t next = drawCurveColumns(s, 0, 999, [](int32_t i) { return i / 10; },
                                  [](int16_t v) { return v / 100; }, pen, [] { return true; });
  EXPECT_EQ(next, 10);
  EXPECT_TRUE(pen.placed);
  EXPECT_EQ(pen.x, 0);
  // The pen rests on the column's last sample, not on its highest or lowest, so that the next
  // column connects as the polyline would.
  EXPECT_EQ(pen.y, s[9] / 100);
}

}  // namespace
}  // namespace merak
