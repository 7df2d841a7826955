#include "processing/statistics_log.h"

#include <algorithm>

#include "processing/statistics.h"
#include "task_dialogs/output_device.h"
#include "task/task.h"
#include "text/number_text.h"

namespace merak {

StatisticsLogSettings statLogSettings;

void initStatisticsLogSettings() { statLogSettings = {}; }

namespace {

double loggedValue(const StatisticsResult& r) {
  switch (statLogSettings.statLogValue) {
    case 1: return r.minimum;
    case 2: return r.maximum;
    case 3: return r.range;
    default: return r.mean;
  }
}

}  // namespace

std::string statisticsLogLine() {
  // A remark shorter than the stamp keeps the columns of the values in place.
  std::string line = padRight(task.taskRemarks[0], 20) + " ";
  const int16_t remembered = task.currentChannel;
  if (task.blockStart == 0 && task.blockEnd == 0) task.blockEnd = task.sampleCount - 1;
  task.currentChannel = 1;
  selectViewChannel(1);
  clampBlock(1);
  const int width = std::clamp<int>(statLogSettings.statLogWidth, 1, 48);
  const int decimals = std::clamp<int>(statLogSettings.statLogDecimals, 0, 30);
  if (int64_t{task.blockEnd} - task.blockStart > 1) {
    for (int ch = 1; ch <= task.adChannelCount; ++ch) {
      task.currentChannel = static_cast<int16_t>(ch);
      std::string value = computeStatistics(ch, task.blockStart, task.blockEnd)
                              ? realTextUnlimited(loggedValue(statisticsResult), width, decimals)
                              : std::string(static_cast<std::size_t>(width), ' ');
      // A value as wide as its field would run into the one before it.
      if (value.empty() || value[0] != ' ') value.insert(value.begin(), ' ');
      line += value;
    }
    selectViewChannel(1);
  } else {
    line += " ...nejsou data";
  }
  task.currentChannel = remembered;
  return line;
}

void writeStatisticsLog() {
  const std::string line = statisticsLogLine();
  std::string device = task.protocolDevice;
  int error = 0;
  plat::TextFile file;
  chooseOutputDevice(file, device, outputMode::append, error);
  if (error == 0) {
    file.writeLine(line);
    closeOutputDevice(file, error);
  }
  // Only compared in upper case: the stored name may be a Linux path whose case matters.
  std::string name = normaliseDeviceName(task.protocolDevice);
  if (!name.empty() && name.back() == ':') name.pop_back();
  if (name.empty()) name = "PRN";
  if (name == "PRN" && statLogSettings.statLogCopyToFile != 0) {
    plat::TextFile copy;
    if (copy.appendOrCreate(kPrinterLogFile, plat::Target::plainFile) == 0) {
      copy.writeLine(line);
      copy.close();
    }
  }
}

}  // namespace merak
