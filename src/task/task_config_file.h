// The task configuration text (".CFG"): the task parameters, every channel record and the
// converter's measurement-parameter record, in CR LF lines of fixed positions. Formatting and
// parsing work on a TaskConfiguration image, never on the task itself, so a damaged file can be
// refused before anything of the task has changed.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "task/task.h"

namespace merak {

struct TaskConfiguration {
  // "#CFG"
  std::string taskName;
  std::array<std::string, 3> taskRemarks;
  std::string protocolDevice;
  int16_t adChannelCount = 1;  // the file's own count; the sections decide
  int16_t triggerChannel = 1, triggerMode = 0;
  int16_t spectrumWindow = 0, spectrumEqualize = 0, segmentStep = 512;
  int16_t butterworthOrder = 6, summationWidth = 6;
  int32_t sampleCount = 0;  // N: samples per channel in the data file
  int32_t blockStart = 0, blockEnd = 0;
  int16_t frequencyAxisLog = 0;
  int16_t centreSegments = 1, smoothingPasses = 0, segmentLengthChoice = 4;
  int16_t spectrumKind = 0, resetBeforeStart = 1;
  int16_t amplitudeAxis = 0, rmsSpectrum = 0, windowGainCorrection = 0;
  int16_t timeStampOption = 0, stationarityDivisions = 10, remarkDisplay = 0;
  int16_t daChannelCount = 0;  // the file's own count
  int16_t meterAveraging = 1, weightingFilter = 0;
  double sampleRate = 500.0, filterFrequency = 100.0, bandHalfWidth = 0.0;
  // The middle number of line 16: the excitation rate, or sampleRate in the Normalni model.
  double delayBetweenStarts = 0.0, excitationRate = 500.0, preStartDelay = 0.0;
  int16_t seriesMode = 1, seriesRepetitions = 1, seriesIndex = 0;
  std::string seriesFileName = "AUTO";
  double outlierWidth = 3.0;
  int16_t histSmoothing = 0, histAxesUser = 0, histBarCount = 100;
  double histLowerLimit = -100.0, histUpperLimit = 100.0;
  int16_t graphTopMargin = 0, graphLeftMargin = 0, keepGraphCursor = 0;

  // Of the DA channels the file holds, those whose record was read (their samples come first in
  // the excitation data file).
  int16_t daRecordsRead = 0;

  // "#ADC" records of channels 1.., "#DAC" records from the lowest DA slot up.
  std::vector<ChannelRecord> ad, da;

  // The lines of the measurement-parameter record ("#DRV"), without their line ends.
  bool hasDriverRecord = false;
  std::vector<std::string> driverRecord;
};

// What a parse noticed besides errors.
struct ConfigurationReport {
  bool foundConfigSection = false;
  bool adCountDiffers = false;  // "Nelze nacist vsechny AD kanaly zdrojove konfigurace"
  bool daCountDiffers = false;  // "Nesouhlasi pocet budicich kanalu zdrojove konfigurace"
  // The file's protocol device or series name was not taken (see parseTaskConfiguration).
  bool seriesNameRefused = false;
  // The samples per channel the configuration declares (a read may hold fewer: memory).
  int32_t declaredSamples = 0;
};

// The image of the task in memory (line 16 as the measuring model has it).
TaskConfiguration captureTaskConfiguration();
// The whole file, CR LF line ends. A driver record without lines gets the default record.
std::string formatTaskConfiguration(const TaskConfiguration& c);
// The default measurement-parameter record: Normalni, start by key, 1024 samples.
std::vector<std::string> defaultDriverRecord();

// Reads a configuration text over `c` (which holds the values that stay where the file has none:
// lines 19 and 20 are optional). `daSlots` is the current number of DA channels: only that many
// "#DAC" sections are taken. Every value is brought into the range its dialog allows; a series
// name that is absolute, climbs with "..", or starts with "#" keeps the value of `c`.
// Returns 0, or the I/O code of the first fault: 100 when the text ends inside a section,
// 106 for a missing or malformed number or a text that holds no task configuration at all.
// On a fault `c` is left as it was.
int parseTaskConfiguration(std::string_view text, int daSlots, TaskConfiguration& c,
                           ConfigurationReport& report);

// The image into the task: parameters, channel records (adChannelCount from the sections read),
// the filter frequency limited to half the sample rate. Samples, block and data are not touched.
void applyTaskConfiguration(const TaskConfiguration& c);

// One number field as the file writes it.
std::string configInteger(int64_t v);     // 18 columns
std::string configReal(double x);         // a blank and 17 columns
std::string configRealWide(double x);     // 18 columns, 9 decimals

}  // namespace merak
