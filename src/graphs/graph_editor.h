// The graph editor: every measured channel over one time axis, a cursor with the values of all
// channels, the block boundaries set from the cursor, each channel's value window shifted and
// zoomed, the values at the cursor printed, deletion inside or outside the block, and the
// channel graph and numeric view of the same block.
#pragma once

#include <array>
#include <cstdint>

namespace merak {

// remarkDisplay bit of the editor's own remark lines (the channel graph uses the bits 1 and 2).
constexpr int16_t kEditorRemarkBit = 4;

extern int32_t cursorIndex;
extern bool cursorVisible;       // false at the start of every run
extern int32_t editorCursorStep;  // 1 at the start of every run
extern int16_t plotWidth;         // W
extern int16_t plotHeight;        // H
extern int16_t remarkOffset;      // pixels taken by the remark lines
extern double timeGridFirst, timeGridStep;
extern bool gridDrawn;
extern std::array<bool, 33> channelNeedsDraw;  // index = channel 1..32
extern int16_t cursorBoxX, cursorBoxY;

// Back to the state of a fresh program.
void initGraphEditor();

// The whole screen; returns in text mode. Nothing happens without data.
void runGraphEditor();
// Sets the block to newStart..newEnd (validated), redraws frame, channel line and scale, and
// puts the cursor in the middle of the block.
void setGraphView(int channel, int32_t newStart, int32_t newEnd);
// The channel's curve over the block, in colour, shifted down by yOffset pixels.
void drawChannelCurve(int channel, int colour, int yOffset);

}  // namespace merak
