// The main screen: the summary of the task that stays at the top of the screen behind every menu.
#pragma once

#include <string>

namespace merak {

// Rows of the frame: the task line, the remarks, the rates and the spectrum settings, the
// channel heading, the eight channel rows, the memory line and the remembered block.
constexpr int kSummaryTopRow = 2;
constexpr int kSummaryHeadingRow = 11;
constexpr int kSummaryMemoryRow = 21;

// Clears the screen and draws the main screen for the task as it is now.
void drawTaskSummary();
// The main screen under the main menu bar with its current item, as a submenu shows it when
// it returns to its own level.
void redrawMainScreen();
// Draws a menu bar on row 1 the way the menu bars show it, without reading keys: capital
// letters 0x74, the item at position 0x0F, the rest 0x70, padded to the screen width.
void drawMenuBarRow(const std::string& text, int position);

// The texts of single lines, 78 characters wide inside the frame's side lines.
std::string summaryTaskLine();
std::string summaryRateLine();
std::string summarySpectrumLine();
std::string summaryMemoryLine();

}  // namespace merak
