/*
 * Paints a fixed test picture on the text screen and holds it until Esc. drawCharacterChart blanks
 * the screen, then writes character and attribute pairs cell by cell through two small helpers.
 * Coordinates count from 1, and later writes replace earlier ones, which is how plain frames get
 * their special corners and joints.
 */
#include "platform/character_chart.h"

#include <string>

#include "platform/keyboard.h"
#include "platform/text_screen.h"

namespace plat {
namespace {

void text(int x, int y, const std::string& s, uint8_t attr) {
  for (size_t i = 0; i < s.size(); ++i)
    textScreen().put(x + static_cast<int>(i), y, {static_cast<uint8_t>(s[i]), attr});
}

// The edge loops leave out the corners, which are written last. Needs x1 < x2 and y1 < y2.
void frame(int x1, int y1, int x2, int y2, uint8_t attr, bool dbl) {
  uint8_t h = dbl ? 0xCD : 0xC4, v = dbl ? 0xBA : 0xB3;
  for (int x = x1 + 1; x < x2; ++x) {
    textScreen().put(x, y1, {h, attr});
    textScreen().put(x, y2, {h, attr});
  }
  for (int y = y1 + 1; y < y2; ++y) {
    textScreen().put(x1, y, {v, attr});
    textScreen().put(x2, y, {v, attr});
  }
  textScreen().put(x1, y1, {static_cast<uint8_t>(dbl ? 0xC9 : 0xDA), attr});
  textScreen().put(x2, y1, {static_cast<uint8_t>(dbl ? 0xBB : 0xBF), attr});
  textScreen().put(x1, y2, {static_cast<uint8_t>(dbl ? 0xC8 : 0xC0), attr});
  textScreen().put(x2, y2, {static_cast<uint8_t>(dbl ? 0xBC : 0xD9), attr});
}

}  // namespace

void drawCharacterChart() {
  TextScreen& s = textScreen();
  for (int y = 1; y <= TextScreen::rows; ++y)
    for (int x = 1; x <= TextScreen::columns; ++x) s.put(x, y, {' ', 0x07});
  text(2, 1, "merak - znakova sada a barvy (Esc=konec)", 0x0F);
  // 256 characters, 32 a row, in four attributes of the program
  static constexpr uint8_t kAttrs[] = {0x07, 0x70, 0x4F, 0x1F};
  for (int block = 0; block < 4; ++block) {
    for (int code = 0; code < 256; ++code) {
      // Blocks stand two by two, 33 columns and 9 rows apart. Code 65 has column 1 and row 2, so
      // block 0 shows it at (3, 5) and block 3 at (36, 14).
      int col = code % 32, row = code / 32;
      int x = 2 + (block % 2) * 33 + col;
      int y = 3 + (block / 2) * 9 + row;
      s.put(x, y, {static_cast<uint8_t>(code), kAttrs[block]});
    }
  }
  // every foreground on every background, the high bit blinking
  for (int attr = 0; attr < 256; ++attr) {
    // Four rows of 64: attribute 0x9F is 159, giving x = 2 + 31 = 33 and y = 21 + 2 = 23.
    int x = 2 + (attr % 64);
    int y = 21 + attr / 64;
    s.put(x, y, {0xFE, static_cast<uint8_t>(attr)});
  }
  // joined frames: single, double and the mixed corners of the windows
  frame(68, 3, 79, 7, 0x70, true);
  frame(68, 9, 79, 13, 0x1F, false);
  // Turns the single top edge into a double one, with corners that join it to the single sides.
  s.put(68, 9, {0xD5, 0x1F});
  s.put(79, 9, {0xB8, 0x1F});
  for (int x = 69; x < 79; ++x) s.put(x, 9, {0xCD, 0x1F});
  frame(68, 15, 79, 19, 0x4F, false);
  s.put(73, 15, {0xC2, 0x4F});
  s.put(73, 19, {0xC1, 0x4F});
  for (int y = 16; y < 19; ++y) s.put(73, y, {0xB3, 0x4F});
  s.put(68, 17, {0xC3, 0x4F});
  s.put(79, 17, {0xB4, 0x4F});
  // Crosses the vertical line at column 73, so that cell gets the cross instead of the dash.
  for (int x = 69; x < 79; ++x) s.put(x, 17, {static_cast<uint8_t>(x == 73 ? 0xC5 : 0xC4), 0x4F});
  s.setCursor(2, 25);
}

int runCharacterChart() {
  drawCharacterChart();
  for (;;) {
    KeyEvent k = keyboard().readKey();
    // Other keys are read and dropped without redrawing.
    if (k.ch == 27) return 0;
  }
}

}  // namespace plat
