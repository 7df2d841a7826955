/*
 * Draws one-row menu bars and runs their key loops. The translated text is split into items by
 * menuBarItems, and those 0-based offsets drive the colouring, the arrow movement and the step
 * from a hot letter to its item, while positions count from 1. menuBar takes the capitals in the
 * text as hot letters and ends on Enter, Esc or such a letter; menuBarHot gets its letters in a
 * separate string and ends on those or on the caller's exit keys. Nothing is kept between calls,
 * so the outcome travels back through the reference parameters.
 */
#include "ui/menu_bar.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "platform/clock.h"
#include "text/number_text.h"
#include "platform/language.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace merak {
namespace {

bool isCapital(char c) { return c >= 'A' && c <= 'Z'; }
char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// The item (1-based) the character at offset belongs to.
int itemAt(const std::vector<int>& starts, int offset) {
  // Blanks after an item still count as part of it, and 0 means the offset lies before the first
  // item. With starts {1, 7}, offset 0 gives 0, offset 6 gives 1 and offset 7 gives 2.
  int item = 0;
  for (size_t i = 0; i < starts.size() && starts[i] <= offset; ++i) item = static_cast<int>(i) + 1;
  return item;
}

// Handles a single step past either end; count must be at least 1, which the callers ensure by
// treating an empty bar separately.
int wrap(int position, int count) {
  if (position < 1) return count;
  if (position > count) return 1;
  return position;
}

// Moves position for an arrow, Home or End; false for any other key.
bool move(uint8_t k, int count, int& position) {
  switch (k) {
    case key::left: position = wrap(position - 1, count); return true;
    case key::right: position = wrap(position + 1, count); return true;
    case key::home: position = 1; return true;
    case key::end: position = count; return true;
    default: return false;
  }
}

// Offsets [begin, end) of item n.
std::pair<int, int> itemSpan(const std::vector<int>& starts, int textSize, int n) {
  // n must lie in 1..starts.size(). The last item has no successor, so it runs to the end of the
  // text.
  int begin = starts[n - 1];
  int end = n < static_cast<int>(starts.size()) ? starts[n] : textSize;
  return {begin, end};
}

// Holds references to the text, offsets and hot letters, so it must not outlive the strings and
// vector it was built from.
struct HotBar {
  int x, y;
  const std::string& text;
  const std::vector<int>& starts;
  const std::string& hotLetters;
  bool highlight;
  uint8_t normalAttr, selectedAttr, hotAttr;

  void drawItem(int n, int position) const {
    auto [begin, end] = itemSpan(starts, static_cast<int>(text.size()), n);
    // An item beyond the end of hotLetters gets 0, which switches its hot colouring off.
    char hot = n <= static_cast<int>(hotLetters.size()) ? upper(hotLetters[n - 1]) : 0;
    bool hotDone = false;
    for (int i = begin; i < end; ++i) {
      char c = text[i];
      uint8_t a = normalAttr;
      if (c != ' ') {
        if (highlight && n == position) {
          a = selectedAttr;
        } else if (!hotDone && hot != 0 && upper(c) == hot) {
          a = hotAttr;
        }
        // Only the first match in an item is coloured, in either case: with hot letter A, "Data"
        // shows its first a in hotAttr and the second in normalAttr.
        if (hot != 0 && upper(c) == hot) hotDone = true;
      }
      putCell(x + i, y, static_cast<uint8_t>(c), a);
    }
  }
  void drawAll(int position) const {
    // The blanks in front of the first item belong to no item and are painted here. front() needs
    // at least one item.
    for (int i = 0; i < starts.front(); ++i) putCell(x + i, y, ' ', normalAttr);
    for (int n = 1; n <= static_cast<int>(starts.size()); ++n) drawItem(n, position);
  }
};

}  // namespace

std::vector<int> menuBarItems(const std::string& text) {
  std::vector<int> starts;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] != ' ' && (i == 0 || text[i - 1] == ' ')) starts.push_back(static_cast<int>(i));
  return starts;
}

void menuBar(int x, int y, const std::string& czech, uint8_t normalAttr, uint8_t selectedAttr,
             uint8_t hotAttr, int& position) {
  const std::string text = plat::tr(czech);
  std::vector<int> starts = menuBarItems(text);
  int count = static_cast<int>(starts.size());
  // Passing the same attribute twice is how a caller turns a feature off: no highlight means no
  // arrow movement, and no hot colour means no hot letters.
  bool arrows = selectedAttr != normalAttr;
  bool hot = hotAttr != normalAttr;
  // An empty bar must not reach the clamp below, whose bounds would be 1 and 0. Enter answers 0
  // here because there is no item to report.
  if (count == 0) {
    for (;;) {
      uint8_t k = readCommandKey();
      if (k == key::esc) { position = -1; return; }
      if (k == key::enter) { position = 0; return; }
    }
  }
  position = std::clamp(position, 1, count);
  auto draw = [&] {
    int sel = arrows ? position : 0;
    for (size_t i = 0; i < text.size(); ++i) {
      char c = text[i];
      uint8_t a = normalAttr;
      if (c != ' ') {
        if (isCapital(c)) a = hotAttr;
        if (sel != 0 && itemAt(starts, static_cast<int>(i)) == sel) a = selectedAttr;
      }
      putCell(x + static_cast<int>(i), y, static_cast<uint8_t>(c), a);
    }
  };
  draw();
  for (;;) {
    // Upper-casing lets a lower-case letter match a capital in the text and leaves the control
    // codes in namespace key unchanged.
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
      // The first occurrence in the whole text decides, so in "File Filter" the key F reaches item
      // 1 and never item 2.
      size_t at = text.find(static_cast<char>(k));
      if (at != std::string::npos) {
        position = itemAt(starts, static_cast<int>(at));
        draw();
        return;
      }
    }
  }
}

void menuBarHot(int x, int y, const std::string& czech, const std::string& czechHot,
                const std::string& exitKeys, int flags, uint8_t normalAttr, uint8_t selectedAttr,
                uint8_t hotAttr, uint8_t& lastKey, int& position) {
  const std::string text = plat::tr(czech), hotLetters = plat::tr(czechHot);
  std::vector<int> starts = menuBarItems(text);
  int count = static_cast<int>(starts.size());
  bool arrows = (flags & barFlag::arrows) != 0;
  bool hot = (flags & barFlag::hotLetters) != 0;
  bool selectedOnly = (flags & barFlag::selectedOnly) != 0;
  // Zero is what readCommandKey returns for extended keys without a code, so it must not count as
  // an exit key.
  auto isExit = [&](uint8_t k) {
    return k != 0 && exitKeys.find(static_cast<char>(k)) != std::string::npos;
  };
  if (count == 0) {
    for (;;) {
      uint8_t k = readCommandKey();
      uint8_t up = static_cast<uint8_t>(std::toupper(k));
      if (isExit(k) || isExit(up)) {
        // The key as typed takes precedence over its upper-case form: with exitKeys "Q", typing q
        // reports Q. position stays untouched when there are no items.
        lastKey = isExit(k) ? k : up;
        return;
      }
    }
  }
  position = std::clamp(position, 1, count);
  HotBar bar{x, y, text, starts, hotLetters, arrows, normalAttr, selectedAttr, hotAttr};
  // With selectedOnly the other items are not painted at all, so whatever the row already shows
  // stays there.
  if (selectedOnly) bar.drawItem(position, position);
  else bar.drawAll(position);
  int shown = position;
  for (;;) {
    uint8_t k = readCommandKey();
    uint8_t up = static_cast<uint8_t>(std::toupper(k));
    bool done = false;
    // A movement key still goes through the exit test below, so an arrow listed in exitKeys both
    // moves and ends the loop.
    if (arrows && move(k, count, position)) {
      // moved: redrawn below
    } else if (hot && up != 0) {
      for (int n = 1; n <= count && n <= static_cast<int>(hotLetters.size()); ++n) {
        // The first item with the letter wins. The loop then ends as Enter even if exitKeys does
        // not list Enter, and the exit test is skipped.
        if (upper(hotLetters[n - 1]) == static_cast<char>(up)) {
          position = n;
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
    // Painting waits while more keys are queued, so a held arrow does not lag behind, but the
    // final position is painted before returning. shown remembers the item last painted as
    // selected.
    if (position != shown && (done || !keyPressed())) {
      if (selectedOnly) {
        // shown differs from position here, so this call paints the old item without its
        // highlight.
        bar.drawItem(shown, position);
        bar.drawItem(position, position);
      } else {
        bar.drawAll(position);
      }
      shown = position;
    }
    if (done) return;
  }
}

void drawMenuBarRow(const std::string& text, int position) {
  // Padding first makes the row exactly kScreenColumns long, which keeps the indexing below in
  // range; the added blanks start no new item.
  const std::string row = padRight(plat::tr(text), kScreenColumns);
  const std::vector<int> starts = menuBarItems(row);
  for (int i = 0; i < kScreenColumns; ++i) {
    const char c = row[static_cast<size_t>(i)];
    uint8_t a = attr::window;
    if (c != ' ') {
      if (c >= 'A' && c <= 'Z') a = attr::hot;
      int item = 0;
      for (size_t n = 0; n < starts.size() && starts[n] <= i; ++n) item = static_cast<int>(n) + 1;
      if (item == position) a = attr::selected;
    }
    putCell(i + 1, 1, static_cast<uint8_t>(c), a);
  }
}

}  // namespace merak
