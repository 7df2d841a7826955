// From a key the user pressed (its identity and the modifiers held) to the BIOS pair of
// character and scan code. The window and the terminal backends both go through here.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/keyboard.h"

namespace plat {

enum class PhysicalKey : uint8_t {
  none,
  character,  // a letter, digit or sign; see KeyPress::ch (US layout position)
  enter, esc, backspace, tab, space,
  up, down, left, right, home, end, pgUp, pgDn, ins, del,
  f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
};

struct KeyPress {
  PhysicalKey key = PhysicalKey::none;
  char ch = 0;  // for PhysicalKey::character: the unshifted character ('a', '1', '-')
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// The BIOS key of a press, or nothing when the BIOS gives none (as for Alt+Shift-Tab).
std::optional<KeyEvent> biosKeyFor(const KeyPress& press);

// The BIOS shift-state byte for the modifiers.
uint8_t shiftStateFor(bool shift, bool ctrl, bool alt);

}  // namespace plat
