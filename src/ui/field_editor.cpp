/*
 * Edits single-line fields on the screen, from plain text to range-checked numbers. LineEditor
 * holds text, cursor and scroll offset without touching the screen; editLine feeds it keys and
 * draws it until an exit key arrives. The numeric editors share one loop that runs editLine,
 * checks the text on Enter and stores a value only when the check returns no error text. At the
 * end the field is redrawn from the stored value, so a rejected or abandoned text does not stay
 * visible. The rest shows the permitted range and moves a field number in a circle.
 */
#include "ui/field_editor.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "platform/language.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/number_text.h"
#include "ui/screen.h"
#include "ui/help.h"

namespace merak {

// ---- LineEditor ----------------------------------------------------------------------------

LineEditor::LineEditor(std::string text, int width, std::string allowedChars, size_t maxLength)
    : text_(std::move(text)),
      width_(static_cast<size_t>(std::max(width, 1))),
      allowed_(std::move(allowedChars)),
      maxLength_(std::max(maxLength == 0 ? width_ : maxLength, text_.size())) {}

// Control codes and 127 are refused even if allowed_ lists them. An empty allowed_ admits all
// other characters, including those from 128 up.
bool LineEditor::accepts(uint8_t c) const {
  if (c < 32 || c == 127) return false;
  return allowed_.empty() || allowed_.find(static_cast<char>(c)) != std::string::npos;
}

// Typing always inserts. When the text is full, its last character drops out: in "1234" with a
// limit of 4, a 9 typed at position 1 gives "1923". At the limit itself nothing is accepted, which
// also keeps the position valid after the last character is removed.
void LineEditor::insert(uint8_t c) {
  if (!accepts(c) || cursor_ >= maxLength_) return;
  // The first character typed replaces the old value instead of joining it.
  if (fresh_) text_.erase(cursor_);
  if (text_.size() >= maxLength_) text_.pop_back();
  text_.insert(cursor_, 1, static_cast<char>(c));
  ++cursor_;
}

void LineEditor::apply(uint8_t k) {
  switch (k) {
    case key::ins:
      // Cleared before the insertion, so that the blank joins the old text instead of replacing
      // it.
      fresh_ = false;
      insert(' ');
      break;
    case key::home: cursor_ = 0; break;
    case key::right:
      if (cursor_ < text_.size()) ++cursor_;
      break;
    case key::end: cursor_ = text_.size(); break;
    case key::left:
      if (cursor_ > 0) --cursor_;
      break;
    case key::del:
      if (cursor_ < text_.size()) text_.erase(cursor_, 1);
      break;
    case key::backspace:
    case 127:
      if (cursor_ > 0) text_.erase(--cursor_, 1);
      break;
    case 25:  // ^Y
      // Deletes from the cursor to the end; what stands before the cursor remains.
      text_.erase(cursor_);
      break;
    // Codes without a meaning here also arrive at insert, where accepts drops those that are not
    // permitted characters.
    default: insert(k); break;
  }
  // Any key counts as the first one, so after a mere cursor movement typing adds to the old value.
  fresh_ = false;
  keepCursorVisible();
}

void LineEditor::keepCursorVisible() {
  // A field that never scrolls lets the cursor stand just behind its last column, as after
  // typing it full; a scrolling one keeps the cursor inside.
  const size_t lastColumn = maxLength_ <= width_ ? width_ : width_ - 1;
  // In a scrolling field of width 10 the last column is 9: a cursor at 12 moves the offset from 0
  // to 3. If the text then shrinks to 8 characters, the last step brings the offset back to 0.
  if (cursor_ < offset_) offset_ = cursor_;
  if (cursor_ - offset_ > lastColumn) offset_ = cursor_ - lastColumn;
  // After deleting, show as much of the text as fits.
  const size_t fullOffset = text_.size() + 1 > width_ ? text_.size() + 1 - width_ : 0;
  offset_ = std::min(offset_, fullOffset);
}

std::string LineEditor::visibleText() const {
  return padRight(std::string_view(text_).substr(std::min(offset_, text_.size())), static_cast<int>(width_));
}

void LineEditor::home() {
  cursor_ = 0;
  offset_ = 0;
}

// ---- Screen editors ------------------------------------------------------------------------

namespace {

// Code 0 stands for no key and must not match, even if the list contains a zero character.
bool contains(const std::string& keys, uint8_t k) {
  return k != 0 && keys.find(static_cast<char>(k)) != std::string::npos;
}

// The cursor is placed after the text because writing moves it.
void drawField(const LineEditor& ed, int column, int row) {
  gotoXY(column, row);
  writeText(ed.visibleText());
  gotoXY(column + ed.cursorColumn(), row);
}

void drawText(const std::string& text, int width, int column, int row) {
  gotoXY(column, row);
  writeText(padRight(text, std::max(width, 1)));
}

// editTyped relies on both keys: Enter is the only way to store a value, and Esc to undo or leave.
std::string withEnterAndEsc(const std::string& exitKeys) {
  std::string keys = exitKeys;
  if (!contains(keys, key::enter)) keys += static_cast<char>(key::enter);
  if (!contains(keys, key::esc)) keys += static_cast<char>(key::esc);
  return keys;
}

// The round structure shared by the typed fields. accept returns the error text, empty when it
// stored the value.
void editTyped(const std::string& shown, int width, int column, int row, const std::string& allowed,
               const std::string& exitKeys, uint8_t& lastKey,
               const std::function<std::string(const std::string&)>& accept,
               const std::function<std::string()>& storedText) {
  // Enter stores and leaves if the text is accepted; otherwise the error is shown and the refused
  // text stays for correction. Esc first restores the text this round began with, and leaves when
  // nothing was changed. Any other exit key leaves at once without storing what was typed.
  const std::string keys = withEnterAndEsc(exitKeys);
  std::string text = shown;
  uint8_t k = 0;
  for (;;) {
    // After an error the round starts with the refused text, so Esc pressed right away leaves the
    // field.
    const std::string roundStart = text;
    editLine(text, width, column, row, allowed, keys, k, static_cast<size_t>(std::max(width, 1)));
    if (k == key::enter) {
      const std::string error = accept(text);
      if (error.empty()) break;
      errorBox(error, attr::error);
      continue;
    }
    if (k == key::esc && text != roundStart) {
      text = roundStart;
      continue;
    }
    break;
  }
  lastKey = k;
  // The caller's value decides what remains on the screen: the new one after an accepted Enter,
  // otherwise the old one.
  drawText(storedText(), width, column, row);
}

std::string refusedText(const std::string& text) { return text + plat::tr(" -> chybne zadane cislo"); }

bool onlyChars(const std::string& text, const std::string& allowed) {
  return text.find_first_not_of(allowed) == std::string::npos;
}

// Hexadecimal or binary digits, saturating just above the 16-bit range.
std::string checkDigits(const std::string& text, const std::string& allowed, uint32_t base, uint16_t min,
                        uint16_t max, uint16_t& value) {
  if (text.empty() || !onlyChars(text, allowed)) return refusedText(text);
  uint32_t v = 0;
  for (char c : text) {
    const uint32_t d = static_cast<uint32_t>(std::isdigit(static_cast<unsigned char>(c))
                                                 ? c - '0'
                                                 : std::toupper(static_cast<unsigned char>(c)) - 'A' + 10);
    // Stopping at 0x10000 keeps a long entry from wrapping round to a small number: "1FFFF"
    // becomes 0x10000, which is above any 16-bit max and is reported as too large.
    v = std::min<uint32_t>(v * base + d, 0x10000);
  }
  if (v < min) return text + plat::tr(" -> mensi nez povolene");
  if (v > max) return text + plat::tr(" -> vetsi nez povolene");
  value = static_cast<uint16_t>(v);
  return {};
}

}  // namespace

// The edited text is returned whichever key ended the field, Esc included; undoing is left to the
// caller.
void editLine(std::string& text, int width, int column, int row, const std::string& allowedChars,
              const std::string& exitKeys, uint8_t& lastKey, size_t maxLength) {
  HelpScope help(HelpTopic::form);
  LineEditor ed(text, width, allowedChars, maxLength);
  showCursor();
  drawField(ed, column, row);
  for (;;) {
    const uint8_t k = readCommandKey();
    // Exit keys are tested before editing, so a key in this list cannot be typed into the field or
    // move its cursor.
    if (contains(exitKeys, k)) {
      lastKey = k;
      break;
    }
    if (k == 0) continue;
    ed.apply(k);
    drawField(ed, column, row);
  }
  text = ed.text();
  // A scrolled field is left showing the beginning of its text.
  ed.home();
  drawField(ed, column, row);
  popCursor();
}

std::string checkRealText(const std::string& text, double min, double max, double& value) {
  if (text.empty() || !onlyChars(text, kRealChars)) return refusedText(text);
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // The whole text must be one number, so "1.2.3" is refused because conversion stops at the
  // second point. An entry too large for a double comes back infinite and is refused here too.
  // value changes only after both limits have been passed.
  if (end != text.c_str() + text.size() || !std::isfinite(v)) return refusedText(text);
  if (v < min) return text + plat::tr(" -> mensi nez povolene") + bracketValue(min);
  if (v > max) return text + plat::tr(" -> vetsi nez povolene") + bracketValue(max);
  value = v;
  return {};
}

std::string checkIntegerText(const std::string& text, int32_t min, int32_t max, int32_t& value) {
  if (text.empty() || !onlyChars(text, kIntegerChars)) return refusedText(text);
  errno = 0;
  char* end = nullptr;
  // Conversion is wider than the 32-bit result, so 3000000000 is reported as above max together
  // with the limit; only a text beyond the wide type is refused as a bad number.
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (end != text.c_str() + text.size() || errno == ERANGE) return refusedText(text);
  if (v < min) return text + plat::tr(" -> mensi nez povolene") + bracketValue(min);
  if (v > max) return text + plat::tr(" -> vetsi nez povolene") + bracketValue(max);
  value = static_cast<int32_t>(v);
  return {};
}

std::string checkHexText(const std::string& text, uint16_t min, uint16_t max, uint16_t& value) {
  return checkDigits(text, kHexChars, 16, min, max, value);
}

std::string checkBinaryText(const std::string& text, uint16_t min, uint16_t max, uint16_t& value) {
  return checkDigits(text, kBinaryChars, 2, min, max, value);
}

std::string realFieldText(double value, int width) { return numText(value, width); }

void editReal(double& value, double min, double max, int width, int column, int row,
              const std::string& exitKeys, uint8_t& lastKey) {
  // This text is kept for comparison on Enter. A value such as 1/3 is shown rounded, and reading
  // it back would alter it although the user typed nothing.
  const std::string shown = realFieldText(value, width);
  editTyped(
      shown, width, column, row, kRealChars, exitKeys, lastKey,
      [&](const std::string& text) {
        // Enter on the untouched text keeps the exact value: the field may show it rounded.
        if (text == shown && value >= min && value <= max) return std::string{};
        // A changed text is parsed, and so is an untouched one whose value lies outside the
        // limits, which then gets the usual range error.
        return checkRealText(text, min, max, value);
      },
      [&] { return realFieldText(value, width); });
}

void editInteger(int32_t& value, int32_t min, int32_t max, int width, int column, int row,
                 const std::string& exitKeys, uint8_t& lastKey) {
  editTyped(
      std::to_string(value), width, column, row, kIntegerChars, exitKeys, lastKey,
      [&](const std::string& text) { return checkIntegerText(text, min, max, value); },
      [&] { return std::to_string(value); });
}

void editInteger(int16_t& value, int16_t min, int16_t max, int width, int column, int row,
                 const std::string& exitKeys, uint8_t& lastKey) {
  int32_t v = value;
  editInteger(v, min, max, width, column, row, exitKeys, lastKey);
  // Accepted entries lie within 16-bit limits and otherwise the old value returns, so the cast
  // loses nothing.
  value = static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
}

void editHex(uint16_t& value, uint16_t min, uint16_t max, int digits, int column, int row,
             const std::string& exitKeys, uint8_t& lastKey) {
  editTyped(
      hexDigits(value, digits), digits, column, row, kHexChars, exitKeys, lastKey,
      [&](const std::string& text) { return checkHexText(text, min, max, value); },
      [&] { return hexDigits(value, digits); });
}

void editBinary(uint16_t& value, uint16_t min, uint16_t max, int digits, int column, int row,
                const std::string& exitKeys, uint8_t& lastKey) {
  editTyped(
      binDigits(value, digits), digits, column, row, kBinaryChars, exitKeys, lastKey,
      [&](const std::string& text) { return checkBinaryText(text, min, max, value); },
      [&] { return binDigits(value, digits); });
}

void rangeHint(double min, double max) {
  // statusLine puts the blank in front of the text.
  statusLine(plat::tr("Lze zadat hodnotu ") + numText(min, 12) + plat::tr(" az ") + numText(max, 12), attr::window);
}

void cycleValue(uint8_t k, int32_t& value, int32_t min, int32_t max, int32_t step) {
  // The wide type lets value plus or minus step pass the 32-bit limits before it is wrapped.
  int64_t v = value;
  switch (k) {
    case key::home: v = min; break;
    case key::right:
    case key::enter:
    case key::down: v += 1; break;
    case key::up:
    case key::left: v -= 1; break;
    case key::end: v = max; break;
    case key::tab: v += step; break;
    case key::shiftTab: v -= step; break;
    // Other keys do not move the value, but one outside the range is still wrapped into it below.
    default: break;
  }
  // An empty range leaves the value alone; with max = min - 1 the span would be 0 and the division
  // invalid.
  if (max < min) return;
  // Wrapping by the length of the range: for min = 1 that is adding or subtracting max, and for
  // any other min it still reaches every value of the range.
  const int64_t span = static_cast<int64_t>(max) - min + 1;
  // The remainder of a negative number is negative in C++, hence the added span and second
  // remainder. In the range 1 to 6, going up from 1 gives 0, remainder -1, then 5, so the result
  // is 6; 8 becomes 2.
  v = min + (((v - min) % span) + span) % span;
  value = static_cast<int32_t>(v);
}

void cycleValue(uint8_t k, int16_t& value, int16_t min, int16_t max, int16_t step) {
  int32_t v = value;
  cycleValue(k, v, min, max, step);
  value = static_cast<int16_t>(v);
}

}  // namespace merak
