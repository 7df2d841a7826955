/*
 * Reads and writes the settings file and opens the task the program starts with. The file is a
 * fixed sequence: last task path, converter section, protocol device, printer line and statistics
 * line; reader and writer must keep the same order. Numbers stand in fixed columns and are clamped
 * on reading, so a damaged line still gives values in range. A task named on the command line
 * takes precedence over the remembered one.
 */
#include "shell/settings_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "acquisition/card_catalogue.h"
#include "graphs/hardcopy.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/file_replace.h"
#include "platform/dos/io_result.h"
#include "platform/program_exit.h"
#include "processing/statistics_log.h"
#include "task/acquisition_services.h"
#include "task_dialogs/output_device.h"
#include "task/task.h"
#include "task/task_files.h"
#include "task/task_settings.h"
#include "task/clock_sync.h"
#include "ui/io_error_text.h"
#include "ui/messages.h"

namespace merak {
namespace {

// Reader and writer share these keys. Changing one affects files already written: an unrecognised
// device line is ignored, while the other two lines would be parsed with the old key still in
// their columns.
const std::string kDeviceKey = "STDPR:";
const std::string kPrinterKey = "PRINT:";
const std::string kStatisticsKey = "STAT :";
constexpr const char* kEol = "\r\n";
// Paths stay whole; only the system's own limit applies.
constexpr std::size_t kMaxPathLength = 4095;

// Accepts both CR LF and plain LF endings. Past the end of the file it gives an empty line, which
// the parsers treat as a missing one.
std::string readLine(std::istream& in) {
  std::string line;
  std::getline(in, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// A line without the key comes back whole, so its columns are counted from its first character.
std::string withoutKey(const std::string& line, const std::string& key) {
  return line.compare(0, key.size(), key) == 0 ? line.substr(key.size()) : line;
}

// Columns first..last (1-based) as a decimal number; missing or unreadable columns give 0.
int columnNumber(const std::string& text, std::size_t first, std::size_t last) {
  // Guards substr, which throws when it starts beyond the end. A field cut short by the end of the
  // line is still read with the characters it has.
  if (text.size() < first) return 0;
  std::string field = text.substr(first - 1, last - first + 1);
  std::size_t a = field.find_first_not_of(' ');
  if (a == std::string::npos) return 0;
  std::size_t b = field.find_last_not_of(' ');
  field = field.substr(a, b - a + 1);
  std::size_t i = (field[0] == '-' || field[0] == '+') ? 1 : 0;
  if (i == field.size()) return 0;
  // No overflow check is made; the callers here pass fields of at most three columns.
  long value = 0;
  for (; i < field.size(); ++i) {
    if (field[i] < '0' || field[i] > '9') return 0;
    value = value * 10 + (field[i] - '0');
  }
  return static_cast<int>(field[0] == '-' ? -value : value);
}

// One character as a digit; anything else (or past the end) gives 0.
int digitAt(const std::string& text, std::size_t column) {
  if (text.size() < column) return 0;
  char c = text[column - 1];
  return c >= '0' && c <= '9' ? c - '0' : 0;
}

int16_t clamped(int value, int low, int high) { return static_cast<int16_t>(std::clamp(value, low, high)); }

// The width is a minimum: a longer number is not cut but pushes the following columns to the
// right, where the parser would misread them. Values must therefore fit their fields.
std::string rightAligned(int value, int width) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%*d", width, value);
  return buffer;
}

std::string ownExecutablePath() {
  char buffer[PATH_MAX];
  // readlink writes no terminating zero, so the string is built from the returned length.
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n > 0) return std::string(buffer, static_cast<std::size_t>(n));
  return program_invocation_name ? program_invocation_name : "";
}

std::string gSettingsFile;

// Empty inside a test harness run that chose no file.
std::string chosenSettingsFile() {
  if (!gSettingsFile.empty()) return gSettingsFile;
  return plat::inScriptedThread() ? std::string() : settingsFileName();
}

// The converter a program starts with until a settings file names another: the default card
// with its own excitation outputs, so the initial task and every task read count them alike.
void startWithDefaultConverter() {
  applyCardType();
  initialiseTask();
}

}  // namespace

// Keeps only the base name and drops the directory. A base of five letters is used as it is, while
// an empty one or one of nine letters gives KONFIG.PCK.
std::string settingsFileNameFor(const std::string& executablePath) {
  plat::PathParts parts = plat::splitPath(executablePath);
  std::string base = parts.name;
  if (base.empty() || base.size() > 8) base = "KONFIG";
  return base + ".PCK";
}

std::string settingsFileName() { return settingsFileNameFor(ownExecutablePath()); }

void parsePrinterLine(const std::string& line) {
  std::string text = withoutKey(line, kPrinterKey);
  // A missing line sets these values to 0, unlike a missing statistics line, which leaves the
  // current settings alone.
  if (text.empty()) {
    setPrinterType(0);
    hardcopyState.printerPort = 0;
    task.graphLeftMargin = 0;
    task.graphTopMargin = 0;
    task.keepGraphCursor = 0;
    return;
  }
  // Columns match printerLine. The text " 1 0 10  5  1" yields type digit 1, port 0, left margin
  // 10, top margin 5 and cursor flag 1. Type and port are read from the last column of their
  // two-column fields.
  setPrinterType(clamped(digitAt(text, 2), printer::epson9, printer::lastType));
  hardcopyState.printerPort = clamped(digitAt(text, 4), 0, 2);
  task.graphLeftMargin = clamped(columnNumber(text, 5, 7), 0, 99);
  task.graphTopMargin = clamped(columnNumber(text, 8, 10), 0, 99);
  task.keepGraphCursor = clamped(columnNumber(text, 11, 13), 0, 1);
}

void parseStatisticsLine(const std::string& line) {
  std::string text = withoutKey(line, kStatisticsKey);
  if (text.empty()) return;
  statLogSettings.statLogMode = clamped(columnNumber(text, 1, 2), kLogNever, kLogAfterImport);
  statLogSettings.statLogValue = clamped(columnNumber(text, 3, 4), 0, 3);
  // An unreadable field counts as 0 and is then clamped, so the width becomes 1 and never 0.
  statLogSettings.statLogWidth = clamped(columnNumber(text, 5, 7), 1, 48);
  statLogSettings.statLogDecimals = clamped(columnNumber(text, 8, 10), 0, 30);
  statLogSettings.statLogCopyToFile = clamped(columnNumber(text, 11, 12), 0, 1);
}

std::string printerLine() {
  return kPrinterKey + rightAligned(getPrinterType(), 2) +
         rightAligned(hardcopyState.printerPort, 2) + rightAligned(task.graphLeftMargin, 3) +
         rightAligned(task.graphTopMargin, 3) + rightAligned(task.keepGraphCursor, 3);
}

std::string statisticsLine() {
  return kStatisticsKey + rightAligned(statLogSettings.statLogMode, 2) +
         rightAligned(statLogSettings.statLogValue, 2) +
         rightAligned(statLogSettings.statLogWidth, 3) +
         rightAligned(statLogSettings.statLogDecimals, 3) +
         rightAligned(statLogSettings.statLogCopyToFile, 2);
}

// Opens the task only if its .CFG file exists. A remembered task that has gone is passed over
// silently; the usage hint appears only when the user gave parameters. After a failed or declined
// read the task is initialised again, so nothing half read stays in it.
void directTaskCall(const std::string& path, bool commandLineHasParameters) {
  if (!path.empty() && plat::fileExists(path + ".CFG")) {
    int error = 0;
    readTaskComplete(path, error);
    if (error != 0) {
      initialiseTask();
      if (error > 0) showIoError(error, attr::error);  // -1: the user chose not to read it
    }
  } else if (commandLineHasParameters) {
    timedBox("Prime volani konfigurace: <TARVO [[drive:\\]stopa\\]jmeno> z DOSu ", attr::error, 3);
  }
}

bool readSettingsFile(const std::string& fileName, const std::vector<std::string>& args) {
  // Done before the file is looked for, so a missing or unreadable file still leaves a usable
  // converter and task.
  startWithDefaultConverter();
  bool settingsRead = false;
  std::string lastTask;
  if (plat::fileExists(fileName)) {
    std::ifstream file(plat::resolveExisting(fileName), std::ios::binary);
    if (file) {
      lastTask = readLine(file).substr(0, kMaxPathLength);
      ConfigText config;
      config.in = &file;
      converterConfigSection(config, configOp::readSettings);
      initialiseTask();  // with the excitation channels of the card the file names
      // The lines from here on are stored partly in the task, so they must follow initialiseTask
      // to land on top of its starting values.
      std::string device = readLine(file);
      if (device.compare(0, kDeviceKey.size(), kDeviceKey) == 0) {
        task.protocolDevice = device.substr(kDeviceKey.size());
        if (task.protocolDevice.empty()) task.protocolDevice = "PRN";
        protocolDeviceFromUser();
      }
      parsePrinterLine(readLine(file));
      parseStatisticsLine(readLine(file));
      settingsRead = true;
      converter.emulation = false;
    }
  }
  // Without parameters and without a readable file the path is empty, and directTaskCall then does
  // nothing. The word kNoTaskWord suppresses opening a task from either source.
  std::string taskPath = args.empty() ? lastTask : args[0].substr(0, kMaxPathLength);
  if (taskPath != kNoTaskWord) directTaskCall(taskPath, !args.empty());
  return settingsRead;
}

int writeSettingsFile(const std::string& fileName) {
  syncClock();
  std::ostringstream text;
  text << task.taskDir << task.taskFileName << kEol;
  ConfigText config;
  config.out = &text;
  // The text is gathered in memory first, so an error in the converter section means the file on
  // disk is not touched at all.
  int error = converterConfigSection(config, configOp::writeSettings);
  if (error == 0) {
    text << kDeviceKey << task.protocolDevice << kEol;
    text << printerLine() << kEol;
    text << statisticsLine() << kEol;
    // A full disk or a crash leaves the previous settings as they were.
    const std::string bytes = text.str();
    error = plat::writeFileReplacing(fileName, [&](plat::BlockFile& f) { return f.write(bytes.data(), bytes.size()); });
  }
  if (error != 0) showIoError(error, attr::error);
  return error;
}

void useSettingsFile(const std::string& fileName) { gSettingsFile = fileName; }

void readSettings(const std::vector<std::string>& args) {
  std::string name = chosenSettingsFile();
  // No file name means a scripted run that chose none: defaults are used and nothing is read from
  // disk, but a task given in args is still opened.
  if (name.empty()) {
    startWithDefaultConverter();
    if (!args.empty() && args[0] != kNoTaskWord) directTaskCall(args[0], true);
    return;
  }
  readSettingsFile(name, args);
}

void writeSettings() {
  std::string name = chosenSettingsFile();
  // Mirrors readSettings: a run without a settings file name writes none either.
  if (!name.empty()) writeSettingsFile(name);
}

}  // namespace merak
