// The digital meter: the mean of a chosen number of direct conversions of every measured channel,
// shown in converter levels or physical values below the task summary, renewed continuously or
// once per request, and written as a protocol to the output device.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "task/task.h"

namespace merak {

// meterAveraging (the readings averaged for one value) is a task setting (task/task_settings.h).
struct DigitalMeterState {
  bool meterPhysical = true;  // physical values with the unit; false: levels, "hl. AD"
  bool meterCyclic = false;   // cyclic measuring; false: single
  int16_t meterItem = 1;      // highlighted item of the bar, 1..5

  // Indexed by AD channel 1..32 (entry 0 unused).
  std::array<double, kMaxAdChannels + 1> meterSums{};
  std::array<double, kMaxAdChannels + 1> meterValues{};  // kept between uses of the meter
  int16_t meterReadings = 0;
  bool meterAverageReady = false;
};
extern DigitalMeterState meterState;

// The bar, its hot letters and the help line of each item.
extern const std::string kMeterBarText;
extern const std::string kMeterHotLetters;
const std::string& meterHelpText(int item);
// The bar with the averaging count and "x" appended.
std::string meterBarText();
extern const std::string kMeterHeading;

void meterResetSums();
// One reading of every AD channel, unless meterAveraging readings are summed already.
void meterAccumulate();
// The sums become the means once meterAveraging readings are summed.
void meterAverage();
// One row of the display and of the protocol.
std::string meterRowText(int ch);
// The "Protokol" item: the means on the screen to an output device the user chooses.
void meterProtocol();

// The meter on channel (an AD or a DA channel; out of range becomes 1) until a key of exitKeys;
// channel returns the channel selected in the meter, lastKey the key that ended it.
void runDigitalMeter(int& channel, uint8_t& lastKey, const std::string& exitKeys);
// The meter from the menus: opened on ch and left with Esc; the channel chosen in it becomes the
// current one.
void runDigitalMeterOn(int ch);

// Every setting and the kept values as at program start.
void resetDigitalMeter();

}  // namespace merak
