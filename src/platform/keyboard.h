// The keyboard as the BIOS delivers it: a queue of (character, scan code) pairs, an extended key
// having character 0, the shift-state byte, and a replaceable key-press hook.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

namespace plat {

struct KeyEvent {
  uint8_t ch = 0;
  uint8_t scan = 0;
  bool operator==(const KeyEvent&) const = default;
};

// Bits of the BIOS shift-state byte.
namespace shift {
constexpr uint8_t rightShift = 0x01;
constexpr uint8_t leftShift = 0x02;
constexpr uint8_t ctrl = 0x04;
constexpr uint8_t alt = 0x08;
constexpr uint8_t scrollLock = 0x10;
constexpr uint8_t numLock = 0x20;
constexpr uint8_t capsLock = 0x40;
constexpr uint8_t insert = 0x80;
}  // namespace shift

class Keyboard {
 public:
  // Called for every key press before it is queued; returns true when it took the key
  // (then the key is not queued).
  using Hook = std::function<bool(KeyEvent)>;

  void reset();

  // A key arrives from the display backend or a script.
  void press(KeyEvent key);

  // A key is waiting. Does not wait; an empty answer marks that the program asked for input.
  bool keyWaiting();
  // The next key; waits (through the clock's idle call) until one arrives.
  KeyEvent readKey();
  // The character of the next key, as the BIOS keyboard call gives it: an extended key comes as 0
  // and its scan code on the following call.
  uint8_t readChar();
  // Discard every queued key.
  void flush();
  size_t queued() const;

  uint8_t shiftState() const { return shiftState_; }
  void setShiftState(uint8_t state) { shiftState_ = state; }

  Hook setKeyPressHook(Hook hook);

  // True once since the last call when the program looked for a key and found none.
  bool takeAskedWhileEmpty();

 private:
  mutable std::mutex mutex_;
  std::deque<KeyEvent> queue_;
  Hook hook_;
  uint8_t shiftState_ = 0;
  int pendingScan_ = -1;
  bool askedWhileEmpty_ = false;
};

Keyboard& keyboard();

// BIOS scan codes of the keys the program uses.
namespace scan {
constexpr uint8_t esc = 1, backspace = 14, tab = 15, enter = 28, space = 57;
constexpr uint8_t f1 = 59, f10 = 68;
constexpr uint8_t home = 71, up = 72, pgUp = 73, left = 75, right = 77, end = 79, down = 80,
                  pgDn = 81, ins = 82, del = 83;
constexpr uint8_t altDigit1 = 120;  // Alt+1 .. Alt+9 are 120..128, Alt+0 is 129
}  // namespace scan

// The scan code of a letter or digit key on the US layout (0 for other characters).
uint8_t scanOfKey(char key);
// The BIOS pair for an ordinary character typed on the US layout.
KeyEvent keyForChar(char ch);
KeyEvent extendedKey(uint8_t scanCode);
// Alt+letter or Alt+digit; Ctrl+letter (character 1..26).
KeyEvent altKey(char letterOrDigit);
KeyEvent ctrlKey(char letter);

}  // namespace plat
