#include "shell/menu_entries.h"

#include <cctype>

#include "shell/analysis_menu.h"
#include "shell/disk_menu.h"
#include "shell/measure_menu.h"
#include "shell/services.h"
#include "shell/system_menu.h"
#include "shell/task_summary.h"
#include "task/task.h"
#include "task/task_dialogs.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace merak::entry {

void drawTaskSummary() { merak::drawTaskSummary(); }

bool diskMenu() { return merak::diskMenu(); }
void systemMenu() { merak::systemMenu(); }
void channelTableMenu() {}
void measureMenu() { merak::measureMenu(); }
void graphEditor() {}
void analysisMenu() { merak::analysisMenu(); }
void runGenerator() {}

int saveTaskDialog() {
  int error = 0;
  merak::saveTaskDialog(error);
  return error;
}

// Until the channel table is built the list shows nothing, and the cursor only moves over the
// channels that exist and waits for one of its exit keys.
void drawChannelList(int, uint8_t, uint8_t) {}
uint8_t chooseChannel(int16_t& channel, const std::string& exitKeys) {
  const int low = 1 - daChannelCount;
  if (channel < low || channel > adChannelCount) channel = 1;
  for (;;) {
    uint8_t k = readCommandKey();
    if (k == key::up && channel > low) --channel;
    if (k == key::down && channel < adChannelCount) ++channel;
    uint8_t up = static_cast<uint8_t>(std::toupper(k));
    if (up != 0 && exitKeys.find(static_cast<char>(up)) != std::string::npos) {
      selectViewChannel(channel);
      return up;
    }
    if (k != 0 && exitKeys.find(static_cast<char>(k)) != std::string::npos) {
      selectViewChannel(channel);
      return k;
    }
  }
}

int readTaskDialog() {
  int error = 0;
  merak::readTaskDialog(error);
  return error;
}
void browseOnly() {}
void deleteFilesDialog() {}
int importData(int) { return -1; }
void exportData(int) {}
int statLogMode() { return 0; }
void writeStatisticsLog() {}

void taskParameterDialog() {}
void triggerSetting() {}
void editSpectrumSettings() {}
void histogramParameterDialog() {}
void writeConfigurationProtocol() {}
uint8_t runOscilloscope(char) { return key::esc; }
void runDigitalMeter(int16_t&) {}
void printAllChannelGraphs() {}

void runFilterMenu(int, int32_t, int32_t) {}
void openSpectrum(int32_t, int32_t) {}
void showStatistics() {}
void runStationarityTest(int, int32_t, int32_t) {}
void showChannelNumbers(int) {}
void openChannelView(bool) {}
void regionDeletionDialog() {}
void rainflowMenu(int, int32_t, int32_t) {}
void runHistogram(int32_t, int32_t) {}

void readSettings(const std::vector<std::string>&) { initialiseTask(); }
void writeSettings() {}
void startKeyboardPlayback(const std::vector<std::string>&) {}
void closeKeyboardFile() {}

void bindHardcopy() { hardcopyService = [] {}; }
void clearIoError() {}

}  // namespace merak::entry
