// Hardcopies printed to a file and decoded back into pixels: the 9-pin bit-image bands and
// the PCL raster rows, compared with the framebuffer they were printed from.
#include "graphs/hardcopy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/dos/devices.h"
#include "platform/dos/printer.h"
#include "platform/dos_temp_dir.h"
#include "platform/graphics/graphics.h"
#include "platform/keyboard.h"
#include "platform/scripted_run.h"
#include "platform/video.h"

#include "task/task_settings.h"
#include "ui/keys.h"

namespace merak {
namespace {

using Bytes = std::vector<uint8_t>;

// --- decoders, written from the printer languages, apart from the encoders ---

struct BitImage {
  std::string error;  // empty when the stream parsed completely
  // Number of CR LF pairs before the opening line spacing, which is how the top margin is printed.
  int topLines = 0;
  // One pass of the print head, 8 pixel rows high. Each byte of columns is one pixel column with
  // its top pixel in bit 0x80, and spaces counts the blanks printed before the graphics command as
  // the left margin.
  struct Band {
    int spaces = 0;
    int density = 0;
    std::string columns;
  };
  std::vector<Band> bands;
  bool closed = false;  // the closing line spacing ends the stream
};

// Accepts exactly one layout: line feeds for the top margin, the opening line spacing, the bands,
// the closing line spacing. The first departure sets error and returns what was decoded so far, so
// callers check error before they trust the bands.
BitImage decodeBitImage(const std::string& s) {
  BitImage d;
  size_t i = 0;
  // Moves i past t only on a match. A failed attempt leaves i where it was, so alternatives can be
  // tried one after another.
  auto take = [&](std::string_view t) {
    if (s.compare(i, t.size(), t) != 0) return false;
    i += t.size();
    return true;
  };
  while (take("\r\n")) ++d.topLines;
  // The octal escape ends after three digits, so \0332 is ESC followed by the character 2. The \b
  // is the number 8: lines are spaced 8/72 inch, the height of 8 pins, so that bands join without
  // a gap. The closing sequence goes back to 12/72 with \f.
  if (!take("\033A\b\0332\033A\b")) {
    d.error = "no opening line spacing at " + std::to_string(i);
    return d;
  }
  while (i < s.size()) {
    if (take("\033A\f\0332\033A\f")) {
      d.closed = i == s.size();
      if (!d.closed) d.error = "bytes after the closing line spacing";
      return d;
    }
    BitImage::Band band;
    while (i < s.size() && s[i] == ' ') ++band.spaces, ++i;
    if (!take("\033*") || i + 3 > s.size()) {
      d.error = "no graphics command at " + std::to_string(i);
      return d;
    }
    band.density = static_cast<uint8_t>(s[i]);
    // The column count comes low byte first. The casts keep bytes from 0x80 up from turning
    // negative where char is signed.
    size_t n = static_cast<uint8_t>(s[i + 1]) + 256u * static_cast<uint8_t>(s[i + 2]);
    i += 3;
    if (i + n > s.size()) {
      d.error = "band data cut short";
      return d;
    }
    band.columns = s.substr(i, n);
    i += n;
    if (!take("\r\n")) {
      d.error = "band without CR LF at " + std::to_string(i);
      return d;
    }
    d.bands.push_back(std::move(band));
  }
  d.error = "no closing line spacing";
  return d;
}

struct PclImage {
  std::string error;
  std::vector<std::string> commands;  // every escape sequence but the raster rows, ESC left off
  std::vector<std::vector<Bytes>> rows;  // per row its planes, decoded
  std::vector<std::string> rowCommands;  // per row the transfer commands, e.g. "0m1V 2m2W"
  std::string tail;                      // the bytes after the last escape sequence
};

// A count byte h from 0 to 127 is followed by h + 1 literal bytes, and one from -127 to -1 by a
// single byte to repeat 1 - h times; -128 is skipped. For B1 FF, h is -79, which gives 80 bytes of
// FF, or 640 dots. Input that ends early yields a shorter result and is not read past its end.
Bytes unpackMethod2(const std::string& in) {
  Bytes out;
  for (size_t i = 0; i < in.size();) {
    int h = static_cast<int8_t>(in[i++]);
    if (h >= 0)
      for (int k = 0; k <= h && i < in.size(); ++k) out.push_back(static_cast<uint8_t>(in[i++]));
    else if (h != -128 && i < in.size())
      out.insert(out.end(), static_cast<size_t>(1 - h), static_cast<uint8_t>(in[i++]));
  }
  return out;
}

// Walks the stream one escape sequence at a time. Raster transfers collect planes in row until a W
// closes it, and other sequences are kept as text in commands, so tests can compare the page
// set-up as a list.
PclImage decodePcl(const std::string& s) {
  PclImage d;
  std::vector<Bytes> row;
  std::string rowText;
  // Kept outside the loop because a compression method stays in force until the next M command,
  // even across sequences.
  int method = 0;
  size_t i = 0;
  while (i < s.size()) {
    // Plain bytes are acceptable only at the very end: they gather in tail, and an escape sequence
    // after them is an error. Raster data never gets here, since it is skipped by its length, so a
    // data byte equal to ESC is not taken for a command.
    if (s[i] != '\033') {
      d.tail += s[i++];
      continue;
    }
    if (!d.tail.empty()) {
      d.error = "stray bytes before an escape sequence";
      return d;
    }
    ++i;
    if (i >= s.size()) break;
    char group = s[i++];
    if (group < '!' || group > '/') {  // a two-character command
      d.commands.push_back(std::string(1, group));
      continue;
    }
    if (i >= s.size()) break;
    char param = s[i++];
    std::string text{group, param};
    bool raster = group == '*' && param == 'b';
    // One sequence may carry several commands. A lower-case letter means more follow and an
    // upper-case letter ends the sequence. In *b2m2W, 2m selects method 2 and 2W then transfers
    // two bytes.
    for (;;) {
      size_t start = i;
      while (i < s.size() && (s[i] == '-' || s[i] == '+' || std::isdigit(static_cast<uint8_t>(s[i]))))
        ++i;
      if (i >= s.size()) {
        d.error = "sequence cut short";
        return d;
      }
      std::string value = s.substr(start, i - start);
      char letter = s[i++];
      text += value + letter;
      char upper = static_cast<char>(std::toupper(static_cast<uint8_t>(letter)));
      if (raster && upper == 'M') method = std::stoi(value);
      if (raster && (upper == 'V' || upper == 'W')) {
        size_t n = static_cast<size_t>(std::stoi(value));
        if (i + n > s.size()) {
          d.error = "row data cut short";
          return d;
        }
        std::string data = s.substr(i, n);
        i += n;
        if (method == 2)
          row.push_back(unpackMethod2(data));
        else if (method == 0)
          row.push_back(Bytes(data.begin(), data.end()));
        else
          d.error = "unknown method " + std::to_string(method);
        if (!rowText.empty()) rowText += ' ';
        rowText += std::to_string(method) + "m" + value + upper;
        // V transfers a plane with more to come, and W transfers the last plane of the row. A
        // monochrome row is thus a single W, and a four-plane row is three V and one W.
        if (upper == 'W') {
          d.rows.push_back(std::move(row));
          d.rowCommands.push_back(rowText);
          // The vector was moved from, so it is cleared to be certainly empty for the next row.
          row.clear();
          rowText.clear();
        }
      }
      if (std::isupper(static_cast<uint8_t>(letter))) break;
    }
    if (!raster) d.commands.push_back(text);
  }
  // Planes left over here were sent with V but never closed by a W.
  if (!row.empty()) d.error = "a row without its last plane";
  return d;
}

// The inks of each screen colour on the colour ink-jet.
std::string inksOf(int colour) {
  // The letters are in the order K, C, M, Y, the same order in which expectPclMatches collects the
  // planes, so the two strings can be compared directly. The upper eight colours use the inks of
  // the lower eight: 12 prints MY like 4.
  static const char* inks[16] = {"K", "CM", "CY", "C", "MY", "M", "Y", "K",
                                 "K", "CM", "CY", "C", "MY", "M", "Y", "K"};
  return inks[colour & 15];
}

// The leftmost pixel is the highest bit: pixel 10 is bit 0x20 of byte 1. Pixels past the end of
// the plane count as blank, because a row may be sent shorter than the screen is wide.
bool bitAt(const Bytes& plane, int i) {
  size_t byte = static_cast<size_t>(i) / 8;
  return byte < plane.size() && (plane[byte] & (0x80 >> (i % 8)));
}

// --- the fixture ---

class SpeakerDisplay final : public plat::Display {
 public:
  // The log belongs to the caller and has to outlive the display, which holds only a pointer to
  // it.
  explicit SpeakerDisplay(std::vector<std::pair<int, uint64_t>>* log) : log_(log) {}
  std::string_view name() const override { return "speaker"; }
  void pump(int) override {}
  // Each change of tone is stored with the clock time, so the length of a tone is the difference
  // between two neighbouring entries. A frequency of 0 is silence.
  void sound(int hz) override { log_->push_back({hz, plat::clock().now()}); }

 private:
  std::vector<std::pair<int, uint64_t>>* log_;
};

// Sends LPT1 to the file lpt1.prn and starts from freshly reset keyboard, hardcopy and task state
// with an emulated 640 x 480 VGA screen. Tests draw, print, and then decode what printed()
// returns.
class Hardcopy : public plat::testing_dos::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    plat::resetPlatformForScript();
    plat::setDisplay(std::make_unique<SpeakerDisplay>(&tones_));
    resetKeyState();
    keyboardMode = 0;
    keyboardPlayback() = {};
    resetHardcopy();
    resetTask();
    ASSERT_EQ(plat::setDeviceTarget("LPT1", "lpt1.prn"), "");
    open(plat::Adapter::vga, plat::vgaDriver, plat::vgaHi);
  }
  void TearDown() override {
    plat::closeGraph();
    plat::clearEmulatedAdapter();
    plat::closePrinters();
    // The speaker display points into tones_, a member of this fixture, so it is replaced before
    // the fixture is destroyed.
    plat::setDisplay(plat::makeHeadlessDisplay());
    resetHardcopy();
    resetTask();
    TempDirTest::TearDown();
  }

  // The driver and mode are copies because initGraph takes them by reference. A failed assertion
  // here leaves only this function, and the calling test goes on.
  static void open(plat::Adapter adapter, int driver, int mode) {
    plat::closeGraph();
    plat::setEmulatedAdapter(adapter);
    plat::initGraph(driver, mode);
    ASSERT_GE(driver, 0);
    plat::graphResult();
  }

  // Something of every colour the mode has, reaching every edge.
  static void drawScene(int background) {
    plat::setBkColor(background);
    plat::clearDevice();
    const int mx = plat::getMaxX(), my = plat::getMaxY(), colours = plat::getMaxColor() + 1;
    // Sixteen bars stand side by side across the screen: with mx = 639 the first covers columns 0
    // to 38 and the second 39 to 78. Each ends one row lower than the one before, so their lower
    // edges fall at different heights within a band. Modes with fewer colours repeat theirs.
    for (int c = 0; c < 16; ++c) {
      plat::setFillStyle(plat::solidFill, c % colours);
      plat::bar(c * mx / 16, my / 3, (c + 1) * mx / 16 - 1, my / 2 + c);
    }
    plat::setColor(colours - 1);
    plat::rectangle(0, 0, mx, my);
    plat::line(0, 0, mx, my);
    plat::line(mx, 0, 0, my);
    plat::outTextXY(12, 9, "Uloha: merak > zkouska");
    for (int x = 0; x <= mx; ++x) plat::putPixel(x, my - 4, x % colours);
    for (int y = 0; y <= my; ++y) plat::putPixel(mx - 3, y, (y / 3) % colours);
  }

  // What the printer got since the last call.
  std::string printed(const char* file = "lpt1.prn") {
    // The printers are closed first so that the file is complete when it is read. Removing it
    // afterwards makes the next call return new output alone.
    plat::closePrinters();
    std::string bytes = readBytes(file);
    std::filesystem::remove(file);
    return bytes;
  }

  // Counts the error signals logged since tones_ was last cleared, not since the last call. Each
  // must be 660 Hz for 200 ms, then 440 Hz for 100 ms, then silence.
  int errorBeeps() const {
    int n = 0;
    for (size_t i = 0; i < tones_.size(); ++i) {
      if (tones_[i].first != 660) continue;
      ++n;
      EXPECT_LT(i + 2, tones_.size() + 0u);
      if (i + 2 >= tones_.size()) break;
      EXPECT_EQ(tones_[i + 1].first, 440);
      EXPECT_EQ(tones_[i + 1].second - tones_[i].second, plat::msToPit(200));
      EXPECT_EQ(tones_[i + 2].first, 0);
      EXPECT_EQ(tones_[i + 2].second - tones_[i + 1].second, plat::msToPit(100));
    }
    return n;
  }

  static void expectBitImageMatches(const BitImage& d, int x1, int y1, int x2, int y2, int bg,
                                    int density) {
    ASSERT_EQ(d.error, "");
    const plat::Framebuffer& f = plat::video().framebuffer;
    const int w = x2 - x1 + 1, h = y2 - y1 + 1;
    // The height is rounded up to whole bands: 21 rows take 3 bands and 480 rows take 60.
    ASSERT_EQ(d.bands.size(), static_cast<size_t>((h + 7) / 8));
    int wrong = 0;
    for (size_t b = 0; b < d.bands.size(); ++b) {
      const BitImage::Band& band = d.bands[b];
      EXPECT_EQ(band.density, density);
      ASSERT_EQ(band.columns.size(), static_cast<size_t>(w));
      for (int col = 0; col < w; ++col)
        for (int r = 0; r < 8; ++r) {
          int y = y1 + static_cast<int>(b) * 8 + r;
          bool dot = static_cast<uint8_t>(band.columns[col]) & (0x80 >> r);
          // The last band may reach below the area, where dots must stay blank whatever the screen
          // shows there. Testing y first also keeps the read inside the framebuffer.
          bool want = y <= y2 && f.at(x1 + col, y) != bg;
          // Every wrong pixel is counted, but only the first four are described, so a shifted
          // image does not flood the log.
          if (dot != want && ++wrong < 5)
            ADD_FAILURE() << "pixel " << x1 + col << "," << y << " printed " << dot;
        }
    }
    EXPECT_EQ(wrong, 0);
  }

  static void expectPclMatches(const PclImage& d, int x1, int y1, int x2, int y2, int bg,
                               bool colour) {
    ASSERT_EQ(d.error, "");
    const plat::Framebuffer& f = plat::video().framebuffer;
    const int w = x2 - x1 + 1, h = y2 - y1 + 1;
    ASSERT_EQ(d.rows.size(), static_cast<size_t>(h));
    int wrong = 0;
    for (int j = 0; j < h; ++j) {
      const std::vector<Bytes>& planes = d.rows[j];
      ASSERT_EQ(planes.size(), colour ? 4u : 1u) << "row " << j;
      // A plane may be shorter than the row, since bitAt treats the missing bytes as blank, but it
      // may never be longer than the width rounded up to bytes.
      for (const Bytes& p : planes) ASSERT_LE(p.size(), static_cast<size_t>((w + 7) / 8));
      for (int i = 0; i < w; ++i) {
        int p = f.at(x1 + i, y1 + j);
        // The background needs no ink. Any other colour needs its own inks on the colour printer
        // and plain black on the laser.
        std::string want = p == bg ? "" : colour ? inksOf(p) : "K";
        std::string got;
        for (size_t k = 0; k < planes.size(); ++k)
          if (bitAt(planes[k], i)) got += "KCMY"[k];
        if (got != want && ++wrong < 5)
          ADD_FAILURE() << "pixel " << x1 + i << "," << y1 + j << " colour " << p << " inks "
                        << got << " want " << want;
      }
    }
    EXPECT_EQ(wrong, 0);
  }

  std::vector<std::pair<int, uint64_t>> tones_;
};

// The page set-up as decodePcl lists it, with ESC left off. The order counts, because the tests
// compare whole lists.
std::vector<std::string> setUpCommands(int top, int left) {
  return {"E",   "&l26A", "&l0O", "&l6D", "&l" + std::to_string(top) + "E", "&l60F",
          "&a" + std::to_string(left) + "L", "&a75M"};
}

std::vector<std::string> rasterCommands(bool colour, int width) {
  std::vector<std::string> c = {"*rbC"};
  if (colour) c.push_back("*r-4U");
  c.insert(c.end(), {"*t100R", "*r" + std::to_string(width) + "S", "*p0N", "*r0Q", "*r1A"});
  return c;
}

// Joins two lists, so that an expected command stream can be written as the sum of its parts.
template <class T>
std::vector<T> operator+(std::vector<T> a, const std::vector<T>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// --- whole screens of every adapter mode on every printer ---

TEST_F(Hardcopy, EveryPrinterAndAdapterModePrintsTheScreenAsItIs) {
  struct Mode {
    plat::Adapter adapter;
    int driver, mode;
  };
  const Mode modes[] = {
      {plat::Adapter::cga, plat::cgaDriver, plat::cgaC1},
      {plat::Adapter::cga, plat::cgaDriver, plat::cgaHi},
      {plat::Adapter::ega, plat::egaDriver, plat::egaLo},
      {plat::Adapter::ega, plat::egaDriver, plat::egaHi},
      {plat::Adapter::vga, plat::vgaDriver, plat::vgaMed},
      {plat::Adapter::vga, plat::vgaDriver, plat::vgaHi},
      {plat::Adapter::herc, plat::hercMonoDriver, plat::hercMonoHi},
  };
  for (const Mode& m : modes) {
    open(m.adapter, m.driver, m.mode);
    const int mx = plat::getMaxX(), my = plat::getMaxY();
    // Modes with 16 colours use background 1, which shows that pixels are compared with the
    // current background and not simply with 0.
    const int bg = plat::getMaxColor() == 15 ? 1 : 0;
    drawScene(bg);
    SCOPED_TRACE(plat::getModeName(m.mode) + " " + std::to_string(mx + 1) + "x" +
                 std::to_string(my + 1));
    for (int16_t type : {printer::epson9, printer::bj230, printer::hp560c, printer::hpLaser}) {
      SCOPED_TRACE(testing::Message() << "printer type " << type);
      requestPrinterReset();
      setPrinterType(type);
      hardcopyScreen();
      std::string out = printed();
      EXPECT_EQ(errorBeeps(), 0);
      if (type == printer::epson9 || type == printer::bj230) {
        BitImage d = decodeBitImage(out);
        EXPECT_EQ(d.topLines, 0);
        expectBitImageMatches(d, 0, 0, mx, my, bg, type == printer::epson9 ? 6 : 4);
        for (const auto& band : d.bands) EXPECT_EQ(band.spaces, 0);
      } else {
        bool colour = type == printer::hp560c;
        PclImage d = decodePcl(out);
        EXPECT_EQ(d.commands, setUpCommands(1, 1) + rasterCommands(colour, std::min(mx + 1, 790)) +
                                  std::vector<std::string>{"*rbC"});
        EXPECT_EQ(d.tail, "\r\n");
        expectPclMatches(d, 0, 0, mx, my, bg, colour);
        // Sending the set-up clears the request, so the next image on the same page goes without
        // it.
        EXPECT_FALSE(hardcopyState.pclResetPending);
      }
    }
  }
}

TEST_F(Hardcopy, BitImageAnnouncesTheWidthOfA640PixelScreen) {
  drawScene(0);
  // The width 640 is sent low byte first as 80 02, since 0x80 + 2 * 256 = 640. The byte before it
  // is the density, 6 or 4 depending on the printer.
  for (auto [type, command] : {std::pair{printer::epson9, std::string("\033*\x06\x80\x02")},
                               std::pair{printer::bj230, std::string("\033*\x04\x80\x02")}}) {
    setPrinterType(type);
    hardcopyScreen();
    std::string out = printed();
    // The opening line spacing takes the first 8 bytes, so with no margins the graphics command
    // starts at offset 8.
    EXPECT_EQ(out.substr(8, 5), command);
    // 480 rows are 60 bands, and no blank band follows them.
    EXPECT_EQ(decodeBitImage(out).bands.size(), 60u);
  }
}

// --- areas, margins and the keyboard ---

TEST_F(Hardcopy, BitImageOfAnAreaWithMarginsLeavesRowsBelowTheAreaBlank) {
  drawScene(0);
  // A left margin of 3 must come out as three spaces before each band, and a top margin of 2 as
  // two line feeds before the first.
  task.graphLeftMargin = 3;
  task.graphTopMargin = 2;
  struct Case {
    int x1, y1, x2, y2;       // as asked
    int ax1, ay1, ax2, ay2;   // the area printed
  };
  const Case cases[] = {
      {10, 150, 200, 170, 10, 150, 200, 170},    // 21 rows: the last band has 5
      {200, 170, 10, 155, 10, 155, 200, 170},    // corners swapped, exactly 2 bands
      {-50, -9, 900, 12, 0, 0, 639, 12},         // off the screen
      {639, 479, 639, 479, 639, 479, 639, 479},  // one pixel
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
    hardcopyArea(c.x1, c.y1, c.x2, c.y2, 0);
    BitImage d = decodeBitImage(printed());
    EXPECT_EQ(d.topLines, 2);
    expectBitImageMatches(d, c.ax1, c.ay1, c.ax2, c.ay2, 0, 6);
    for (const auto& band : d.bands) EXPECT_EQ(band.spaces, 3);
  }
}

TEST_F(Hardcopy, EscStopsTheBitImageAfterTheBandInProgress) {
  drawScene(0);
  // An extended key whose scan code is the code of Esc is not Esc.
  plat::keyboard().press({0, 27});
  plat::keyboard().press({'x', 45});
  hardcopyScreen();
  // Keys other than Esc do not stop the print, yet they are taken from the queue and lost.
  EXPECT_EQ(decodeBitImage(printed()).bands.size(), 60u);
  EXPECT_EQ(plat::keyboard().queued(), 0u);

  plat::keyboard().press({'x', 45});
  // Esc waits behind another key and has one after it. The first band must still come out whole,
  // and the queue must end up empty, so the keys after Esc are discarded too.
  plat::keyboard().press({27, plat::scan::esc});
  plat::keyboard().press({'y', 21});
  setPrinterType(printer::bj230);
  hardcopyScreen();
  BitImage d = decodeBitImage(printed());
  EXPECT_EQ(d.error, "");
  EXPECT_TRUE(d.closed);  // the line spacing is still set back
  ASSERT_EQ(d.bands.size(), 1u);
  EXPECT_EQ(plat::keyboard().queued(), 0u);
}

TEST_F(Hardcopy, ViewportAndCurrentPositionSurviveAndTheWholeScreenIsRead) {
  drawScene(0);
  // A small clipping viewport would shift or cut the image if the hardcopy read pixels through it.
  // The printed picture is therefore compared with the framebuffer from (0, 0).
  plat::setViewPort(100, 120, 300, 200, true);
  plat::moveTo(17, 23);
  hardcopyScreen();
  plat::ViewPortType v;
  plat::getViewSettings(v);
  EXPECT_EQ(v.x1, 100);
  EXPECT_EQ(v.y1, 120);
  EXPECT_EQ(v.x2, 300);
  EXPECT_EQ(v.y2, 200);
  EXPECT_TRUE(v.clip);
  EXPECT_EQ(plat::getX(), 17);
  EXPECT_EQ(plat::getY(), 23);
  expectBitImageMatches(decodeBitImage(printed()), 0, 0, 639, 479, 0, 6);
}

// --- PCL ---

TEST_F(Hardcopy, PclPageSetUpCarriesTheMarginsAndLimitsTheRaster) {
  drawScene(0);
  struct Case {
    int left, top;
    int setUpLeft, setUpTop, width;
  };
  // A margin of 0 is sent as 1. The expected widths fit the smaller of 640 and (80 - left) * 10:
  // left 20 gives 600, left 16 just reaches 640, and left 90 would give -100 and becomes 1.
  const Case cases[] = {
      {0, 0, 1, 1, 640},
      {20, 7, 20, 7, 600},  // each row still carries all 640 pixels
      {16, 99, 16, 99, 640},
      {90, 3, 90, 3, 1},  // past the right edge: the smallest raster, never a negative one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "left " << c.left << " top " << c.top);
    task.graphLeftMargin = static_cast<int16_t>(c.left);
    task.graphTopMargin = static_cast<int16_t>(c.top);
    // The margins travel in the page set-up, so without a new request a changed margin would not
    // reach the printer.
    requestPrinterReset();
    setPrinterType(printer::hpLaser);
    hardcopyScreen();
    PclImage d = decodePcl(printed());
    EXPECT_EQ(d.commands, setUpCommands(c.setUpTop, c.setUpLeft) +
                              rasterCommands(false, c.width) + std::vector<std::string>{"*rbC"});
    expectPclMatches(d, 0, 0, 639, 479, 0, false);
    EXPECT_EQ(hardcopyState.pclLeftMargin, c.setUpLeft);
    EXPECT_EQ(hardcopyState.pclTopMargin, c.setUpTop);
  }
}

TEST_F(Hardcopy, PclRowsOfNoDotAndOfAllDots) {
  plat::setBkColor(0);
  plat::clearDevice();
  plat::setColor(12);
  plat::line(0, 5, 639, 5);
  struct Case {
    int16_t type;
    int row;
    std::string bytes;
  };
  // Built by length because a string literal converted to std::string would end at its first zero
  // byte.
  const std::string zero(1, '\0');
  // A blank plane is sent as one uncompressed zero byte instead of 80. A full row of 640 dots is
  // 80 bytes of FF, packed by method 2 into B1 FF.
  const Case cases[] = {
      {printer::hp560c, 4,
       "\033*b0m1V" + zero + "\033*b0m1V" + zero + "\033*b0m1V" + zero + "\033*b0m1W" + zero},
      {printer::hpLaser, 4, "\033*b0m1W" + zero},
      {printer::hpLaser, 5, "\033*b2m2W\xB1\xFF"},
      // light red: magenta and yellow, no black or cyan
      {printer::hp560c, 5,
       "\033*b0m1V" + zero + "\033*b0m1V" + zero + "\033*b2m2V\xB1\xFF\033*b2m2W\xB1\xFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " row " << c.row);
    setPrinterType(c.type);
    hardcopyArea(0, c.row, 639, c.row, 0);
    std::string out = printed();
    std::string start = "\033*r1A", end = "\033*rbC\r\n";
    size_t at = out.find(start);
    ASSERT_NE(at, std::string::npos);
    // Checked before the lengths are subtracted below, since an unsigned result would wrap round
    // if the output were too short.
    ASSERT_GE(out.size(), at + start.size() + end.size());
    EXPECT_EQ(out.substr(out.size() - end.size()), end);
    EXPECT_EQ(out.substr(at + start.size(), out.size() - end.size() - at - start.size()),
              c.bytes);
  }
}

TEST_F(Hardcopy, ColoursPrintTheirInksAndTheBackgroundNothing) {
  // Every colour on every background it can have; white on black prints black ink.
  for (int bg : {0, 4, 7, 15}) {
    SCOPED_TRACE(testing::Message() << "background " << bg);
    plat::setBkColor(bg);
    plat::clearDevice();
    for (int c = 0; c < 16; ++c) {
      plat::setFillStyle(plat::solidFill, c);
      // Sixteen bars of 40 pixels fill the 640 columns exactly. One of them has the background's
      // own colour and must print nothing.
      plat::bar(c * 40, 0, c * 40 + 39, 9);
    }
    for (int16_t type : {printer::hp560c, printer::hpLaser}) {
      setPrinterType(type);
      hardcopyArea(0, 0, 639, 9, static_cast<int16_t>(bg));
      PclImage d = decodePcl(printed());
      expectPclMatches(d, 0, 0, 639, 9, bg, type == printer::hp560c);
    }
  }
}

TEST_F(Hardcopy, PageSetUpOnlyAfterAResetRequestOrAChangeToAnHpType) {
  drawScene(0);
  // Prints a small area and tells whether the output begins with the reset command ESC E. Asking
  // is not free of effect: a pending set-up is sent and used up, so a second call in a row returns
  // false.
  auto hasSetUp = [&] {
    hardcopyArea(0, 0, 15, 1, 0);
    std::string out = printed();
    return out.rfind("\033E", 0) == 0;
  };
  setPrinterType(printer::hp560c);
  EXPECT_TRUE(hasSetUp());
  EXPECT_FALSE(hasSetUp());
  setPrinterType(printer::hp560c);  // the same type: nothing new
  EXPECT_FALSE(hasSetUp());
  setPrinterType(printer::hpLaser);
  EXPECT_TRUE(hasSetUp());
  setPrinterType(7);  // no such type
  EXPECT_EQ(getPrinterType(), printer::hpLaser);
  EXPECT_FALSE(hasSetUp());
  // The task dialog re-applies the type through the next one.
  setPrinterType(printer::bj230);
  setPrinterType(printer::hpLaser);
  EXPECT_TRUE(hasSetUp());
  setPrinterType(printer::epson9);
  EXPECT_FALSE(hasSetUp());  // a 9-pin image
  setPrinterType(printer::hpLaser);
  EXPECT_TRUE(hasSetUp());
  EXPECT_FALSE(hasSetUp());
  requestPrinterReset();
  EXPECT_TRUE(hasSetUp());
}

TEST_F(Hardcopy, SetPrinterTypeTable) {
  struct Case {
    int16_t from, to;
    int16_t type;
    bool pending;
  };
  // The set-up becomes pending on a change to type 1 or 2 from a different type. Repeating a type
  // (1 to 1) leaves it alone, and a number outside the known types (-1 or 7) changes nothing.
  const Case cases[] = {
      {0, 3, 3, false}, {3, 0, 0, false}, {0, 1, 1, true}, {0, 2, 2, true}, {1, 2, 2, true},
      {2, 1, 1, true},  {1, 1, 1, false}, {2, 0, 0, false}, {1, -1, 1, false}, {0, 7, 0, false},
      // The page files: no printer set-up of their own, and back to an HP type sets it up.
      {0, 4, 4, false}, {1, 5, 5, false}, {6, 2, 2, true}, {5, 6, 6, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    resetHardcopy();
    setPrinterType(c.from);
    // Choosing the starting type may itself have requested a set-up. Clearing the flag makes the
    // result depend on the second call alone.
    hardcopyState.pclResetPending = false;
    setPrinterType(c.to);
    EXPECT_EQ(getPrinterType(), c.type);
    EXPECT_EQ(hardcopyState.pclResetPending, c.pending);
  }
}

// --- printer errors ---

TEST_F(Hardcopy, AnOffLinePrinterOnlyBeepsAndKeepsTheFormFeedBack) {
  drawScene(0);
  const std::vector<uint8_t> screenBefore = plat::video().framebuffer.pixels;
  struct Case {
    const char* what;
    uint8_t status;
  };
  // These are BIOS printer status bits: 0x80 not busy, 0x20 out of paper, 0x10 selected, 0x08
  // error. The first case lacks the selected bit, and the second is selected but has no paper.
  const Case cases[] = {
      {"not selected", 0x80 | 0x08},
      {"out of paper", 0x10 | 0x20 | 0x80},
      {"nothing at all", 0x00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int16_t type : {printer::epson9, printer::hpLaser}) {
      tones_.clear();
      setPrinterType(type);
      requestPrinterReset();
      uint8_t status = c.status;
      // The status is captured by value, so the source does not depend on the loop variable.
      setPrinterStatusSource([status](int) { return status; });
      plat::setViewPort(10, 10, 20, 20, true);
      hardcopyScreen();
      sendPrinterText("\f");  // the form feed key
      EXPECT_FALSE(hardcopyState.printerReady);
      EXPECT_TRUE(
          hardcopyState.pclResetPending);  // nothing was sent, so the set-up is still to come
      // The hardcopy beeps once when it finds the printer not ready. The form feed after it is
      // dropped in silence, because printerReady is already false.
      EXPECT_EQ(errorBeeps(), 1);
      EXPECT_FALSE(std::filesystem::exists("lpt1.prn"));
      plat::ViewPortType v;
      plat::getViewSettings(v);
      EXPECT_EQ(v.x1, 10);
      EXPECT_EQ(v.x2, 20);
      plat::setViewPort(0, 0, 639, 479, true);
      // Neither the hardcopy nor the error path may leave a mark on the screen.
      EXPECT_EQ(plat::video().framebuffer.pixels, screenBefore);

      // Once a hardcopy finds the printer ready, the form feed goes out again.
      setPrinterStatusSource(nullptr);
      // Sending text does not check the printer again, so a hardcopy has to find it ready before
      // the form feed can pass. The output of that hardcopy is thrown away by the next call.
      hardcopyArea(0, 0, 7, 7, 0);
      printed();
      sendPrinterText("\f");
      EXPECT_EQ(printed(), "\f");
      EXPECT_EQ(errorBeeps(), 1);
    }
  }
}

TEST_F(Hardcopy, APrintCommandThatCannotStartIsAPrinterNotSelected) {
  ASSERT_EQ(plat::setDeviceTarget("LPT2", "|no-such-print-command-here"), "");
  // Ports are counted from 0, so 1 is LPT2.
  hardcopyState.printerPort = 1;
  drawScene(0);
  hardcopyScreen();
  EXPECT_FALSE(hardcopyState.printerReady);
  EXPECT_EQ(errorBeeps(), 1);
}

TEST_F(Hardcopy, ATimeOutDropsTheRestAndRepeatsThePageSetUpNextTime) {
  drawScene(0);
  setPrinterType(printer::hp560c);
  // On Linux /dev/full opens normally but every write to it fails. The error therefore appears
  // while data is being sent, not in the check before the print.
  ASSERT_EQ(plat::setDeviceTarget("LPT1", "/dev/full"), "");
  hardcopyScreen();
  EXPECT_FALSE(hardcopyState.printerReady);
  // The set-up may have been lost with the dropped bytes, so it has to be requested again.
  EXPECT_TRUE(hardcopyState.pclResetPending);
  EXPECT_EQ(errorBeeps(), 1);  // once, not for every byte dropped
  sendPrinterText("\f");
  EXPECT_EQ(errorBeeps(), 1);

  ASSERT_EQ(plat::setDeviceTarget("LPT1", "lpt1.prn"), "");
  // The target works again, but printerReady stays false until a hardcopy checks the printer, so
  // this form feed is dropped as well.
  sendPrinterText("\f");
  EXPECT_FALSE(std::filesystem::exists("lpt1.prn"));  // not ready until the next check
  hardcopyScreen();
  EXPECT_TRUE(hardcopyState.printerReady);
  PclImage d = decodePcl(printed());
  ASSERT_FALSE(d.commands.empty());
  EXPECT_EQ(d.commands.front(), "E");
  expectPclMatches(d, 0, 0, 639, 479, 0, true);
  EXPECT_FALSE(hardcopyState.pclResetPending);
}

TEST_F(Hardcopy, TheStartUpBindingPrintsTheScreenAndAsksForAPageSetUp) {
  drawScene(2);
  setPrinterType(printer::hpLaser);
  // Cleared by hand, so that the flag found after binding must have been set by
  // bindHardcopyService.
  hardcopyState.pclResetPending = false;
  bindHardcopyService();
  EXPECT_TRUE(hardcopyState.pclResetPending);
  hardcopyService();
  PclImage d = decodePcl(printed());
  ASSERT_FALSE(d.commands.empty());
  EXPECT_EQ(d.commands.front(), "E");
  expectPclMatches(d, 0, 0, 639, 479, 2, false);
  // Empty text must not even create the output file, which printed() removed just before.
  sendPrinterText("");
  EXPECT_FALSE(std::filesystem::exists("lpt1.prn"));
}

}  // namespace
}  // namespace merak
