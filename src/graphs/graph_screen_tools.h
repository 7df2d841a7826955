// What the graph editor and the channel graph share: their colours, the grid and note settings,
// the readout lines drawn character by character, the yes/no answer, the note dialog, printing
// the values at the cursor, the hardcopy header and the form feed.
#pragma once

#include <cstdint>
#include <string>

#include "task/task.h"

namespace merak {

// Grid lines as 3-pixel ticks at the plot edges; toggled in the channel graph.
extern bool gridTicksOnly;
// Remark appended to printed cursor values; the task dialog stores 50, the note editor 40.
constexpr std::size_t kNoteTextLength = 50;
constexpr std::size_t kNoteEditLength = 40;
extern BoundedText<kNoteTextLength> noteText;

// Colours of the graph screens: plot background, drawing colour, the menu and status lines, and
// the window colour of the block text while a hardcopy is made.
extern int16_t graphBackColour;
extern int16_t graphDrawColour;
extern uint8_t graphMenuColour;
extern uint8_t graphWindowColour;
// All four back to their defaults, the grid to dotted lines, the note empty.
void initGraphScreenTools();

// To the highest graphics mode, opening graphics first when start-up left it closed; false
// when graphics cannot be had.
bool enterGraphScreen();

// The graph screens' "screen width" and "screen height": the highest column and row.
int graphScreenWidth();
int graphScreenHeight();
// Padded (or cut) to graphScreenWidth() div 6 + 1 characters: one full graph-font line.
std::string fullGraphLine(const std::string& text);

// One readout line at row y of the current viewport: a space, the text, padded to `width`
// characters, each visible character drawn alone at x = 6k - 5 in the current colour. Stops as
// soon as a key is waiting; false then.
bool drawReadoutLine(int y, const std::string& text, int width);

// Discards waiting keys, then reads until A (or Y), N or Esc; true only for A.
bool readYesAnswer();

// The note editor on the bottom line; true when it ended with Enter.
bool noteDialog();

// Writes line, then the note when the note dialog ends with Enter, as one line to the protocol
// device (appended to protocolDevice); two beeps when opening or writing fails.
void printCursorLine(const std::string& line);

// Two beeps of 500 Hz, 100 ms each, 100 ms apart.
void printFailureBeeps();

// The task's header for a hardcopy at row 0: prefix, taskDir, taskFileName, " > " and taskName,
// in the plot background and drawing colours.
void drawHardcopyHeader(const std::string& prefix);

// The form feed of the graph screens' End key.
void sendFormFeed();

}  // namespace merak
