// Reading a graphics screen back as text: the graph-font texts of the framebuffer on one pixel
// row, joined by single blanks, so a test compares what the user reads.
#pragma once

#include <string>

#include "platform/screen_readback.h"

namespace merak_test {

// Every graph-font text of the framebuffer, one per line, top to bottom.
inline std::string graphTexts() {
  std::string out;
  for (const plat::ShownText& t : plat::framebufferTexts()) out += t.text + "\n";
  return out;
}

inline std::string graphTextOnRow(int y) {
  std::string out;
  for (const plat::ShownText& t : plat::framebufferTexts())
    if (t.y == y) out += (out.empty() ? "" : " ") + t.text;
  return out;
}

}  // namespace merak_test
