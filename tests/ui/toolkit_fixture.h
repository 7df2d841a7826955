// Shared set-up of the text toolkit tests: a blank screen, an empty keyboard, the virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/key_script.h"
#include "platform/keyboard.h"
#include "platform/scripted_run.h"
#include "platform/text_screen.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace merak::testing {

class ToolkitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::resetPlatformForScript();
    resetScreenState();
    resetKeyState();
    keyboardMode = 0;
    keyboardPlayback() = {};
  }
  void TearDown() override {
    keyboardMode = 0;
    keyboardPlayback() = {};
  }

  // Puts the keys of a script into the keyboard queue, as if typed ahead.
  static void queueKeys(const std::string& script) {
    std::string error;
    auto steps = plat::parseKeyScript(script, &error);
    ASSERT_TRUE(steps) << error;
    for (const auto& s : *steps)
      if (!s.isWait) plat::keyboard().press(s.key);
  }

  static plat::Cell cell(int x, int y) { return plat::textScreen().get(x, y); }
  // Row y as its CP437 bytes (one per column, so offsets are columns - 1).
  static std::string row(int y) {
    std::string out;
    for (int x = 1; x <= 80; ++x) out += static_cast<char>(plat::textScreen().get(x, y).ch);
    return out;
  }
  static std::string screenText() { return plat::textScreen().dumpText(); }
  // The attribute of column x as its two hex digits in rowAttributes.
  static std::string attrAt(int x, int y) {
    return plat::textScreen().rowAttributes(y).substr(static_cast<size_t>(x - 1) * 2, 2);
  }
  // Fills the screen with a recognisable pattern, so restoring can be seen.
  static void paintPattern() {
    for (int y = 1; y <= 25; ++y)
      for (int x = 1; x <= 80; ++x)
        plat::textScreen().put(x, y, {static_cast<uint8_t>('a' + (x + y) % 26),
                                      static_cast<uint8_t>((x * 7 + y) & 0x7F)});
  }
};

}  // namespace merak::testing
