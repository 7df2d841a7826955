// The 80 x 25 text screen as the menus and dialogs use it: direct cell writes, framed windows that
// save and restore what they cover, the text window and its cursor, and the colour and cursor
// stacks. Coordinates are 1-based (column x, row y).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/text_screen.h"

namespace merak {

// The fixed attributes of the text screens.
namespace attr {
constexpr uint8_t screen = 0x07;
constexpr uint8_t window = 0x70;
constexpr uint8_t hot = 0x74;
constexpr uint8_t selected = 0x0F;
constexpr uint8_t error = 0x4F;
constexpr uint8_t info = 0x1F;
constexpr uint8_t listHighlight = 0x70;
}  // namespace attr

constexpr int kScreenColumns = plat::TextScreen::columns;
constexpr int kScreenRows = plat::TextScreen::rows;
constexpr int kStatusRow = 25;
// Both stacks keep at most this many entries; older ones are dropped.
constexpr int kStackDepth = 63;

using CellBuffer = std::vector<plat::Cell>;

// Corners of the text window (the area gotoXY and writeText work in), absolute and inclusive.
struct TextWindow {
  int x1 = 1, y1 = 1, x2 = kScreenColumns, y2 = kScreenRows;
};

// One open window: what it covers and what it changed, so closing puts everything back.
struct WindowFrame {
  CellBuffer saved;          // the covered cells, row by row
  size_t savedBytes = 0;     // two bytes per cell
  TextWindow previousWindow;
  int previousCursorX = 1;   // relative to the previous text window
  int previousCursorY = 1;
  uint8_t previousColour = attr::screen;
  uint8_t x1 = 1, y1 = 1, x2 = 1, y2 = 1;
};

// Back to the state at program start: no windows, full-screen text window, colour 0x07, empty
// stacks, the start-up cursor shape remembered from the screen as it is now.
void resetScreenState();

// Direct cell writes; nothing outside the screen is written, the cursor does not move.
void putCell(int x, int y, uint8_t character, uint8_t attribute);
void putText(int x, int y, const std::string& text, uint8_t attribute);
// Blanks with the attribute; corners in any order.
void fillRect(int x1, int y1, int x2, int y2, uint8_t attribute);
// Raw cell copies of a rectangle (corners in any order, clipped to the screen) or of one row.
void saveRect(int x1, int y1, int x2, int y2, CellBuffer& buffer);
void restoreRect(int x1, int y1, int x2, int y2, const CellBuffer& buffer);
void saveRow(int row, CellBuffer& buffer);
void restoreRow(int row, const CellBuffer& buffer);

// Windows. Corners given the wrong way round are exchanged, 0 is taken as 1, and a window that
// would leave the screen is clipped to it.
void openWindow(int x1, int y1, int x2, int y2, bool clear, uint8_t attribute, bool frame,
                uint8_t frameAttribute, const std::string& title, uint8_t titleAttribute,
                const std::string& bottomText, uint8_t bottomAttribute);
// A cleared window of one attribute, framed, with a title and no bottom text.
void openWindow(int x1, int y1, int x2, int y2, uint8_t attribute, const std::string& title = "");
void closeWindow();
// As closeWindow, but the covered cells are not put back (the caller redraws the screen).
void closeWindowKeepScreen();
int windowDepth();
// The innermost open window, or nullptr.
const WindowFrame* topWindow();

// The text window and its cursor (positions relative to the text window).
const TextWindow& textWindow();
void setTextWindow(int x1, int y1, int x2, int y2);
void gotoXY(int x, int y);
int whereX();
int whereY();
// Writes at the cursor in the text colour and moves the cursor on; cut at the window's right edge.
void writeText(const std::string& text);
// Clears the text window with the text colour and puts the cursor to (1,1).
void clearTextWindow();
// Clears from the cursor to the end of its line in the text window.
void clearToLineEnd();

// The text colour (attribute) used by writeText, clearTextWindow and new windows' callers.
uint8_t textColour();
void setTextColour(uint8_t attribute);
// Saves the current colour and sets foreground + 16 * background.
void pushColour(int foreground, int background);
void popColour();

// Cursor states: each pushes the current shape, popCursor restores the one below.
void hideCursor();
void showCursor();
void popCursor();

}  // namespace merak
