// The operations the task model, its files and the screens reach the converter through. They are
// declared here, below their callers, and bound from above: the acquisition binds its own at
// start-up; until then every entry does nothing (a sample reads as 0, a text stays as it is).
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

namespace merak {

// The text file a converter section is written to (out) or read from (in).
struct ConfigText {
  std::ostream* out = nullptr;
  std::istream* in = nullptr;
};

// Operations of converterConfigSection.
namespace configOp {
constexpr int writeSettings = 1;
constexpr int readSettings = 2;
constexpr int writeProtocol = 3;
constexpr int writeTaskSection = 4;
constexpr int readTaskSection = 5;
}  // namespace configOp

// What converterAction does. Every action first brings the channel settings within what the
// converter offers; the menus' openings and closings ask for that alone.
namespace converterOp {
constexpr int checkChannels = 0;
constexpr int settingsDialog = 1;
constexpr int channelInputsDialog = 2;
constexpr int summaryBox = 5;
constexpr int parametersDialog = 6;
constexpr int recheckMaxRate = 7;
constexpr int measureMenuOpened = 8;
constexpr int measureMenuClosed = 9;
constexpr int rangeUp = 10;
constexpr int rangeDown = 11;
}  // namespace converterOp

struct AcquisitionServices {
  std::function<void()> initConverter;
  std::function<void()> releaseConverter;
  std::function<void()> runMeasurement;
  std::function<void(int kind)> converterAction;
  std::function<void(std::string& text, int kind, int channel)> describeChannel;
  std::function<int16_t(int channel)> readChannelSample;
  // Returns the I/O result (0 = success).
  std::function<int(ConfigText& file, int op)> converterConfigSection;
};

// The table itself; callers use the forwarding calls below.
AcquisitionServices& acquisitionServices();
// Every entry back to doing nothing.
void bindIdleAcquisitionServices();

void initConverter();
void releaseConverter();
void runMeasurement();
void converterAction(int kind);
void describeChannel(std::string& text, int kind, int channel);
int16_t readChannelSample(int channel);
int converterConfigSection(ConfigText& file, int op);

}  // namespace merak
