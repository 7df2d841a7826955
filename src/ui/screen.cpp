/*
 * Paints the shared text screen and keeps the open windows, text window, colour and saved cursor
 * shapes in one static state. openWindow stores the covered cells and the earlier settings before
 * it paints; closing undoes the last opening, so windows have to close in reverse order. Cell,
 * text and rectangle calls take screen coordinates, while gotoXY, whereX and whereY count from the
 * text window's corner. The cursor position itself is held by the screen, not by this state.
 */
#include "ui/screen.h"
#include "platform/language.h"

#include <algorithm>
#include <utility>

namespace merak {
namespace {

plat::TextScreen& scr() { return plat::textScreen(); }

int clampColumn(int x) { return std::clamp(x, 1, kScreenColumns); }
int clampRow(int y) { return std::clamp(y, 1, kScreenRows); }

// Exchanges reversed corners and pulls them onto the screen.
void normalise(int& x1, int& y1, int& x2, int& y2) {
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  // Clamping after the exchange keeps x1 <= x2. A rectangle wholly off the screen shrinks to its
  // edge: columns 85..90 become 80..80.
  x1 = clampColumn(x1);
  x2 = clampColumn(x2);
  y1 = clampRow(y1);
  y2 = clampRow(y2);
}

// The colour and cursor stacks are separate from the windows: closing a window brings back its own
// saved colour and leaves both stacks alone.
struct ScreenState {
  std::vector<WindowFrame> windows;
  TextWindow window;
  uint8_t colour = attr::screen;
  std::vector<uint8_t> colours;
  std::vector<uint16_t> cursors;
  uint16_t startupShape = plat::kCursorUnderline;
};

ScreenState& state() {
  static ScreenState s;
  return s;
}

template <typename T>
void pushBounded(std::vector<T>& stack, T value) {
  // A full stack loses its oldest entry, so the 64th push drops the first one and the newest
  // states can still be popped.
  if (stack.size() >= static_cast<size_t>(kStackDepth)) stack.erase(stack.begin());
  stack.push_back(value);
}

// Centres text (cut to width) in the columns from..from+width-1 of row y.
void centred(int from, int width, int y, const std::string& text, uint8_t attribute) {
  if (width <= 0 || text.empty()) return;
  std::string t = text.substr(0, static_cast<size_t>(width));
  // An odd blank goes to the right: 5 characters in a width of 10 start at from + 2.
  putText(from + (width - static_cast<int>(t.size())) / 2, y, t, attribute);
}

void popWindow(bool restoreCells) {
  ScreenState& s = state();
  if (s.windows.empty()) return;
  WindowFrame w = std::move(s.windows.back());
  s.windows.pop_back();
  if (restoreCells) restoreRect(w.x1, w.y1, w.x2, w.y2, w.saved);
  // The text window goes back before gotoXY, because the saved cursor position is relative to it.
  s.window = w.previousWindow;
  s.colour = w.previousColour;
  gotoXY(w.previousCursorX, w.previousCursorY);
}

}  // namespace

void resetScreenState() {
  ScreenState& s = state();
  // The frames are dropped without putting their covered cells back; the screen contents stay as
  // they are.
  s.windows.clear();
  s.window = TextWindow{};
  s.colour = attr::screen;
  s.colours.clear();
  s.cursors.clear();
  uint16_t shape = scr().cursorShape();
  // With a hidden shape remembered, showCursor would show nothing, so the underline takes its
  // place.
  s.startupShape = (shape & plat::kCursorHidden) ? plat::kCursorUnderline : shape;
}

void putCell(int x, int y, uint8_t character, uint8_t attribute) {
  scr().put(x, y, {character, attribute});
}

void putText(int x, int y, const std::string& czech, uint8_t attribute) {
  if (y < 1 || y > kScreenRows) return;
  const std::string text = plat::tr(czech);
  for (size_t i = 0; i < text.size(); ++i) {
    // The text may begin left of the screen: from x = -1 two characters are skipped and the third
    // lands in column 1.
    int cx = x + static_cast<int>(i);
    if (cx > kScreenColumns) break;
    if (cx >= 1) scr().put(cx, y, {static_cast<uint8_t>(text[i]), attribute});
  }
}

void fillRect(int x1, int y1, int x2, int y2, uint8_t attribute) {
  normalise(x1, y1, x2, y2);
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) scr().put(x, y, {' ', attribute});
}

void saveRect(int x1, int y1, int x2, int y2, CellBuffer& buffer) {
  normalise(x1, y1, x2, y2);
  buffer.clear();
  buffer.reserve(static_cast<size_t>(x2 - x1 + 1) * (y2 - y1 + 1));
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) buffer.push_back(scr().get(x, y));
}

void restoreRect(int x1, int y1, int x2, int y2, const CellBuffer& buffer) {
  // Clipped just as in saveRect, so the same corners visit the cells in the order they were saved.
  normalise(x1, y1, x2, y2);
  size_t i = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) {
      if (i >= buffer.size()) return;  // a buffer saved for a smaller rectangle
      scr().put(x, y, buffer[i++]);
    }
}

void saveRow(int row, CellBuffer& buffer) { saveRect(1, row, kScreenColumns, row, buffer); }

void restoreRow(int row, const CellBuffer& buffer) {
  // Checked here because restoreRect would pull row 0 onto row 1 and overwrite it.
  if (row < 1 || row > kScreenRows) return;
  restoreRect(1, row, kScreenColumns, row, buffer);
}

void openWindow(int x1, int y1, int x2, int y2, bool clear, uint8_t attribute, bool frame,
                uint8_t frameAttribute, const std::string& czechTitle, uint8_t titleAttribute,
                const std::string& czechBottom, uint8_t bottomAttribute) {
  // Translated before centring, since the length of the translated title decides where it starts.
  const std::string title = plat::tr(czechTitle), bottomText = plat::tr(czechBottom);
  ScreenState& s = state();
  normalise(x1, y1, x2, y2);
  WindowFrame w;
  // The cells must be copied before anything is painted, and whereX and whereY read while s.window
  // is still the previous window.
  saveRect(x1, y1, x2, y2, w.saved);
  w.savedBytes = w.saved.size() * 2;
  w.previousWindow = s.window;
  w.previousCursorX = whereX();
  w.previousCursorY = whereY();
  w.previousColour = s.colour;
  w.x1 = static_cast<uint8_t>(x1);
  w.y1 = static_cast<uint8_t>(y1);
  w.x2 = static_cast<uint8_t>(x2);
  w.y2 = static_cast<uint8_t>(y2);
  s.windows.push_back(std::move(w));

  if (clear) fillRect(x1, y1, x2, y2, attribute);
  if (frame) {
    for (int x = x1 + 1; x < x2; ++x) {
      putCell(x, y1, 0xCD, frameAttribute);
      putCell(x, y2, 0xC4, frameAttribute);
    }
    for (int y = y1 + 1; y < y2; ++y) {
      putCell(x1, y, 0xB3, frameAttribute);
      putCell(x2, y, 0xB3, frameAttribute);
    }
    putCell(x1, y1, 0xD5, frameAttribute);
    putCell(x2, y1, 0xB8, frameAttribute);
    putCell(x1, y2, 0xC0, frameAttribute);
    putCell(x2, y2, 0xD9, frameAttribute);
    // Written after the frame line, which the title replaces where it stands; the width x2 - x1 -
    // 1 spares both corners.
    centred(x1 + 1, x2 - x1 - 1, y1, title, titleAttribute);
    centred(x1 + 1, x2 - x1 - 1, y2, bottomText, bottomAttribute);
    // A window too small for an inside keeps the whole rectangle as its text window.
    if (x2 - x1 >= 2 && y2 - y1 >= 2) s.window = {x1 + 1, y1 + 1, x2 - 1, y2 - 1};
    else s.window = {x1, y1, x2, y2};
  } else {
    s.window = {x1, y1, x2, y2};
  }
  // Needs the new s.window already set, as (1, 1) means its top left corner.
  gotoXY(1, 1);
  s.colour = attribute;
}

void openWindow(int x1, int y1, int x2, int y2, uint8_t attribute, const std::string& title) {
  openWindow(x1, y1, x2, y2, true, attribute, true, attribute, title, attribute, "", attribute);
}

void closeWindow() { popWindow(true); }
void closeWindowKeepScreen() { popWindow(false); }
int windowDepth() { return static_cast<int>(state().windows.size()); }
const WindowFrame* topWindow() {
  // Points into the window vector, so opening or closing a window can leave the pointer invalid.
  return state().windows.empty() ? nullptr : &state().windows.back();
}

const TextWindow& textWindow() { return state().window; }

void setTextWindow(int x1, int y1, int x2, int y2) {
  normalise(x1, y1, x2, y2);
  state().window = {x1, y1, x2, y2};
  gotoXY(1, 1);
}

void gotoXY(int x, int y) {
  const TextWindow& w = state().window;
  // In a text window starting at column 10, x = 3 gives column 12. Positions outside the window
  // stop at its nearest edge.
  int ax = std::clamp(w.x1 + x - 1, w.x1, w.x2);
  int ay = std::clamp(w.y1 + y - 1, w.y1, w.y2);
  scr().setCursor(ax, ay);
}

// A cursor left of the text window reads as 1; there is no upper limit.
int whereX() { return std::max(1, scr().cursorX() - state().window.x1 + 1); }
int whereY() { return std::max(1, scr().cursorY() - state().window.y1 + 1); }

void writeText(const std::string& czech) {
  const std::string text = plat::tr(czech);
  const TextWindow& w = state().window;
  int x = scr().cursorX();
  int y = scr().cursorY();
  for (char c : text) {
    if (x > w.x2) break;
    scr().put(x++, y, {static_cast<uint8_t>(c), state().colour});
  }
  // After a text that reaches the right edge the cursor stays on the last column, so the next
  // writeText starts by overwriting that cell. Nothing wraps to the next row.
  scr().setCursor(std::min(x, w.x2), y);
}

void clearTextWindow() {
  const TextWindow& w = state().window;
  fillRect(w.x1, w.y1, w.x2, w.y2, state().colour);
  gotoXY(1, 1);
}

void clearToLineEnd() {
  const TextWindow& w = state().window;
  int y = scr().cursorY();
  for (int x = scr().cursorX(); x <= w.x2; ++x) scr().put(x, y, {' ', state().colour});
}

uint8_t textColour() { return state().colour; }
void setTextColour(uint8_t attribute) { state().colour = attribute; }

void pushColour(int foreground, int background) {
  pushBounded(state().colours, state().colour);
  // Foreground 15 on background 1 gives 15 + 16 = 0x1F.
  state().colour = static_cast<uint8_t>(foreground + 16 * background);
}

void popColour() {
  auto& c = state().colours;
  if (c.empty()) return;
  state().colour = c.back();
  c.pop_back();
}

void hideCursor() {
  pushBounded(state().cursors, scr().cursorShape());
  scr().setCursorShape(plat::kCursorHidden);
}

void showCursor() {
  // Showing pushes as well, so hideCursor followed by showCursor takes two popCursor calls to get
  // back to the first shape.
  pushBounded(state().cursors, scr().cursorShape());
  scr().setCursorShape(state().startupShape);
}

void popCursor() {
  auto& c = state().cursors;
  // A pop without a matching push changes nothing.
  if (c.empty()) return;
  scr().setCursorShape(c.back());
  c.pop_back();
}

}  // namespace merak
