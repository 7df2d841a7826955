// Text in graph screens in the GraphFont, graph menu and status lines, and the graphics state
// saved and restored around a drawing.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/graphics/graphics.h"

namespace merak {

// Colour byte of drawGraphTextAt (low nibble foreground, high nibble background).
extern uint8_t graphTextColour;
// drawGraphText exchanges foreground and background.
extern bool graphTextInverse;
// drawGraphText also paints the background pixels of each cell.
extern bool graphTextOpaque;
void initGraphText();

struct GraphState {
  int x = 0, y = 0;  // pen position
  plat::ViewPortType view;
  plat::LineSettingsType line;
  plat::FillSettingsType fill;
  plat::FillPatternType fillPattern{};
  int bkColour = 0;
  int colour = 0;
  int writeMode = plat::copyPut;
  plat::TextSettingsType text;
};

void saveGraphState(GraphState& s);
void restoreGraphState(const GraphState& s);
// Keeps the viewport rectangle and sets only its clipping.
void setViewportClip(bool clip);

// At (x, y) of the viewport, placed by the current text direction and justification, in the
// current drawing colour.
void drawGraphText(int x, int y, std::string_view text);
// With its top-left corner at (x, y) of the whole screen, every pixel of each cell painted.
void drawGraphTextAt(int x, int y, std::string_view text, uint8_t colour);
// A one-line menu: capital letters in `hot`, the characters of item selectedItem (counted from
// 1, a new item after each space that follows a non-space) in `selected`.
void drawGraphMenuLine(int x, int y, std::string_view text, uint8_t normal, uint8_t selected,
                       uint8_t hot, int selectedItem);
// Over the bottom rows of the screen, padded to the screen width.
void drawGraphStatusLine(std::string_view text, uint8_t colour);

}  // namespace merak
