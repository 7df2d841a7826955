// The main screen: the summary of the task that stays on the screen behind every menu.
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
// The texts of single lines, 78 characters wide inside the frame's side lines.
std::string summaryTaskLine();
std::string summaryRateLine();
std::string summarySpectrumLine();
std::string summaryMemoryLine();

}  // namespace merak
