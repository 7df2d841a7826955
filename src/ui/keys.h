// The keyboard layer every screen reads through: extended keys become single control codes,
// and the demonstration recording and playback sit underneath.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace merak {

// Codes readCommandKey returns for the extended keys (the Ctrl letters they stand for).
namespace key {
constexpr uint8_t home = 1;       // ^A
constexpr uint8_t f1 = 2;         // ^B
constexpr uint8_t pgDn = 3;       // ^C
constexpr uint8_t right = 4;      // ^D
constexpr uint8_t up = 5;         // ^E
constexpr uint8_t end = 6;        // ^F
constexpr uint8_t del = 7;        // ^G
constexpr uint8_t backspace = 8;  // ^H
constexpr uint8_t tab = 9;
constexpr uint8_t enter = 13;
constexpr uint8_t ins = 16;       // ^P
constexpr uint8_t shiftTab = 17;  // ^Q
constexpr uint8_t pgUp = 18;      // ^R
constexpr uint8_t left = 19;      // ^S
constexpr uint8_t down = 24;      // ^X
constexpr uint8_t esc = 27;
}  // namespace key

// Set by readCommandKey when the key was Alt + letter or Alt + digit.
extern bool altPressed;
// The last character and scan code read by readCommandKey (scan 0 for an ordinary key).
extern uint8_t lastRawKey;
extern uint8_t lastScanCode;

// Keyboard mode: 0 normal, 1 recording, 2 playback.
// Where keys come from: typed, typed and recorded into the keyboard file, or played back from it.
enum KeyboardMode { kKeysTyped = 0, kKeysRecorded = 1, kKeysPlayedBack = 2 };
extern int keyboardMode;  // a KeyboardMode

// What the demonstration recording and playback provide to the keyboard layer. Until they are
// bound, recording writes nothing, playback falls back to the keyboard, and the time counter runs
// from the program's clock in units of 1/32768 s.
struct KeyboardPlayback {
  std::function<void(uint8_t code)> recordKey;  // mode 1: append the code and the time counter
  std::function<bool()> keyDue;                 // mode 2: the next recorded key is due
  std::function<uint8_t()> nextKey;             // mode 2: wait until it is due, return it
  std::function<uint32_t()> timeCounter;
};
KeyboardPlayback& keyboardPlayback();
uint32_t timeCounter();

// One character from the keyboard layer; an extended key arrives as 0, then its scan code.
uint8_t readRawKey();
bool keyPressed();
void flushKeys();
// readRawKey with the extended keys translated to the codes above (other extended keys: 0).
uint8_t readCommandKey();
// Upper case, and Y answers like A.
uint8_t yesNoKey(uint8_t key);

// Reads the waiting keys (at least one; waits for it) and sums their movement: left/right
// change dx by 1, up/down dy by 1, PgUp/PgDn dy by page, Home/End set dy to -home/+home.
// Stops at the first key in exitKeys and returns it in key (0 when none came). fresh is false
// only for a quickly repeated key, which graph cursors use to accelerate.
void readNavigationBurst(int home, int page, int& dx, int& dy, uint8_t& key,
                         const std::string& exitKeys, bool& fresh);

// Forgets the keys of the previous burst and the flags (program start, tests).
void resetKeyState();

}  // namespace merak
