// The entry points the shell reaches the screens and services of the other subsystems through.
// Each forwards to its owner's operation; an owner not built yet leaves its entry returning at once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace merak::entry {

// Main screen and menus.
void drawTaskSummary();
bool diskMenu();  // true when its item "Konec" was chosen
void systemMenu();
void channelTableMenu();
void measureMenu();
void graphEditor();
void analysisMenu();
void runGenerator();

// Saving the task when quitting: 0 when saved, otherwise the error (-1 for Esc).
int saveTaskDialog();

// Disk menu: reading a task (0 when read), import and merge (mode 0 import, 1 binary merge,
// 2 ASCII merge; 0 on success), export (mode 0 all, 1 block), and the statistics log with its
// mode.
int readTaskDialog();
int importData(int mode);
void exportData(int mode);
int statLogMode();
void writeStatisticsLog();

// System and measure menus.
void taskParameterDialog();
void editSpectrumSettings();
void histogramParameterDialog();
uint8_t runOscilloscope(char mode);
void printAllChannelGraphs();

// Analysis menu: each on a channel and the block.
void runFilterMenu(int channel, int32_t left, int32_t right);
void openSpectrum(int32_t left, int32_t right);
void showStatistics();
void runStationarityTest(int channel, int32_t left, int32_t right);
void regionDeletionDialog();
void rainflowMenu(int channel, int32_t start, int32_t end);
void runHistogram(int32_t start, int32_t end);

// Settings file and the task of the command line; keyboard recording and playback.
void readSettings(const std::vector<std::string>& args);
void writeSettings();
void startKeyboardPlayback(const std::vector<std::string>& args);
void closeKeyboardFile();

// Hardcopy binding and printer page set-up; the pending I/O error state.
void bindHardcopy();
void clearIoError();

}  // namespace merak::entry
