#include "shell/menu_entries.h"

#include "shell/services.h"
#include "task/task.h"
#include "ui/screen.h"

namespace merak::entry {

void drawTaskSummary() { fillRect(1, 1, kScreenColumns, kScreenRows, attr::screen); }

bool diskMenu() { return false; }
void systemMenu() {}
void channelTableMenu() {}
void measureMenu() {}
void graphEditor() {}
void analysisMenu() {}
void runGenerator() {}

// Until the task files can be written nothing is saved, and saying so keeps the program running
// rather than losing the task.
int saveTaskDialog() { return -1; }

void readSettings(const std::vector<std::string>&) { initialiseTask(); }
void writeSettings() {}
void startKeyboardPlayback(const std::vector<std::string>&) {}
void closeKeyboardFile() {}

void bindHardcopy() { hardcopyService = [] {}; }
void clearIoError() {}

}  // namespace merak::entry
