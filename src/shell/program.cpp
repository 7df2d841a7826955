#include "shell/program.h"

#include <string>

#include "platform/keyboard.h"
#include "platform/text_screen.h"

namespace merak {
namespace {

void putText(int x, int y, const std::string& s, uint8_t attr) {
  for (size_t i = 0; i < s.size(); ++i)
    plat::textScreen().put(x + static_cast<int>(i), y, {static_cast<uint8_t>(s[i]), attr});
}

}  // namespace

// Until the shell is complete: a screen that shows the program is alive and takes keys.
int runProgram(const std::vector<std::string>&) {
  auto& s = plat::textScreen();
  s.reset();
  putText(30, 10, "merak 1.95", 0x0F);
  putText(20, 12, "Stisknete klavesu, Esc ukonci program.", 0x07);
  for (;;) {
    plat::KeyEvent k = plat::keyboard().readKey();
    if (k.ch == 27) break;
    std::string shown = "Klavesa: znak " + std::to_string(k.ch) + ", kod " + std::to_string(k.scan) + "   ";
    putText(20, 14, shown, 0x70);
  }
  s.reset();
  return 0;
}

}  // namespace merak
