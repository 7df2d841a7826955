/*
 * Queues key presses and hands them out in order, either as whole events or one byte at a time.
 * press offers a key to the hook first and queues it only if the hook declines; readKey idles on
 * the clock until something is queued. One mutex guards the queue, the hook and the half-read
 * extended key, and is not held while the hook runs or the clock idles. The free functions at the
 * end build the events.
 */
#include "platform/keyboard.h"

#include <cctype>
#include <cstring>

#include "platform/clock.h"

namespace plat {

Keyboard& keyboard() {
  static Keyboard kb;
  return kb;
}

void Keyboard::reset() {
  std::lock_guard lock(mutex_);
  queue_.clear();
  hook_ = nullptr;
  shiftState_ = 0;
  pendingScan_ = -1;
  askedWhileEmpty_ = false;
}

void Keyboard::press(KeyEvent key) {
  Hook hook;
  {
    std::lock_guard lock(mutex_);
    // The hook is copied and called outside the lock, because the mutex is not recursive and a
    // hook calling back into the keyboard would deadlock.
    hook = hook_;
  }
  if (hook && hook(key)) return;
  std::lock_guard lock(mutex_);
  // The BIOS buffer holds 15 keys; further keys are lost (the PC beeps).
  if (queue_.size() < 15) queue_.push_back(key);
}

bool Keyboard::keyWaiting() {
  std::lock_guard lock(mutex_);
  if (pendingScan_ >= 0 || !queue_.empty()) return true;
  askedWhileEmpty_ = true;
  return false;
}

KeyEvent Keyboard::readKey() {
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (!queue_.empty()) {
        KeyEvent k = queue_.front();
        queue_.pop_front();
        return k;
      }
      askedWhileEmpty_ = true;
    }
    // Idling happens with the lock released so that press can get in. The loop looks at the queue
    // again afterwards, since a return from idle does not prove that a key came.
    clock().idle(kForever);
  }
}

uint8_t Keyboard::readChar() {
  {
    std::lock_guard lock(mutex_);
    // The second half of an extended key goes first: Up returns 0 on one call and 72 on the next.
    // Minus one means nothing is pending, so even scan code 0 can be held.
    if (pendingScan_ >= 0) {
      uint8_t s = static_cast<uint8_t>(pendingScan_);
      pendingScan_ = -1;
      return s;
    }
  }
  KeyEvent k = readKey();
  if (k.ch == 0) {
    std::lock_guard lock(mutex_);
    pendingScan_ = k.scan;
  }
  return k.ch;
}

void Keyboard::flush() {
  std::lock_guard lock(mutex_);
  queue_.clear();
  // Without this, the next readChar would return the scan code of a key already discarded.
  pendingScan_ = -1;
}

size_t Keyboard::queued() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

Keyboard::Hook Keyboard::setKeyPressHook(Hook hook) {
  std::lock_guard lock(mutex_);
  Hook old = std::move(hook_);
  hook_ = std::move(hook);
  return old;
}

bool Keyboard::takeAskedWhileEmpty() {
  std::lock_guard lock(mutex_);
  bool asked = askedWhileEmpty_;
  askedWhileEmpty_ = false;
  return asked;
}

uint8_t scanOfKey(char key) {
  static constexpr const char* rows[] = {"1234567890", "QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  static constexpr uint8_t firstScan[] = {2, 16, 30, 44};
  char up = static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
  for (int r = 0; r < 4; ++r) {
    const char* p = std::strchr(rows[r], up);
    // Codes rise by one along a row, so S gives 30 + 1 = 31. Character 0 is excluded because
    // strchr would match the string's terminator.
    if (up != 0 && p) return static_cast<uint8_t>(firstScan[r] + (p - rows[r]));
  }
  return 0;
}

KeyEvent keyForChar(char ch) {
  auto c = static_cast<uint8_t>(ch);
  if (uint8_t s = scanOfKey(ch)) return {c, s};
  static constexpr struct {
    const char* chars;
    uint8_t scan;
  } kOthers[] = {
      {"!", 2},   {"@", 3},   {"#", 4},   {"$", 5},   {"%", 6},    {"^", 7},    {"&", 8},
      {"*", 9},   {"(", 10},  {")", 11},  {"-_", 12}, {"=+", 13},  {"[{", 26},  {"]}", 27},
      {";:", 39}, {"'\"", 40}, {"`~", 41}, {"\\|", 43}, {",<", 51}, {".>", 52}, {"/?", 53},
      {" ", 57},
  };
  for (const auto& o : kOthers)
    if (c != 0 && std::strchr(o.chars, ch)) return {c, o.scan};
  switch (c) {
    case 13: return {13, scan::enter};
    case 27: return {27, scan::esc};
    case 8: return {8, scan::backspace};
    case 9: return {9, scan::tab};
    default: return {c, 0};
  }
}

KeyEvent extendedKey(uint8_t scanCode) { return {0, scanCode}; }

// Alt with a digit has codes of its own, with 0 following 9 (120 + 9 = 129), while letters keep
// their ordinary scan code.
KeyEvent altKey(char letterOrDigit) {
  if (letterOrDigit >= '1' && letterOrDigit <= '9')
    return {0, static_cast<uint8_t>(scan::altDigit1 + (letterOrDigit - '1'))};
  if (letterOrDigit == '0') return {0, static_cast<uint8_t>(scan::altDigit1 + 9)};
  return {0, scanOfKey(letterOrDigit)};
}

// Needs a letter, which the callers here check first. For 'c' it gives character 3 and scan code
// 44 + 2 = 46.
KeyEvent ctrlKey(char letter) {
  char up = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  return {static_cast<uint8_t>(up - 'A' + 1), scanOfKey(up)};
}

}  // namespace plat
