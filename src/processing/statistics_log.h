// The one-line statistics log of all measured channels, appended to the standard protocol
// device after measurements and imports, and its settings (kept in the settings file).
#pragma once

#include <cstdint>
#include <string>

namespace merak {

// When the statistics log line is written.
enum StatLogMode : int16_t {
  kLogNever = 0,
  kLogAfterSeriesMeasurements = 1,  // each measurement of a series of more than one
  kLogAfterEveryMeasurement = 2,
  kLogAfterImport = 3,  // each import or merge of the disk menu
};
struct StatisticsLogSettings {
  int16_t statLogMode = kLogNever;  // a StatLogMode
  // 0 mean, 1 minimum, 2 maximum, 3 range.
  int16_t statLogValue = 0;
  int16_t statLogWidth = 8;
  int16_t statLogDecimals = 3;
  // Also append the line to PRNLOG.TXT when the standard device is the printer.
  int16_t statLogCopyToFile = 0;
};
extern StatisticsLogSettings statLogSettings;
void initStatisticsLogSettings();

inline const std::string kPrinterLogFile = "PRNLOG.TXT";

// The line: the stamp of the first task remark and the chosen value of every measured channel
// over the block (the whole record when the block is [0, 0]). Leaves channel 1 viewed and the
// block clamped to it; currentChannel is kept.
std::string statisticsLogLine();

// Appends statisticsLogLine to the standard protocol device, and to PRNLOG.TXT in the current
// directory when that device is the printer and the copy is asked for. Reports nothing.
void writeStatisticsLog();

}  // namespace merak
