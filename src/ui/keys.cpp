#include "ui/keys.h"

#include <cctype>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "ui/help.h"

namespace merak {

bool altPressed = false;
uint8_t lastRawKey = 0;
uint8_t lastScanCode = 0;
int keyboardMode = 0;

namespace {

constexpr uint8_t kF1Scan = 59;
// The scan code of an extended key whose 0 has been handed out, -1 none.
int gPendingScan = -1;

// The key positions of the US layout behind the Alt + letter scan codes.
constexpr const char* kAltRow1 = "QWERTYUIOP";  // 16..25
constexpr const char* kAltRow2 = "ASDFGHJKL";   // 30..38
constexpr const char* kAltRow3 = "ZXCVBNM";     // 44..50

constexpr uint32_t kRepeatGap = 6000;  // time counter units before a repeated key is fresh again

struct BurstMemory {
  bool seen = false;
  uint8_t key = 0;
  uint32_t time = 0;
};
BurstMemory gBurst;

uint8_t translateScan(uint8_t scanCode) {
  switch (scanCode) {
    case 71: return key::home;
    case 72: return key::up;
    case 73: return key::pgUp;
    case 75: return key::left;
    case 77: return key::right;
    case 79: return key::end;
    case 80: return key::down;
    case 81: return key::pgDn;
    case 82: return key::ins;
    case 83: return key::del;
    case 59: return key::f1;
    case 15: return key::shiftTab;
    default: break;
  }
  char alt = 0;
  if (scanCode >= 16 && scanCode <= 25) alt = kAltRow1[scanCode - 16];
  else if (scanCode >= 30 && scanCode <= 38) alt = kAltRow2[scanCode - 30];
  else if (scanCode >= 44 && scanCode <= 50) alt = kAltRow3[scanCode - 44];
  else if (scanCode >= 120 && scanCode <= 129) alt = "1234567890"[scanCode - 120];
  if (alt == 0) return 0;
  altPressed = true;
  return static_cast<uint8_t>(alt);
}

bool playbackBound() {
  const KeyboardPlayback& p = keyboardPlayback();
  return keyboardMode == 2 && p.nextKey && p.keyDue;
}

}  // namespace

KeyboardPlayback& keyboardPlayback() {
  static KeyboardPlayback playback;
  return playback;
}

uint32_t timeCounter() {
  const KeyboardPlayback& p = keyboardPlayback();
  if (p.timeCounter) return p.timeCounter();
  return static_cast<uint32_t>(static_cast<unsigned __int128>(plat::clock().now()) * 32768 /
                               plat::kPitHz);
}

namespace {

uint8_t readKeyFromSource() {
  if (playbackBound()) return keyboardPlayback().nextKey();
  uint8_t c = plat::keyboard().readChar();
  if (keyboardMode == 1 && keyboardPlayback().recordKey) keyboardPlayback().recordKey(c);
  return c;
}

}  // namespace

uint8_t readRawKey() {
  if (gPendingScan >= 0) {
    auto scan = static_cast<uint8_t>(gPendingScan);
    gPendingScan = -1;
    return scan;
  }
  for (;;) {
    uint8_t c = readKeyFromSource();
    if (c != 0) return c;
    // an extended key's scan code is already there; F1 belongs to the help window
    uint8_t scan = readKeyFromSource();
    if (scan == kF1Scan) {
      showHelp(readKeyFromSource);
      continue;
    }
    gPendingScan = scan;
    return 0;
  }
}

bool keyPressed() {
  if (gPendingScan >= 0) return true;
  switch (keyboardMode) {
    case 0:
    case 1: return plat::keyboard().keyWaiting();
    case 2: return playbackBound() ? keyboardPlayback().keyDue() : plat::keyboard().keyWaiting();
    default: return false;
  }
}

void flushKeys() {
  while (keyPressed()) readRawKey();
}

uint8_t readCommandKey() {
  altPressed = false;
  uint8_t c = readRawKey();
  lastRawKey = c;
  if (c != 0) {
    lastScanCode = 0;
    return c;
  }
  lastScanCode = readRawKey();
  return translateScan(lastScanCode);
}

uint8_t yesNoKey(uint8_t k) {
  uint8_t up = static_cast<uint8_t>(std::toupper(k));
  return up == 'Y' ? 'A' : up;
}

void readNavigationBurst(int home, int page, int& dx, int& dy, uint8_t& exitKey,
                         const std::string& exitKeys, bool& fresh) {
  dx = 0;
  dy = 0;
  exitKey = 0;
  fresh = false;
  do {
    uint8_t k = readCommandKey();
    uint32_t now = timeCounter();
    if (!gBurst.seen || k != gBurst.key || now - gBurst.time > kRepeatGap) fresh = true;
    gBurst = {true, k, now};
    uint8_t up = static_cast<uint8_t>(std::toupper(k));
    if (k != 0 && exitKeys.find(static_cast<char>(k)) != std::string::npos) {
      exitKey = k;
      return;
    }
    if (up != k && exitKeys.find(static_cast<char>(up)) != std::string::npos) {
      exitKey = up;
      return;
    }
    switch (k) {
      case key::left: --dx; break;
      case key::right: ++dx; break;
      case key::up: --dy; break;
      case key::down: ++dy; break;
      case key::pgUp: dy -= page; break;
      case key::pgDn: dy += page; break;
      case key::home: dy = -home; break;
      case key::end: dy = home; break;
      default: break;
    }
  } while (keyPressed());
}

void resetKeyState() {
  gPendingScan = -1;
  altPressed = false;
  lastRawKey = 0;
  lastScanCode = 0;
  gBurst = {};
}

}  // namespace merak
