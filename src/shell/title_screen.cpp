/*
 * Composes the start-up screen from generated text rows: a block-letter banner ten rows high, two
 * shaded bars, centred title lines and the driver and version line. bannerRow, barRow and
 * centredLine return plain strings, and drawTitleScreen puts them on the cleared screen.
 * showTitleScreen adds the wait for a key.
 */
#include "shell/title_screen.h"

#include <algorithm>
#include <array>

#include "platform/language.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace merak {

const std::string kDriverName = "RERIREZU";
const std::string kVersionText = "1.95 10/09/96 ";

namespace {

// The program's name in a 5 x 5 letter grid; each grid row becomes two screen rows, each dot two
// columns, with a shadow to the right.
constexpr std::array<const char*, 5> kLetters[] = {
    {"X...X", "XX.XX", "X.X.X", "X...X", "X...X"},  // M
    {"XXXXX", "X....", "XXXX.", "X....", "XXXXX"},  // E
    {"XXXX.", "X...X", "XXXX.", "X..X.", "X...X"},  // R
    {".XXX.", "X...X", "XXXXX", "X...X", "X...X"},  // A
    {"X...X", "X..X.", "XXX..", "X..X.", "X...X"},  // K
};
constexpr int kDotColumns = 2;
// Counts the column of the trailing shadow, which is why bannerRow appends one blank fewer. A
// letter takes 10 + 3 columns, so five letters and the indent make 75.
constexpr int kLetterGap = 3;
constexpr int kBannerIndent = 10;

std::string bannerRow(int screenRow) {
  // Screen rows 0 to 9 map to grid rows 0 to 4 in pairs; the shade below differs between the upper
  // and lower row of a pair.
  const int gridRow = screenRow / 2;
  const char full = static_cast<char>(0xDB);
  const char shade = static_cast<char>(screenRow % 2 == 0 ? 0xB2 : 0xB1);
  std::string line(kBannerIndent, ' ');
  for (const auto& letter : kLetters) {
    const char* dots = letter[gridRow];
    for (int i = 0; i < 5; ++i) {
      bool on = dots[i] == 'X';
      // A shadow falls on an unlit dot directly right of a lit one, so XX.XX gets its middle dot
      // shaded.
      bool shadow = !on && i > 0 && dots[i - 1] == 'X';
      char c = on ? full : shadow ? shade : ' ';
      line.append(kDotColumns, c);
    }
    // A lit last dot has no neighbour in the grid, so its shadow goes into the gap, one column
    // wide.
    bool trailingShadow = dots[4] == 'X';
    line += trailingShadow ? shade : ' ';
    line.append(kLetterGap - 1, ' ');
  }
  return line.substr(0, 79);
}

// The lighter last character brings the bar to the full 80 columns.
std::string barRow(uint8_t shade) {
  return std::string(79, static_cast<char>(shade)) + static_cast<char>(0xB0);
}

std::string centredLine(const std::string& text) {
  int indent = (kScreenColumns - static_cast<int>(text.size())) / 2;
  // A text of 60 characters gets an indent of 10. For one wider than the screen the indent would
  // be negative and turn into a huge size, so it is held at 0.
  return std::string(static_cast<size_t>(std::max(indent, 0)), ' ') + text;
}

}  // namespace

void drawTitleScreen() {
  fillRect(1, 1, kScreenColumns, kScreenRows, attr::screen);
  for (int r = 0; r < 10; ++r) putText(1, 1 + r, bannerRow(r), attr::screen);
  putText(1, 12, barRow(0xB1), attr::screen);
  putText(1, 13, barRow(0xB2), attr::screen);
  putText(1, 15, centredLine(plat::tr("MERAK - merici pracoviste s analogove cislicovym prevodnikem")),
          attr::screen);
  putText(1, 16,
          centredLine(plat::tr("Mereni, buzeni a vyhodnoceni signalu: filtry, spektra, statistika, unava")),
          attr::screen);
  putText(1, 18, "    AD: " + kDriverName + plat::tr("  Verze: ") + kVersionText, attr::screen);
}

void showTitleScreen() {
  drawTitleScreen();
  readCommandKey();
  flushKeys();
}

}  // namespace merak
