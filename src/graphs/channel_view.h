// The graph of one channel (measured, or an excitation channel when its number is 0 or below)
// in physical units over the block: value and time axes, a cursor with its readout, rubber-band
// zoom, a second channel drawn over it for comparison, calibration from the cursor sample,
// boundaries, deletion, filters, spectrum, numbers and the hardcopy.
#pragma once

#include <cstdint>

#include "graphs/curve_drawing.h"

namespace merak {

// What the channel graph remembers between its runs and draws from.
struct ChannelViewState {
  double viewTimeFrom = 0, viewTimeTo = 1;    // seconds
  double viewValueFrom = 0, viewValueTo = 1;  // physical units
  int32_t graphCursorIndex = 0;               // kept between runs
  bool graphCursorShown = false;
  int32_t graphCursorStep = 1;
  bool curvePending = false;
  int32_t curveProgress = 0;
  CurvePen curvePen;            // where an interrupted curve continues
  int16_t compareChannel = -1;  // -1 for none
  bool viewGridDrawn = false;
  int16_t headerHeight = 12;
  int16_t channelRemarkHeight = 0;
  int16_t graphPlotWidth = 0;   // W
  int16_t graphPlotHeight = 0;  // H
  double pixelsPerSample = 1;
  double valueScale = 1;
  // The second corner of the last accepted zoom, where the next one starts.
  double zoomCornerTime = 0, zoomCornerValue = 0;
  bool cursorLineShown = false;  // the cursor line is drawn in XOR: drawing it again removes it
};
extern ChannelViewState viewState;

// Back to the state of a fresh program.
void initChannelView();

// The view on currentChannel over the block; printMode makes one hardcopy and returns.
void runChannelView(bool printMode);
// From the menus: with at least 2 samples, graphics, the view, and back to text mode.
void openChannelView(bool printMode);
// Channel ch becomes the current channel and its graph opens.
void openChannelGraph(int ch);
// The hardcopy of every measured channel's graph in turn; currentChannel is kept.
void printAllChannelGraphs();
// The default time and value ranges of the channel over start..end.
void setViewFromData(int channel, int32_t start, int32_t end);

}  // namespace merak
