/*
 * Forwards the shell's calls to the screens and services of the other subsystems, so that the
 * menus depend on this one set of names. Arguments pass through unchanged, and the owners keep
 * their own state. Where an owner reports its error through a reference parameter, the wrapper
 * supplies the variable and either returns it or drops it.
 */
#include "shell/menu_entries.h"

#include "acquisition/task_parameters_dialog.h"
#include "evaluation/histogram_screen.h"
#include "excitation/generator_screen.h"
#include "evaluation/rainflow_screen.h"
#include "graphs/channel_view.h"
#include "graphs/graph_editor.h"
#include "processing/filter_dialog.h"
#include "processing/spectrum_parameters.h"
#include "processing/spectrum_screen.h"
#include "processing/stationarity_screen.h"
#include "processing/statistics_log.h"
#include "processing/statistics_screen.h"
#include "graphs/hardcopy.h"
#include "graphs/region_deletion.h"
#include "acquisition/oscilloscope.h"
#include "shell/analysis_menu.h"
#include "shell/channel_table.h"
#include "shell/disk_menu.h"
#include "shell/keyboard_recording.h"
#include "shell/measure_menu.h"
#include "shell/services.h"
#include "shell/settings_file.h"
#include "shell/system_menu.h"
#include "shell/task_summary.h"
#include "task/task.h"
#include "task/data_exchange.h"
#include "task/task_dialogs.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace merak::entry {

// The merak:: prefix is essential in these wrappers: inside namespace entry the bare name would
// find the wrapper itself, which would then call itself without end.
void drawTaskSummary() { merak::drawTaskSummary(); }

// The result travels through the main menu's dispatch as its wish to quit, so true leads on to the
// question about unsaved changes.
bool diskMenu() { return merak::diskMenu(); }
void systemMenu() { merak::systemMenu(); }
void channelTableMenu() { merak::channelTableMenu(); }
void measureMenu() { merak::measureMenu(); }
void graphEditor() { merak::runGraphEditor(); }
void analysisMenu() { merak::analysisMenu(); }
void runGenerator() { merak::runGenerator(); }

// The error starts at 0, so a dialog that leaves it untouched counts as a successful save. The
// main menu goes on running when it gets anything else back.
int saveTaskDialog() {
  int error = 0;
  merak::saveTaskDialog(error);
  return error;
}

int readTaskDialog() {
  int error = 0;
  merak::readTaskDialog(error);
  return error;
}
int importData(int mode) {
  int error = 0;
  merak::importData(mode, error);
  return error;
}
// The error code ends here; the caller cannot tell a failed export from a finished one.
void exportData(int mode) {
  int error = 0;
  merak::exportData(mode, error);
}
// Reads the variable at the moment of the call, so a mode changed by the settings file or a dialog
// is seen by the next caller.
int statLogMode() { return merak::statLogMode; }
void writeStatisticsLog() { merak::writeStatisticsLog(); }

void taskParameterDialog() { merak::taskParameterDialog(); }
void editSpectrumSettings() { merak::editSpectrumSettings(); }
void histogramParameterDialog() { merak::histogramParameterDialog(); }
uint8_t runOscilloscope(char mode) { return merak::runOscilloscope(mode); }
void printAllChannelGraphs() { merak::printAllChannelGraphs(); }

void runFilterMenu(int channel, int32_t left, int32_t right) { merak::runFilterMenu(channel, left, right); }
void openSpectrum(int32_t left, int32_t right) { merak::openSpectrum(left, right); }
void showStatistics() { merak::showStatistics(); }
void runStationarityTest(int channel, int32_t left, int32_t right) {
  merak::runStationarityTest(channel, left, right);
}
void regionDeletionDialog() { merak::regionDeletionDialog(); }
void rainflowMenu(int channel, int32_t start, int32_t end) { merak::rainflowMenu(channel, start, end); }
void runHistogram(int32_t start, int32_t end) { merak::runHistogram(start, end); }

// When args is not empty, its first element names the task to open in place of the one remembered
// in the settings file.
void readSettings(const std::vector<std::string>& args) { merak::readSettings(args); }
void writeSettings() { merak::writeSettings(); }
void startKeyboardPlayback(const std::vector<std::string>& args) { merak::startKeyboardPlayback(args); }
void closeKeyboardFile() { merak::closeKeyboardFile(); }

// Replaces whatever function the hardcopy service held, such as the empty one set by the shell's
// reset, and then asks for the printer to be set up again.
void bindHardcopy() {
  hardcopyService = hardcopyScreen;
  requestPrinterReset();
}
void clearIoError() {}

}  // namespace merak::entry
