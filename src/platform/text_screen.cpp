/*
 * Keeps the one text screen that the program writes and others read. Each change made through
 * these methods also raises the version, so a reader can notice it by comparing numbers. The text
 * dumps read through get, so a row outside the screen comes out blank.
 */
#include "platform/text_screen.h"

#include <cstdio>

#include "platform/cp437.h"

namespace plat {

TextScreen& textScreen() {
  static TextScreen screen;
  return screen;
}

void TextScreen::reset() {
  for (Cell& c : cells_) c = Cell{};
  cursorX_ = 1;
  cursorY_ = 1;
  cursorShape_ = kCursorUnderline;
  mode_ = TextMode::colour80;
  touch();
}

Cell TextScreen::get(int x, int y) const {
  if (x < 1 || x > columns || y < 1 || y > rows) return Cell{};
  // Coordinates start at 1, the array at 0: (1,2) is index 80 and (80,25) is 1999, the last cell.
  return cells_[(y - 1) * columns + (x - 1)];
}

void TextScreen::put(int x, int y, Cell cell) {
  if (x < 1 || x > columns || y < 1 || y > rows) return;
  cells_[(y - 1) * columns + (x - 1)] = cell;
  touch();
}

void TextScreen::setCursor(int x, int y) {
  // Stored without a range check, unlike the coordinates of put.
  cursorX_ = x;
  cursorY_ = y;
  touch();
}

void TextScreen::setCursorShape(uint16_t shape) {
  cursorShape_ = shape;
  touch();
}

void TextScreen::setMode(TextMode mode) {
  mode_ = mode;
  touch();
}

std::string TextScreen::rowText(int y) const {
  std::string out;
  for (int x = 1; x <= columns; ++x) appendUtf8(out, cp437ToUnicode(get(x, y).ch));
  return out;
}

std::string TextScreen::dumpText() const {
  std::string out;
  for (int y = 1; y <= rows; ++y) {
    out += rowText(y);
    out += '\n';
  }
  return out;
}

std::string TextScreen::rowAttributes(int y) const {
  std::string out;
  char buf[4];
  for (int x = 1; x <= columns; ++x) {
    std::snprintf(buf, sizeof buf, "%02X", get(x, y).attr);
    out += buf;
  }
  return out;
}

}  // namespace plat
