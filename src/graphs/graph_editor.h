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

// What the editor remembers between its runs and draws from.
struct GraphEditorState {
  int32_t cursorIndex = 0;
  bool cursorVisible = false;    // false at the start of every run
  int32_t editorCursorStep = 1;  // 1 at the start of every run
  int16_t plotWidth = 0;         // W
  int16_t plotHeight = 0;        // H
  int16_t remarkOffset = 0;      // pixels taken by the remark lines
  double timeGridFirst = 0, timeGridStep = 1;
  bool gridDrawn = false;
  std::array<bool, 33> channelNeedsDraw{};  // index = channel 1..32
  int16_t cursorBoxX = 508, cursorBoxY = 14;
  bool cursorLineShown = false;  // the cursor line is drawn in XOR: drawing it again removes it
};
extern GraphEditorState editorState;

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
