// The channel views and dialogs the channel table opens for the current channel. Each forwards
// to its owner's screen; an owner not built yet leaves its entry returning at once.
#pragma once

#include <cstdint>

namespace merak::entry {

// The channel parameter dialog; returns the key that left it (PgUp, PgDn, Esc, or Ctrl T after
// a level was taken by measurement, which shows the dialog again).
uint8_t channelParameterDialog(int ch);
void channelScope(int ch);      // single-channel live view
// The same view opened to take a level: the level chosen, or -1e10 when it was left with Esc.
double signalViewLevel(int ch);
void numericDataView(int ch);
void channelGraph(int ch);
void digitalMeter(int ch);

}  // namespace merak::entry
