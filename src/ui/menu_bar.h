// Horizontal menu bars with hot letters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace merak {

// Offsets (0-based) in text where the items of a bar begin: every non-blank that follows a blank
// or starts the text.
std::vector<int> menuBarItems(const std::string& text);
// Draws a menu bar on row 1 the way the menu bars show it, without reading keys: capital
// letters 0x74, the item at position 0x0F, the rest 0x70, padded to the screen width.
void drawMenuBarRow(const std::string& text, int position);

// Returns the chosen item in position (1-based), -1 for Esc. Capital letters are hot letters
// (when hotAttr differs from normalAttr); arrows, Home and End move (when selectedAttr differs).
void menuBar(int x, int y, const std::string& text, uint8_t normalAttr, uint8_t selectedAttr,
             uint8_t hotAttr, int& position);

// Flag bits of menuBarHot.
namespace barFlag {
constexpr int arrows = 1;        // arrow movement and the highlighted item
constexpr int hotLetters = 2;    // a hot letter selects its item and ends as Enter
constexpr int selectedOnly = 4;  // redraw only the selected item
}  // namespace barFlag

// The n-th character of hotLetters is item n's hot letter. Ends when the key is in exitKeys (Enter
// and Esc only when listed) and reports it in lastKey; position is kept on Esc.
void menuBarHot(int x, int y, const std::string& text, const std::string& hotLetters,
                const std::string& exitKeys, int flags, uint8_t normalAttr, uint8_t selectedAttr,
                uint8_t hotAttr, uint8_t& lastKey, int& position);

}  // namespace merak
