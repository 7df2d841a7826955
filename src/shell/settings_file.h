// The settings file (".PCK"): the last task, the converter record, the standard protocol
// device, the printer and the statistics-log settings; and the task the command line names.
#pragma once

#include <string>
#include <vector>

namespace merak {

// The word that stands for "no task" in parameter 1 (the placeholder before the keyboard mode).
inline const std::string kNoTaskWord = "kRuNtAvE";

// The settings file name for an executable path: its base name without extension when that
// has 1 to 8 characters, else "KONFIG"; then ".PCK".
std::string settingsFileNameFor(const std::string& executablePath);
// The name for this program (its own executable, found through the system).
std::string settingsFileName();
// The file readSettings and writeSettings use instead (empty: back to settingsFileName). A
// program run by the test harness uses no settings file unless one is set here, so the runs
// neither read nor leave one in the directory the tests start from.
void useSettingsFile(const std::string& fileName);

// Parsers of the keyed lines (the whole line, key included or not).
void parsePrinterLine(const std::string& line);
void parseStatisticsLine(const std::string& line);
// The keyed lines as they are written.
std::string printerLine();
std::string statisticsLine();

// initialiseTask, then the settings file `fileName` when it exists, then the task of the
// command line or the last one. Returns true when the file was read.
bool readSettingsFile(const std::string& fileName, const std::vector<std::string>& args);
// Writes the settings; a failure is shown with its I/O text. Returns the I/O result.
int writeSettingsFile(const std::string& fileName);

// Reads the task path + ".CFG" when it exists; otherwise, when the command line has parameters,
// tells how a task is named on it.
void directTaskCall(const std::string& path, bool commandLineHasParameters);

void readSettings(const std::vector<std::string>& args);
void writeSettings();

}  // namespace merak
