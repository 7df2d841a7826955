#include "shell/channel_entries.h"

#include "processing/data_view.h"
#include "ui/keys.h"

namespace merak::entry {

uint8_t channelParameterDialog(int) { return key::esc; }
void channelScope(int) {}
void numericDataView(int ch) { showChannelNumbers(ch); }
void channelGraph(int) {}
void digitalMeter(int) {}

}  // namespace merak::entry
