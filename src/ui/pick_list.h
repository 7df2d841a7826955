// Vertical pick lists: a column of fixed-width items in a framed window, one highlighted item and
// hot letters. Keys and hot letters follow the menu bars; only the geometry differs.
#pragma once

#include <cstdint>
#include <string>

#include "ui/menu_bar.h"

namespace merak {

// The items of text: consecutive slices of width characters; an incomplete last slice is no item.
int pickListCount(const std::string& text, int width);

// Items drawn one per row from (x, y). Returns the chosen item in position (1-based), -1 for Esc.
// Capital letters are hot letters (when hotAttr differs from normalAttr) and act as Enter; Up,
// Down, Home and End move, wrapping (when selectedAttr differs from normalAttr).
void pickList(int x, int y, const std::string& text, int width, uint8_t normalAttr,
              uint8_t selectedAttr, uint8_t hotAttr, int& position);

// The n-th character of hotLetters is item n's hot letter; flags are the barFlag bits of
// menuBarHot. Ends when the key is in exitKeys (Enter and Esc only when listed) and reports it in
// lastKey; a hot letter ends with lastKey = Enter. state is the position, kept on Esc.
void pickListHot(int x, int y, const std::string& text, int width, const std::string& hotLetters,
                 const std::string& exitKeys, int flags, uint8_t normalAttr, uint8_t selectedAttr,
                 uint8_t hotAttr, uint8_t& lastKey, int& state);

// Opens the framed window that fits a list of rows items of width at (x, y):
// (x - 2, y - 1)..(x + width + 1, y + rows). x and y below 2 count as 2.
void pickListFrame(int x, int y, int width, int rows, const std::string& title,
                   const std::string& bottomText, uint8_t attribute);

}  // namespace merak
