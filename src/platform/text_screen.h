// The 80 x 25 text screen: cells of (CP437 character, attribute), the cursor and the text mode.
// The display backends show it; the text toolkit writes its cells directly.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace plat {

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

enum class TextMode : uint8_t { colour80 = 3, mono = 7 };

// BIOS cursor shape: start scan line in the high byte, end line in the low byte;
// bit 5 of the start line hides the cursor.
constexpr uint16_t kCursorHidden = 0x2000;
constexpr uint16_t kCursorUnderline = 0x0607;

class TextScreen {
 public:
  static constexpr int columns = 80;
  static constexpr int rows = 25;

  void reset();

  // 1-based cell access; cells outside the screen read as a blank and ignore writes.
  Cell get(int x, int y) const;
  void put(int x, int y, Cell cell);

  // Direct access, row-major from (1,1); call touch() after writing through it.
  Cell* cells() { return cells_; }
  const Cell* cells() const { return cells_; }
  void touch() { version_.fetch_add(1, std::memory_order_relaxed); }
  uint64_t version() const { return version_.load(std::memory_order_relaxed); }

  void setCursor(int x, int y);
  int cursorX() const { return cursorX_; }
  int cursorY() const { return cursorY_; }
  void setCursorShape(uint16_t shape);
  uint16_t cursorShape() const { return cursorShape_; }
  bool cursorVisible() const { return (cursorShape_ & kCursorHidden) == 0; }

  void setMode(TextMode mode);
  TextMode mode() const { return mode_; }
  bool monochrome() const { return mode_ == TextMode::mono; }

  // Row y as UTF-8 text (80 characters), and the whole screen as 25 such lines.
  std::string rowText(int y) const;
  std::string dumpText() const;
  // Row y's attributes as 80 two-digit hex numbers separated by nothing (160 characters).
  std::string rowAttributes(int y) const;

 private:
  Cell cells_[rows * columns];
  int cursorX_ = 1;
  int cursorY_ = 1;
  uint16_t cursorShape_ = kCursorUnderline;
  TextMode mode_ = TextMode::colour80;
  std::atomic<uint64_t> version_{0};
};

TextScreen& textScreen();

}  // namespace plat
