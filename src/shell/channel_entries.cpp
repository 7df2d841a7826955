/*
 * Passes each entry on to the screen that does the work, and stores the channel in
 * task.currentChannel where the caller or the next screen takes it from there.
 */
#include "shell/channel_entries.h"

#include "acquisition/channel_dialog.h"
#include "acquisition/digital_meter.h"
#include "acquisition/oscilloscope.h"
#include "graphs/channel_view.h"
#include "processing/data_view.h"
#include "task/task.h"
#include "ui/keys.h"

namespace merak::entry {

uint8_t channelParameterDialog(int ch) { return runChannelParameterDialog(ch, signalViewLevel); }
double signalViewLevel(int ch) { return runSignalView(ch, false); }
void channelScope(int ch) { runSignalView(ch, true); }
void numericDataView(int ch) { showChannelNumbers(ch); }
// openChannelView is given no channel, so ch goes into the task first.
void channelGraph(int ch) {
  task.currentChannel = static_cast<int16_t>(ch);
  openChannelView(false);
}
// The channel chosen in the meter becomes the current one.
void digitalMeter(int ch) {
  uint8_t lastKey = 0;
  runDigitalMeter(ch, lastKey, std::string(1, static_cast<char>(key::esc)));
  task.currentChannel = static_cast<int16_t>(ch);
}

}  // namespace merak::entry
