// The channel views and dialogs the channel table opens for the current channel. Each forwards
// to its owner's screen; an owner not built yet leaves its entry returning at once.
#pragma once

#include <cstdint>

namespace merak::entry {

// The channel parameter dialog; returns the key that left it (PgUp, PgDn, Esc, or Ctrl T after
// a level was taken by measurement, which shows the dialog again).
uint8_t channelParameterDialog(int ch);
void channelScope(int ch);      // single-channel live view
void numericDataView(int ch);
void channelGraph(int ch);
void digitalMeter(int ch);

}  // namespace merak::entry
