// The graphics library's second target: the recorded drawing replayed through cairo gives the
// framebuffer's pixels, forgets what a bar covers and lets an XOR primitive drawn twice vanish.
#include <gtest/gtest.h>

#include "platform/graphics/cairo_page.h"
#include "platform/graphics/drawing_record.h"
#include "platform/graphics/graphics.h"
#include "platform/picture.h"
#include "platform/video.h"

namespace plat {
namespace {

class DrawingRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setEmulatedAdapter(Adapter::ega);  // 640 x 350: pixels that are not square
    int driver = detect, mode = 0;
    initGraph(driver, mode);
    ASSERT_GE(driver, 0);
  }
  void TearDown() override {
    closeGraph();
    clearEmulatedAdapter();
  }
  static std::size_t mismatches() {
    const Image replayed = rasteriseScreenDrawing(), screen = renderPicture(true, false);
    if (replayed.rgb.size() != screen.rgb.size()) return SIZE_MAX;
    std::size_t n = 0;
    for (std::size_t i = 0; i < screen.rgb.size(); ++i) n += replayed.rgb[i] != screen.rgb[i];
    return n;
  }
};

TEST_F(DrawingRecordTest, ReplayGivesTheFramebuffersPixels) {
  setBkColor(1);
  clearDevice();
  setColor(14);
  rectangle(10, 10, 300, 200);
  setLineStyle(userBitLn, 0x5555, normWidth);
  line(20, 50, 290, 50);
  line(40, 20, 40, 190);
  line(20, 20, 280, 150);  // slanted and patterned: pixel by pixel
  setLineStyle(solidLn, 0, thickWidth);
  line(320, 10, 320, 300);
  setLineStyle(solidLn, 0, normWidth);
  setFillStyle(hatchFill, 12);
  bar(400, 20, 500, 120);
  setFillStyle(solidFill, 3);
  bar(520, 20, 600, 60);
  setViewPort(100, 220, 400, 300, true);
  setColor(15);
  outTextXY(-20, 10, "Kanal #1: 12.5 V");  // cut by the viewport
  putPixel(5, 40, 13);
  setViewPort(0, 0, getMaxX(), getMaxY(), true);
  setWriteMode(xorPut);
  line(450, 200, 450, 340);  // stays
  line(500, 200, 500, 340);
  line(500, 200, 500, 340);  // taken away again
  setWriteMode(copyPut);
  EXPECT_EQ(mismatches(), 0u);
}

TEST_F(DrawingRecordTest, ABarForgetsWhatItCoversAndClearingForgetsAll) {
  setColor(15);
  line(10, 10, 100, 10);
  line(10, 30, 400, 30);
  const std::size_t before = screenDrawing().ops().size();
  setFillStyle(solidFill, 0);
  bar(0, 0, 200, 20);  // covers the first line only
  EXPECT_EQ(screenDrawing().ops().size(), before);  // one line gone, the bar added
  EXPECT_EQ(mismatches(), 0u);
  clearDevice();
  EXPECT_EQ(screenDrawing().ops().size(), 1u);  // the background
  EXPECT_TRUE(screenDrawing().complete());
}

// A screen that is drawn on for ever without clearing (a running oscilloscope) outgrows the
// record; the page then shows the framebuffer's pixels, until the screen is cleared again.
TEST_F(DrawingRecordTest, ADrawingThatNeverClearsFallsBackToThePixels) {
  const int w = getMaxX() + 1, h = getMaxY() + 1;
  for (std::size_t i = 0; screenDrawing().complete() && i < 2 * DrawingRecord::kMaxOps; ++i)
    putPixel(static_cast<int>(i % w), static_cast<int>(i / w % h), static_cast<int>(i % 7) + 1);
  EXPECT_FALSE(screenDrawing().complete());
  EXPECT_TRUE(screenDrawing().ops().empty());
  setColor(15);
  line(0, 0, 100, 100);
  EXPECT_EQ(mismatches(), 0u);
  clearDevice();
  EXPECT_TRUE(screenDrawing().complete());
}

TEST_F(DrawingRecordTest, APageIsAVectorDocumentOfTheScreen) {
  setColor(15);
  rectangle(0, 0, getMaxX(), getMaxY());
  for (VectorPage kind : {VectorPage::pdf, VectorPage::svg}) {
    std::string bytes;
    ASSERT_TRUE(renderVectorPage(kind, &bytes));
    if (kind == VectorPage::pdf)
      EXPECT_TRUE(bytes.starts_with("%PDF-"));
    else
      EXPECT_NE(bytes.find("<svg"), std::string::npos);
    // Four by three, whatever the adapter's pixels.
    EXPECT_NE(bytes.find(kind == VectorPage::pdf ? "0 0 720 540" : "width=\"720\" height=\"540\""), std::string::npos);
  }
}

}  // namespace
}  // namespace plat
