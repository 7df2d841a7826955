// The entry points the shell reaches the screens and services of the other subsystems through.
// Each forwards to its owner's operation; an owner not built yet leaves its entry returning at once.
#pragma once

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

// Settings file and the task of the command line; keyboard recording and playback.
void readSettings(const std::vector<std::string>& args);
void writeSettings();
void startKeyboardPlayback(const std::vector<std::string>& args);
void closeKeyboardFile();

// Hardcopy binding and printer page set-up; the pending I/O error state.
void bindHardcopy();
void clearIoError();

}  // namespace merak::entry
