// The graph of one channel (measured, or an excitation channel when its number is 0 or below)
// in physical units over the block: value and time axes, a cursor with its readout, rubber-band
// zoom, a second channel drawn over it for comparison, calibration from the cursor sample,
// boundaries, deletion, filters, spectrum, numbers and the hardcopy.
#pragma once

#include <cstdint>

#include "graphs/curve_drawing.h"

namespace merak {

extern double viewTimeFrom, viewTimeTo;    // seconds
extern double viewValueFrom, viewValueTo;  // physical units
extern int32_t graphCursorIndex;           // kept between runs
extern bool graphCursorShown;
extern int32_t graphCursorStep;
extern bool curvePending;
extern int32_t curveProgress;
extern CurvePen curvePen;  // where an interrupted curve continues
extern int16_t compareChannel;  // -1 for none
extern bool viewGridDrawn;
extern int16_t headerHeight;
extern int16_t channelRemarkHeight;
extern int16_t graphPlotWidth;   // W
extern int16_t graphPlotHeight;  // H
extern double pixelsPerSample;
extern double valueScale;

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
