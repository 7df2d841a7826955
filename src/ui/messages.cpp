/*
 * Shows message boxes, waits for an answer or a timeout, and closes the box again before
 * returning. All boxes go through openBox, and confirm rests on askYesNo, which rests on question.
 * Keys are flushed after opening and again before closing, so typed-ahead keys cannot answer a box
 * and surplus ones do not reach the screen behind it. The only state kept is the error box record.
 */
#include "ui/messages.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/clock.h"
#include "platform/language.h"
#include "ui/keys.h"

namespace merak {
namespace {

// The box below the middle of the screen, sized to the text; a text too long for the screen is
// cut at the box's edge instead of running off it.
void openBox(const std::string& czech, uint8_t attribute, const std::string& bottom) {
  const std::string text = plat::tr(czech);
  // The size follows the translated text: 20 characters give half = 10 and a window from column 28
  // to column 53.
  int half = static_cast<int>(text.size()) / 2;
  openWindow(38 - half, 15, half + 43, 19, true, attribute, true, attribute, "", attribute, bottom,
             attribute);
  gotoXY(1, 2);
  writeText("  " + text);
}

const char* const kPressKey = " Stisknete klavesu ";

ErrorBoxRecord gErrorBoxes;

}  // namespace

const ErrorBoxRecord& errorBoxRecord() { return gErrorBoxes; }
void resetErrorBoxRecord() { gErrorBoxes = ErrorBoxRecord{}; }

void errorBox(const std::string& text, uint8_t attribute) {
  openBox(text, attribute, kPressKey);
  ++gErrorBoxes.shown;
  // The record keeps the text as the caller passed it, before translation.
  gErrorBoxes.lastText = text;
  gErrorBoxes.waiting = true;
  flushKeys();
  while (!keyPressed()) plat::idleQuantum();
  gErrorBoxes.waiting = false;
  flushKeys();
  closeWindow();
}

void timedBox(const std::string& text, uint8_t attribute, double seconds) {
  if (seconds >= 0) {
    openBox(text, attribute, kPressKey);
    flushKeys();
    // The wait runs in steps of 100 ms so that a key can end it early; 0.25 s rounds to 3 steps.
    // The cap keeps the rounded count within a long.
    long steps = std::lround(std::min(seconds, 1e6) * 10);
    for (long i = 0; i < steps && !keyPressed(); ++i) plat::delayMs(100);
  } else {
    // A negative time is a wait that no key shortens.
    openBox(text, attribute, "");
    flushKeys();
    plat::delayMs(static_cast<uint32_t>(std::lround(std::min(-seconds, 1e6) * 1000)));
  }
  flushKeys();
  closeWindow();
}

uint8_t question(const std::string& text, const std::string& keys, uint8_t attribute) {
  openBox(text, attribute, "");
  flushKeys();
  uint8_t k;
  for (;;) {
    k = static_cast<uint8_t>(std::toupper(readCommandKey()));
    // The key is already upper case, so a lower-case letter in keys would never match.
    if (k != 0 && keys.find(static_cast<char>(k)) != std::string::npos) break;
  }
  flushKeys();
  closeWindow();
  return k;
}

uint8_t askYesNo(const std::string& text) {
  return yesNoKey(question(text, kYesNoKeys, attr::error));
}

bool confirm(int count, int kind) {
  if (count <= 0) return true;
  const char* text = nullptr;
  switch (kind) {
    case 0: text = "Opravdu provest? [a/n]"; break;
    case 1: text = "Hodnoty v AD kanalech budou vymazany! Opravdu provest? [a/n]"; break;
    case 2: text = "Vsechna data budou vymazana! Opravdu provest? [a/n]"; break;
    default: return true;
  }
  // Y has become A by now, so N and Esc both refuse.
  return askYesNo(text) == 'A';
}

void statusLine(const std::string& text, uint8_t attribute) {
  // One blank, 69 characters and the 10 of " Esc=konec" make 80 columns.
  std::string line = plat::tr(text).substr(0, 69);
  line.resize(69, ' ');
  putText(1, kStatusRow, " " + line + plat::tr(" Esc=konec"), attribute);
}

}  // namespace merak
