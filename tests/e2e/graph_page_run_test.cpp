// Hardcopies of the graph editor as files: the PNG holds the screen's pixels, the PDF and SVG
// pages rendered by the standard tools (pdftoppm, rsvg-convert) show the same picture, the files
// are numbered beside the task or go where the printer's target says.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "graph_view_fixture.h"
#include "graphs/hardcopy.h"
#include "platform/dos/devices.h"

namespace merak::testing {
namespace {

// A PNG read back with libpng, as RGB.
plat::Image readPng(const std::string& path) {
  plat::Image img;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return img;
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return img;
  img.width = static_cast<int>(image.width);
  img.height = static_cast<int>(image.height);
  for (std::size_t i = 0; i + 2 < bytes.size(); i += 3)
    img.rgb.push_back((uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2]);
  return img;
}

// Share of the pixels whose colour lies within `tolerance` (per channel) of the screen's.
double sameShare(const plat::Image& a, const plat::Image& b, int tolerance, int y1 = 0, int y2 = -1) {
  if (a.width != b.width || a.height != b.height || a.rgb.empty()) return 0;
  if (y2 < 0) y2 = a.height - 1;
  long same = 0, all = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = 0; x < a.width; ++x) {
      uint32_t p = a.at(x, y), q = b.at(x, y);
      bool near = true;
      for (int shift : {0, 8, 16})
        near = near && std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF)) <= tolerance;
      same += near;
      ++all;
    }
  return static_cast<double>(same) / static_cast<double>(all);
}

class PageRun : public GraphViewRun {
 protected:
  void SetUp() override {
    GraphViewRun::SetUp();
    resetHardcopy();
    plat::resetDeviceMap();
    setChannels(2, 1000, [](int ch, int32_t i) { return static_cast<int16_t>(2000 + 1500 * std::sin(i * 0.02 * ch)); });
    for (int ch = 1; ch <= 2; ++ch) {
      task.channelTable[ch].viewLow = 0;
      task.channelTable[ch].viewHigh = 4000;
    }
    task.taskDir = dir_;
    task.taskFileName = "ZKOUSKA";
    task.taskName = "Zkouska";
    hardcopyService = [this] {
      screen_ = plat::renderPicture(true, false);
      hardcopyScreen();
    };
  }
  void TearDown() override {
    resetHardcopy();
    plat::resetDeviceMap();  // a test names the printer's file
    GraphViewRun::TearDown();
  }
  // The hardcopy key of the editor (or the channel view); the file it wrote.
  std::string hardcopy(bool view = false) {
    if (view)
      openView();
    else
      openEditor();
    run().type("{Backspace}");
    return lastHardcopyFile();
  }
  // Renders a page with a standard tool at the screen's size; the picture it gives.
  plat::Image rendered(const std::string& command) {
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) return {};
    return readPng(dir_ + "shown.png");
  }

  plat::Image screen_;
};

TEST_F(PageRun, ThePngHoldsTheScreensPixelsWithTheHeaderLine) {
  setPrinterType(printer::png);
  const std::string file = hardcopy();
  EXPECT_EQ(file, dir_ + "ZKOUSKA-001.png");
  const plat::Image png = readPng(file);
  ASSERT_EQ(png.width, 640);
  ASSERT_EQ(png.height, 480);
  EXPECT_EQ(png.rgb, screen_.rgb);
  // The header replaced the menu while the picture was taken: white text on black, no grey.
  int grey = 0;
  for (int x = 0; x < 300; ++x) grey += png.at(x, 5) == 0xAAAAAA;
  EXPECT_EQ(grey, 0);
  // The next one takes the next number.
  EXPECT_EQ(hardcopy(), dir_ + "ZKOUSKA-002.png");
}

TEST_F(PageRun, PdfAndSvgPagesRenderAsTheScreen) {
  struct Case {
    int16_t type;
    const char* extension;
    const char* command;  // %s: the page
    int tolerance;
    double share;
  } cases[] = {
      {printer::pdf, "pdf", "pdftoppm -png -singlefile -scale-to-x 640 -scale-to-y 480 %s shown", 96, 0.99},
      {printer::svg, "svg", "rsvg-convert -w 640 -h 480 -o shown.png %s", 96, 0.99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extension);
    setPrinterType(c.type);
    const std::string file = hardcopy();
    EXPECT_EQ(file, dir_ + "ZKOUSKA-001." + c.extension);
    char command[512];
    std::snprintf(command, sizeof command, c.command, file.c_str());
    const plat::Image shown = rendered(command);
    ASSERT_EQ(shown.width, 640) << command;
    EXPECT_GE(sameShare(shown, screen_, c.tolerance), c.share);
    // The header line (task and name) as the screen had it.
    EXPECT_GE(sameShare(shown, screen_, c.tolerance, 0, 9), c.share);
  }
}

TEST_F(PageRun, TheChannelViewWritesItsPageToo) {
  setPrinterType(printer::svg);
  const std::string file = hardcopy(true);
  ASSERT_EQ(file, dir_ + "ZKOUSKA-001.svg");
  const plat::Image shown = rendered("rsvg-convert -w 640 -h 480 -o shown.png " + file);
  ASSERT_EQ(shown.width, 640);
  EXPECT_GE(sameShare(shown, screen_, 96), 0.99);
}

TEST_F(PageRun, ThePrintersFileTargetNamesThePage) {
  ASSERT_EQ(plat::setDeviceTarget("LPT1", dir_ + "graf.pdf"), "");
  setPrinterType(printer::pdf);
  EXPECT_EQ(hardcopy(), dir_ + "graf.pdf");
  const std::string bytes = [&] {
    std::ifstream in(dir_ + "graf.pdf", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  EXPECT_TRUE(bytes.starts_with("%PDF-"));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "ZKOUSKA-001.pdf"));
}

}  // namespace
}  // namespace merak::testing
