// Editing one value in place: the single-line text editor, the typed number fields with their
// range checks and error texts, the range hint and the cyclic choice of a value by key.
//
// Fields are placed at (column, row) of the current text window and written in the text colour.
// An edit ends with a key of exitKeys (a string of command-key codes, see ui/keys.h), which is
// returned in lastKey; the typed fields also always end on Enter and Esc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace merak {

// The exit keys of the system's dialogs: Home, Up, End, Tab, Enter, Shift-Tab, Down, Esc.
inline const std::string kDialogExitKeys = "\x01\x05\x06\x09\x0d\x11\x18\x1b";

// The characters each typed field accepts.
inline const std::string kRealChars = "+-.0123456789Ee";
inline const std::string kIntegerChars = "+-0123456789";
inline const std::string kHexChars = "0123456789ABCDEFabcdef";
inline const std::string kBinaryChars = "01";

// The editing rules of one line, apart from the screen: a text longer than the field scrolls
// inside it, so a long path is never cut by a narrow field.
class LineEditor {
 public:
  // maxLength 0 means the field width; a text already longer than the limit keeps its length.
  // An empty allowedChars accepts every printable character.
  LineEditor(std::string text, int width, std::string allowedChars, size_t maxLength = 0);

  // One key that is not an exit key.
  void apply(uint8_t key);

  const std::string& text() const { return text_; }
  size_t cursor() const { return cursor_; }
  size_t maxLength() const { return maxLength_; }
  // The part of the text inside the field, padded with blanks to the width.
  std::string visibleText() const;
  // Cursor position within the field, 0-based (may be the width itself, just behind a full
  // field that does not scroll).
  int cursorColumn() const { return static_cast<int>(cursor_ - offset_); }
  // Back to the start of the text, as the field shows it when the edit ends.
  void home();

 private:
  bool accepts(uint8_t c) const;
  void insert(uint8_t c);
  void keepCursorVisible();

  std::string text_;
  size_t width_;
  std::string allowed_;
  size_t maxLength_;
  size_t cursor_ = 0;
  size_t offset_ = 0;
  bool fresh_ = true;
};

// Edits text in place at (column, row) in a field `width` wide. maxLength as for LineEditor.
void editLine(std::string& text, int width, int column, int row, const std::string& allowedChars,
              const std::string& exitKeys, uint8_t& lastKey, size_t maxLength = 0);

// The typed fields. The stored value changes only when an edit ends with an accepted Enter; a
// refused text shows an error box and is edited again, the first Esc undoes the typing of the
// round and the second leaves. The field shows the stored value when the edit ends.
void editReal(double& value, double min, double max, int width, int column, int row,
              const std::string& exitKeys, uint8_t& lastKey);
void editInteger(int32_t& value, int32_t min, int32_t max, int width, int column, int row,
                 const std::string& exitKeys, uint8_t& lastKey);
void editInteger(int16_t& value, int16_t min, int16_t max, int width, int column, int row,
                 const std::string& exitKeys, uint8_t& lastKey);
void editHex(uint16_t& value, uint16_t min, uint16_t max, int digits, int column, int row,
             const std::string& exitKeys, uint8_t& lastKey);
void editBinary(uint16_t& value, uint16_t min, uint16_t max, int digits, int column, int row,
                const std::string& exitKeys, uint8_t& lastKey);

// The checks of the typed fields, apart from the screen: an empty string when the text is
// accepted (value set), else the error text for the box.
std::string checkRealText(const std::string& text, double min, double max, double& value);
std::string checkIntegerText(const std::string& text, int32_t min, int32_t max, int32_t& value);
std::string checkHexText(const std::string& text, uint16_t min, uint16_t max, uint16_t& value);
std::string checkBinaryText(const std::string& text, uint16_t min, uint16_t max, uint16_t& value);

// The text a real field starts with.
std::string realFieldText(double value, int width);

// Status line " Lze zadat hodnotu <min> az <max>" in attribute 0x70.
void rangeHint(double min, double max);

// Moves a choice by a navigation key (Home min, End max, Right/Enter/Down +1, Up/Left -1,
// Tab +step, Shift-Tab -step) and wraps it round into min..max.
void cycleValue(uint8_t key, int32_t& value, int32_t min, int32_t max, int32_t step);
void cycleValue(uint8_t key, int16_t& value, int16_t min, int16_t max, int16_t step);

}  // namespace merak
