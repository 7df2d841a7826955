#include "shell/channel_entries.h"

#include "acquisition/channel_dialog.h"
#include "graphs/channel_view.h"
#include "processing/data_view.h"
#include "task/task.h"
#include "ui/keys.h"

namespace merak::entry {

uint8_t channelParameterDialog(int ch) { return runChannelParameterDialog(ch, signalViewLevel); }
// Until the live view exists: as if it was left with Esc.
double signalViewLevel(int) { return -1e10; }
void channelScope(int) {}
void numericDataView(int ch) { showChannelNumbers(ch); }
void channelGraph(int ch) {
  currentChannel = static_cast<int16_t>(ch);
  openChannelView(false);
}
void digitalMeter(int) {}

}  // namespace merak::entry
