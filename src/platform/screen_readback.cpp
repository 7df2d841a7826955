/*
 * Turns what the current video mode shows into lines of text. In graphics mode they are the texts
 * found in the framebuffer; otherwise they are the 25 text rows.
 */
#include "platform/screen_readback.h"

#include <numeric>

#include "platform/cp437.h"
#include "platform/display/tty/tty_text_cells.h"
#include "platform/text_screen.h"
#include "platform/video.h"

namespace plat {
namespace {

// A row of spaces gives an empty string, which shownScreenText drops.
std::string trimmed(const std::string& s) {
  size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

}  // namespace

std::vector<ShownText> framebufferTexts() {
  // An identity table (entry 5 holds 5), so no two colours are merged in the search.
  std::array<uint8_t, 16> ownColour{};
  std::iota(ownColour.begin(), ownColour.end(), uint8_t{0});
  std::vector<ShownText> out;
  for (const FoundText& t : findFramebufferText(video().framebuffer, ownColour)) {
    ShownText s{t.x, t.y, {}};
    for (const FoundCell& c : t.cells) appendUtf8(s.text, c.ch);
    out.push_back(std::move(s));
  }
  return out;
}

std::string shownScreenText() {
  std::string out;
  if (video().mode == VideoMode::graphics) {
    for (const ShownText& t : framebufferTexts()) out += t.text + "\n";
    return out;
  }
  for (int y = 1; y <= 25; ++y) {
    std::string row = trimmed(textScreen().rowText(y));
    if (!row.empty()) out += row + "\n";
  }
  return out;
}

}  // namespace plat
