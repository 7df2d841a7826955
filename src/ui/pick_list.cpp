/*
 * Shows vertical pick lists and runs their key loops. The items are equal slices of one translated
 * string, with no separators, and Geometry maps an item and column to a character and a screen
 * cell. pickList uses the capitals in the items as hot letters and ends on Enter, Esc or such a
 * letter; pickListHot takes one letter per item from a second string and ends on those or on the
 * caller's exit keys. pickListFrame only opens a window sized for a list and draws no items.
 */
#include "ui/pick_list.h"

#include <algorithm>
#include <cctype>

#include "ui/keys.h"
#include "platform/language.h"
#include "ui/screen.h"
#include "ui/help.h"

namespace merak {
namespace {

bool isCapital(char c) { return c >= 'A' && c <= 'Z'; }
char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// Corrects a single step past either end and needs a count of at least 1; empty lists never get
// this far.
int wrap(int position, int count) {
  if (position < 1) return count;
  if (position > count) return 1;
  return position;
}

// Moves position for Up, Down, Home or End; false for any other key.
bool move(uint8_t k, int count, int& position) {
  switch (k) {
    case key::up: position = wrap(position - 1, count); return true;
    case key::down: position = wrap(position + 1, count); return true;
    case key::home: position = 1; return true;
    case key::end: position = count; return true;
    default: return false;
  }
}

struct Geometry {
  int x, y;
  const std::string& text;
  int width;

  // n counts from 1 and i from 0: with width 10, column 4 of item 3 is character 24. There is no
  // range check, so n must not exceed pickListCount.
  char at(int n, int i) const { return text[static_cast<size_t>((n - 1) * width + i)]; }
  void put(int n, int i, uint8_t a) const {
    putCell(x + i, y + n - 1, static_cast<uint8_t>(at(n, i)), a);
  }
};

// Without items there is nothing to move to: only Enter (0) and Esc (-1) end the list.
int emptyList() {
  for (;;) {
    uint8_t k = readCommandKey();
    if (k == key::esc) return -1;
    if (k == key::enter) return 0;
  }
}

}  // namespace

int pickListCount(const std::string& text, int width) {
  // An incomplete last item does not count: 25 characters at width 10 make 2 items. A width of 0
  // or less yields 0, which avoids the division and sends the callers into their empty-list
  // branch.
  return width > 0 ? static_cast<int>(text.size()) / width : 0;
}

void pickList(int x, int y, const std::string& czech, int width, uint8_t normalAttr,
              uint8_t selectedAttr, uint8_t hotAttr, int& position) {
  // Declared before the empty-list check so that it is in scope for that wait as well as for the
  // main loop.
  HelpScope help(HelpTopic::menu);
  const std::string text = plat::tr(czech);
  const int count = pickListCount(text, width);
  if (count == 0) {
    position = emptyList();
    return;
  }
  const bool arrows = selectedAttr != normalAttr;
  const bool hot = hotAttr != normalAttr;
  const Geometry g{x, y, text, width};
  // A remembered position may lie outside this list; it is moved to the nearest end. The bounds
  // are valid only because count is at least 1 here.
  position = std::clamp(position, 1, count);
  auto draw = [&] {
    for (int n = 1; n <= count; ++n)
      for (int i = 0; i < width; ++i) {
        uint8_t a = isCapital(g.at(n, i)) ? hotAttr : normalAttr;
        // The selection covers the full width, blanks and capitals included.
        if (arrows && n == position) a = selectedAttr;
        g.put(n, i, a);
      }
  };
  draw();
  // Only complete items count when a hot letter is looked up.
  const std::string items = text.substr(0, static_cast<size_t>(count * width));
  for (;;) {
    uint8_t k = static_cast<uint8_t>(std::toupper(readCommandKey()));
    if (k == key::esc) {
      position = -1;
      return;
    }
    if (k == key::enter) return;
    if (arrows && move(k, count, position)) {
      draw();
      continue;
    }
    if (hot && isCapital(static_cast<char>(k))) {
      size_t found = items.find(static_cast<char>(k));
      if (found != std::string::npos) {
        // Integer division turns the offset into an item: a capital found at 23 with width 10
        // belongs to item 3. When several items contain the letter, the first one is chosen.
        position = static_cast<int>(found) / width + 1;
        draw();
        return;
      }
    }
  }
}

void pickListHot(int x, int y, const std::string& czech, int width, const std::string& czechHot,
                 const std::string& exitKeys, int flags, uint8_t normalAttr, uint8_t selectedAttr,
                 uint8_t hotAttr, uint8_t& lastKey, int& state) {
  HelpScope help(HelpTopic::menu);
  const std::string text = plat::tr(czech), hotLetters = plat::tr(czechHot);
  const int count = pickListCount(text, width);
  const bool arrows = (flags & barFlag::arrows) != 0;
  const bool hot = (flags & barFlag::hotLetters) != 0;
  const bool selectedOnly = (flags & barFlag::selectedOnly) != 0;
  auto isExit = [&](uint8_t k) {
    // Extended keys without a code arrive as 0 and must not end the list.
    return k != 0 && exitKeys.find(static_cast<char>(k)) != std::string::npos;
  };
  if (count == 0) {
    for (;;) {
      uint8_t k = readCommandKey();
      uint8_t up = static_cast<uint8_t>(std::toupper(k));
      if (isExit(k) || isExit(up)) {
        // Reports the key as typed if it is listed, otherwise its upper-case form. state is left
        // as it was, since there is no item to choose.
        lastKey = isExit(k) ? k : up;
        return;
      }
    }
  }
  // A blank in hotLetters leaves its item without a hot letter.
  auto hotOf = [&](int n) -> char {
    if (n > static_cast<int>(hotLetters.size())) return 0;
    char h = upper(hotLetters[static_cast<size_t>(n - 1)]);
    return h == ' ' ? 0 : h;
  };
  const Geometry g{x, y, text, width};
  auto drawItem = [&](int n, int position) {
    const char h = hotOf(n);
    bool hotDone = false;
    for (int i = 0; i < width; ++i) {
      char c = g.at(n, i);
      uint8_t a = normalAttr;
      if (arrows && n == position) {
        a = selectedAttr;
      } else if (!hotDone && h != 0 && upper(c) == h) {
        a = hotAttr;
      }
      // Just the first match in the item gets hotAttr; later ones, in either case, stay normal.
      if (h != 0 && upper(c) == h) hotDone = true;
      g.put(n, i, a);
    }
  };
  auto drawAll = [&](int position) {
    for (int n = 1; n <= count; ++n) drawItem(n, position);
  };
  state = std::clamp(state, 1, count);
  // With selectedOnly the other rows are not painted, so the caller's screen content stays in
  // them.
  if (selectedOnly) drawItem(state, state);
  else drawAll(state);
  int shown = state;
  for (;;) {
    uint8_t k = readCommandKey();
    uint8_t up = static_cast<uint8_t>(std::toupper(k));
    bool done = false;
    // A movement key listed in exitKeys moves first and then also ends the loop at the exit test
    // below.
    if (arrows && move(k, count, state)) {
      // moved: redrawn below
    } else if (hot && up != 0 && up != ' ') {
      for (int n = 1; n <= count; ++n) {
        // With duplicate letters the first item wins. The choice is reported as Enter whether or
        // not exitKeys lists Enter, and it takes precedence over an exit key of the same letter.
        if (hotOf(n) == static_cast<char>(up)) {
          state = n;
          lastKey = key::enter;
          done = true;
          break;
        }
      }
    }
    if (!done && (isExit(k) || isExit(up))) {
      lastKey = isExit(k) ? k : up;
      done = true;
    }
    // While more keys wait, painting is put off so that a held arrow keeps pace; the last position
    // is painted before returning. shown is the row that still carries the highlight and must be
    // repainted.
    if (state != shown && (done || !keyPressed())) {
      if (selectedOnly) {
        drawItem(shown, state);
        drawItem(state, state);
      } else {
        drawAll(state);
      }
      shown = state;
    }
    if (done) return;
  }
}

void pickListFrame(int x, int y, int width, int rows, const std::string& title,
                   const std::string& bottomText, uint8_t attribute) {
  // Keeps the window's left column from going below 0 and its top row below 1.
  x = std::max(x, 2);
  y = std::max(y, 2);
  // The window leaves one row above and below the list and two columns on each side: 4 rows of
  // width 20 at column 10, row 5 give a window from column 8, row 4 to column 31, row 9.
  openWindow(x - 2, y - 1, x + width + 1, y + rows, true, attribute, true, attribute, title,
             attribute, bottomText, attribute);
}

}  // namespace merak
