// What the screen shows, read back as text: the text screen's rows, or in a graphics mode the
// texts the graph fonts wrote into the framebuffer. Messages about a screen and the tests of
// graphics screens read it.
#pragma once

#include <string>
#include <vector>

namespace plat {

struct ShownText {
  int x = 0, y = 0;  // text screen: column and row from 1; graphics: pixel of the first cell
  std::string text;  // UTF-8
};

// The framebuffer's texts in the order of their y and x (each colour counts as its own).
std::vector<ShownText> framebufferTexts();

// The non-blank lines of what is shown, trimmed, one per line.
std::string shownScreenText();

}  // namespace plat
