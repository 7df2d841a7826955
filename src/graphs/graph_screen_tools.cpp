/*
 * Draws the readouts, prompts and headers of the graph screens and prints cursor values to the
 * protocol device. The longest path is printCursorLine: it opens the device, writes the values,
 * runs noteDialog on the bottom rows and closes the device, carrying the first error to the end.
 * Colours and note are globals read at each call, so a change shows at the next drawing.
 */
#include "graphs/graph_screen_tools.h"

#include "graphs/graph_text.h"
#include "graphs/graph_view_links.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/sound.h"
#include "platform/graphics/graphics.h"
#include "platform/video.h"
#include "task/output_device.h"
#include "ui/keys.h"
#include "ui/number_text.h"

namespace merak {

bool gridTicksOnly = false;
BoundedText<kNoteTextLength> noteText;
int16_t graphBackColour = 0;
int16_t graphDrawColour = 15;
uint8_t graphMenuColour = 0x70;
uint8_t graphWindowColour = 0x1F;

void initGraphScreenTools() {
  gridTicksOnly = false;
  noteText = "";
  graphBackColour = 0;
  graphDrawColour = 15;
  graphMenuColour = 0x70;
  graphWindowColour = 0x1F;
}

bool enterGraphScreen() {
  if (!plat::graphicsOpen()) {
    int driver = plat::detect, mode = 0;
    plat::initGraph(driver, mode);
    // initGraph puts a negative value into driver when no graphics could be opened.
    if (driver < 0) return false;
  }
  plat::setGraphMode(plat::getMaxMode());
  return plat::graphResult() == plat::grOk;
}

int graphScreenWidth() { return plat::getMaxX(); }
int graphScreenHeight() { return plat::getMaxY(); }

std::string fullGraphLine(const std::string& text) {
  // With 639 as the highest column this gives 639 / 6 + 1 = 107 characters, 642 pixels, enough to
  // reach the right edge.
  return padRight(text, graphScreenWidth() / 6 + 1);
}

bool drawReadoutLine(int y, const std::string& text, int width) {
  std::string line = padRight(" " + text, width);
  for (std::size_t k = 0; k < line.size(); ++k) {
    // Checked before every character, so a held key cuts the drawing short and the line stays
    // partly drawn.
    if (keyPressed()) return false;
    // Without the cast, letters above code 127 could be negative and would be skipped like blanks.
    if (static_cast<uint8_t>(line[k]) > ' ')
      drawGraphText(6 * static_cast<int>(k + 1) - 5, y, line.substr(k, 1));
  }
  return true;
}

bool readYesAnswer() {
  flushKeys();
  for (;;) {
    uint8_t k = yesNoKey(readCommandKey());
    if (k == 'A') return true;
    if (k == 'N' || k == key::esc) return false;
  }
}

bool noteDialog() {
  const int y = graphScreenHeight() - 9;
  std::string note = cutText(noteText, kNoteEditLength);
  for (;;) {
    drawGraphStatusLine(fullGraphLine("Poznamka [Esc=ignorovat,Enter=zapsat]: "), graphMenuColour);
    // 234 is the width of the 39-character Czech prompt at 6 pixels a character.
    drawGraphTextAt(234, y, note + " ", graphMenuColour);
    uint8_t k = readCommandKey();
    if (k == key::enter || k == key::esc) {
      // Stored on Esc as well, so the next dialog starts from this text; only the result says
      // whether to print it. A 50-character note is therefore cut to 40 by either key.
      noteText = note;
      return k == key::enter;
    }
    if (k == key::backspace || k == key::del) {
      if (!note.empty()) note.pop_back();
    } else if (k >= ' ' && note.size() < kNoteEditLength) {
      note += static_cast<char>(k);
    }
  }
}

void printFailureBeeps() {
  plat::beep(500, 100);
  plat::delay(100);
  plat::beep(500, 100);
}

namespace {

// The device question of a standard device named by a task file is a text-mode box: the text
// screen is shown for it, and the graphics picture, left untouched, comes back afterwards.
void openProtocolDevice(plat::TextFile& file, int& error) {
  std::string device = task.protocolDevice;
  if (!protocolDeviceNeedsConfirmation()) {
    chooseOutputDevice(file, device, outputMode::append, error);
    return;
  }
  plat::restoreCrtMode();
  chooseOutputDevice(file, device, outputMode::append, error);
  plat::video().mode = plat::VideoMode::graphics;
  plat::video().touch();
}

}  // namespace

void printCursorLine(const std::string& line) {
  plat::TextFile file;
  int error = 0;
  openProtocolDevice(file, error);
  if (error == -1) return;  // the user declined the device
  if (error != 0) {
    printFailureBeeps();
    return;
  }
  error = file.write(line);
  // The dialog runs even after a failed write; error then keeps the note from being written.
  bool withNote = noteDialog();
  if (error == 0 && withNote) error = file.write(noteText);
  if (error == 0) error = file.writeLine();
  // Kept apart so that a successful close cannot hide an earlier error.
  int closeError = 0;
  if (file.isOpen()) closeOutputDevice(file, closeError);
  if (error == 0) error = closeError;
  if (error != 0) printFailureBeeps();
}

void drawHardcopyHeader(const std::string& prefix) {
  std::string text = prefix + task.taskDir + task.taskFileName + " > " + task.taskName;
  drawGraphTextAt(0, 0, fullGraphLine(text),
                  static_cast<uint8_t>((graphBackColour & 0x0F) * 16 + (graphDrawColour & 0x0F)));
}

void sendFormFeed() { graphlink::sendPrinterText("\f"); }

}  // namespace merak
