// The standard message boxes, questions and the status line.
#pragma once

#include <cstdint>
#include <string>

#include "ui/screen.h"

namespace merak {

// The answers of every "[a/n]" question: A, N, Y and Esc.
inline const std::string kYesNoKeys = "ANY\x1b";

// A modal box that waits for a key (keys typed before it opened do not count).
void errorBox(const std::string& text, uint8_t attribute = attr::error);

// What the error boxes of the run did, for scripted runs that must tell a failure from success.
struct ErrorBoxRecord {
  int shown = 0;          // error boxes opened since the last reset
  bool waiting = false;   // one is open now, waiting for its key
  std::string lastText;   // the text of the last one
};
const ErrorBoxRecord& errorBoxRecord();
void resetErrorBoxRecord();
// A modal box that closes after seconds or at a key.
void timedBox(const std::string& text, uint8_t attribute, double seconds);
// A modal box; returns the first upper-cased key that is in keys.
uint8_t question(const std::string& text, const std::string& keys, uint8_t attribute = attr::error);
// An "[a/n]" question in the error attribute: 'A' (for A or Y), 'N' or Esc.
uint8_t askYesNo(const std::string& text);
// The confirmation before destroying data; count <= 0 asks nothing and answers yes.
// Kinds: 0 "Opravdu provest?", 1 the AD values go, 2 all data go; other kinds answer yes.
bool confirm(int count, int kind);
// Row 25: a blank, the text padded or cut to 69 characters, and " Esc=konec".
void statusLine(const std::string& text, uint8_t attribute = attr::window);

}  // namespace merak
