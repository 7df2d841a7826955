/*
 * Draws the channel menu bar over the channel list, runs its ten items on task.currentChannel, and
 * sets the trigger channel and band. channelTableMenu loops over bar, list and key, hands the
 * chosen position to runMenuItem, and then brings the current channel back into the table. The
 * sample store is laid out on entry and again on leaving, both times only while there is no data.
 * Copying goes through copyChannelRecord, which leaves the target its own samples and buffer.
 */
#include "shell/channel_table.h"

#include <algorithm>

#include "task/acquisition_services.h"
#include "platform/language.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "text/number_text.h"
#include "ui/pick_list.h"
#include "ui/screen.h"
#include "task/task_texts.h"
#include "ui/menu_positions.h"
#include "acquisition/channel_dialog.h"
#include "acquisition/oscilloscope.h"
#include "acquisition/digital_meter.h"
#include "processing/data_view.h"
#include "graphs/channel_view.h"
#include "ui/task_summary.h"
#include "ui/channel_list.h"
#include "ui/help.h"

namespace merak {

const std::string kChannelMenuText =
    " Parametry Analog  Novy_kanal Vloz Zrus Kopiruj  Osciloskop Data Graf  Cisl.mer.";

namespace {

constexpr int kMenuItems = 10;
// Letter n selects case n of runMenuItem and item n of kChannelMenuText; K is the sixth letter and
// copies channels.
const std::string kItemLetters = "PANVZKODGC";
// M is accepted as the list's exit key but has no item; it does nothing.
const std::string kMenuExitKeys = std::string("\x04\r\x13\x1b") + "ACDGKMNOPVZ";

// Paints the whole row first and then the items over it. Item n runs from starts[n - 1] up to
// starts[n], the last one to the end of the padded row. Offsets in the text count from 0 and
// screen columns from 1, hence i + 1.
void drawMenuBar(int position) {
  const std::string translated = plat::tr(kChannelMenuText);
  const std::string text = padRight(translated, kScreenColumns);
  const std::vector<int> starts = menuBarItems(translated);
  for (int i = 0; i < kScreenColumns; ++i) putCell(i + 1, 1, static_cast<uint8_t>(text[i]), attr::window);
  for (int n = 1; n <= static_cast<int>(starts.size()); ++n) {
    int end = n < static_cast<int>(starts.size()) ? starts[n] : static_cast<int>(text.size());
    // Only the first capital of an unselected item gets the hot colour; the selected item has one
    // colour throughout.
    bool hotDone = false;
    for (int i = starts[n - 1]; i < end; ++i) {
      char c = text[i];
      if (c == ' ') continue;
      uint8_t a = attr::window;
      if (n == position) {
        a = attr::selected;
      } else if (!hotDone && c >= 'A' && c <= 'Z') {
        a = attr::hot;
        hotDone = true;
      }
      putCell(i + 1, 1, static_cast<uint8_t>(c), a);
    }
  }
}

void rowOneText(const std::string& text) {
  putText(1, 1, padRight(text, kScreenColumns), attr::window);
}

void copyChannels() {
  // A copy by value, so the source stays the same whichever targets are chosen, its own row
  // included.
  const ChannelRecord source = task.channelTable[task.currentChannel];
  rowOneText(" kopirovani vybranych parametru do zvolenych kanalu");
  statusLine("Vyber umisteni kopie kanalu v tabulce. Enter=potvrzeni ...");
  // A separate cursor: choosing targets leaves task.currentChannel where it was. Each Enter copies
  // once more until another key ends the loop.
  int target = task.currentChannel;
  for (;;) {
    uint8_t k = 0;
    chooseChannel(target, k, "\r\x1b");
    if (k != key::enter) break;
    copyChannelRecord(source, target);
    drawChannelList(target, attr::screen, attr::listHighlight);
  }
  selectViewChannel(task.currentChannel);
  converterAction(converterOp::recheckMaxRate);
}

void runMenuItem(int item) {
  const int ch = task.currentChannel;
  switch (item) {
    case 1: {
      uint8_t k = 0;
      // The dialog comes back with a different key after a level was measured, and is then opened
      // again; PgUp, PgDn and Esc end it.
      do {
        rowOneText(" [Ctrl T] testuje cejchovni a triggerove hodnoty merenim");
        k = runChannelParameterDialog(ch, [](int c) { return runSignalView(c, false); });
      } while (k != key::pgUp && k != key::pgDn && k != key::esc);
      task.taskModified = true;
      break;
    }
    case 2: converterAction(converterOp::channelInputsDialog); break;
    case 3:
      // The table limit is tested first, so a full table raises no question. With 5 channels the
      // new one is inserted as number 6 and then made current.
      if (task.adChannelCount < kMaxAdChannels && confirm(task.sampleCount, 1)) {
        insertChannel(task.adChannelCount + 1);
        task.currentChannel = task.adChannelCount;
      }
      break;
    case 4:
      // An excitation channel has no place in the AD table to insert at.
      if (task.adChannelCount < kMaxAdChannels && ch >= 1 && confirm(task.sampleCount, 1))
        insertChannel(ch);
      break;
    case 5:
      // At least one AD channel must remain. channelTableMenu pulls the cursor back if the last
      // row was the one deleted.
      if (task.adChannelCount > 1 && ch >= 1 && confirm(1, 0)) deleteChannel(ch);
      break;
    case 6: copyChannels(); break;
    case 7:
      if (ch >= 1) {
        openWindow(1, 1, kScreenColumns, kScreenRows, true, attr::screen, false, attr::screen, "",
                   attr::screen, "", attr::screen);
        runSignalView(ch, true);
        closeWindow();
      }
      break;
    case 8: showChannelNumbers(ch); break;
    case 9: openChannelGraph(ch); break;
    case 10: runDigitalMeterOn(ch); break;
    default: break;
  }
}

// A pick list longer than the screen: the same look, scrolled through a window of `visible`
// rows. Returns the chosen item, -1 for Esc.
int scrolledPick(int x, int y, const std::string& text, int width, int visible, int position) {
  // The text is a run of items of exactly width characters, so item n starts at (n - 1) * width.
  const int count = pickListCount(text, width);
  position = std::clamp(position, 1, count);
  for (;;) {
    // Keeps the chosen item near the middle and the window inside the list. With 30 items and 21
    // rows, position 15 shows items 5 to 25, and position 30 shows 10 to 30. The inner max keeps
    // the upper bound from falling below 1 when the list is shorter than the window, which
    // std::clamp does not allow.
    int first = std::clamp(position - visible / 2, 1, std::max(1, count - visible + 1));
    for (int r = 0; r < visible; ++r) {
      int n = first + r;
      std::string item = n <= count ? text.substr(static_cast<size_t>((n - 1) * width),
                                                  static_cast<size_t>(width))
                                    : std::string(static_cast<size_t>(width), ' ');
      for (int i = 0; i < width; ++i) {
        char c = item[static_cast<size_t>(i)];
        uint8_t a = n == position ? attr::selected : (c >= 'A' && c <= 'Z') ? attr::hot : attr::window;
        putCell(x + i, y + r, static_cast<uint8_t>(c), a);
      }
    }
    int dx = 0, dy = 0;
    uint8_t k = 0;
    bool fresh = false;
    readNavigationBurst(count, visible - 1, dx, dy, k, "\r\x1b", fresh);
    if (k == key::esc) return -1;
    if (k == key::enter) return position;
    uint8_t up = static_cast<uint8_t>(std::toupper(lastRawKey));
    // A letter counts only when the burst held no vertical movement. It picks the first item
    // containing that capital and returns at once, as Enter would: with width 13, a capital found
    // at offset 40 gives 40 / 13 + 1 = item 4.
    if (dy == 0 && up >= 'A' && up <= 'Z') {
      size_t found = text.find(static_cast<char>(up));
      if (found != std::string::npos) return static_cast<int>(found) / width + 1;
    }
    position = std::clamp(position + dy, 1, count);
  }
}

}  // namespace

// Builds the result in a local copy and assigns it in one step, so source may refer to the dst
// record itself.
void copyChannelRecord(const ChannelRecord& source, int dst) {
  ChannelRecord& target = task.channelTable[dst];
  ChannelRecord copy = source;
  // The target keeps its own samples, so it must keep the segment that holds them.
  copy.sampleSegment = target.sampleSegment;
  // Bits under the mask come from the source, the others stay the target's. With mask 0x0F, target
  // 0xA3 and source 0x57 the result is 0xA7.
  copy.controlWord = static_cast<uint16_t>((target.controlWord & ~converterFacts.controlInputMask) |
                                           (source.controlWord & converterFacts.controlInputMask));
  // The buffer was carved for the target's capacity, and the extremes describe its samples.
  copy.bufferCapacity = target.bufferCapacity;
  copy.definedCount = target.definedCount;
  copy.dataMax = target.dataMax;
  copy.dataMin = target.dataMin;
  target = copy;
  task.taskModified = true;
}

void channelTableMenu() {
  HelpScope help(HelpTopic::channelTable);
  if (!haveData()) layoutSampleStore();
  converterAction(converterOp::checkChannels);
  if (menuPositions.channelMenu < 1 || menuPositions.channelMenu > kMenuItems) menuPositions.channelMenu = 1;
  bool redraw = false;
  for (;;) {
    if (redraw) drawTaskSummary();
    redraw = false;
    statusLine("Kanaly: \x18\x19  1..9 P A N V Z K O D G  Enter", attr::window);
    drawMenuBar(menuPositions.channelMenu);
    uint8_t k = 0;
    chooseChannel(task.currentChannel, k, kMenuExitKeys);
    if (k == key::esc) break;
    if (k == key::right) {
      // Steps right with wrap: 10 % 10 + 1 is 1.
      menuPositions.channelMenu = menuPositions.channelMenu % kMenuItems + 1;
      continue;
    }
    if (k == key::left) {
      // Steps left with wrap; adding kMenuItems first keeps the remainder from going negative.
      // From 1 it gives 9 % 10 + 1 = 10, from 5 it gives 13 % 10 + 1 = 4.
      menuPositions.channelMenu = (menuPositions.channelMenu + kMenuItems - 2) % kMenuItems + 1;
      continue;
    }
    size_t letter = kItemLetters.find(static_cast<char>(k));
    if (letter != std::string::npos) {
      menuPositions.channelMenu = static_cast<int>(letter) + 1;
      // A letter moves the bar and then runs its item as Enter does.
      k = key::enter;
    }
    if (k != key::enter) continue;
    runMenuItem(menuPositions.channelMenu);
    // Deleting may have shortened the table below the cursor.
    if (task.currentChannel > task.adChannelCount) task.currentChannel = task.adChannelCount;
    redraw = true;
  }
  if (!haveData()) layoutSampleStore();
}

// The list has the undefined entry as item 1 and channel n as item n + 1, so positions and channel
// numbers differ by one throughout. Esc gives a position below 1 and changes nothing.
void triggerSetting() {
  // Must stay 13 characters wide in every language, as the lists cut the text into items of that
  // width.
  std::string items = plat::tr(" nedefinovan ");
  for (int k = 1; k <= task.adChannelCount; ++k)
    items += alignText(plat::tr("Kanal c. ") + intText(k, 2), 13, 1);
  const int count = task.adChannelCount + 1;
  CellBuffer row25;
  saveRow(kStatusRow, row25);
  statusLine("Vyber triggerovany kanal ze seznamu ...");
  // A stored trigger channel beyond the present table falls back to the last item.
  int p = std::clamp(task.triggerChannel + 1, 1, count);
  // A long channel list does not fit below row 5: it scrolls in a window of the screen's height.
  const bool fits = task.adChannelCount + 7 <= kStatusRow - 1;
  if (fits) {
    openWindow(5, 5, 21, task.adChannelCount + 7, attr::window, "");
    pickList(7, 6, items, 13, attr::window, attr::selected, attr::hot, p);
  } else {
    openWindow(5, 2, 21, kStatusRow - 1, attr::window, "");
    p = scrolledPick(7, 3, items, 13, kStatusRow - 4, p);
  }
  if (p > 1) task.triggerChannel = static_cast<int16_t>(p - 1);
  // Mode 0 is what marks the trigger as undefined; triggerChannel keeps its old number.
  if (p == 1) task.triggerMode = 0;
  if (p > 0) task.taskModified = true;
  if (p > 1) {
    statusLine("Zadej pasmo aktivity triggeru vzhledem k hladinam");
    // In the unscrolled list channel n stands in row n + 6, so the band window opens beside it.
    // The limit keeps its four rows above the status row.
    const int top = std::min(task.triggerChannel + 6, kStatusRow - 4);
    openWindow(19, top, 37, top + 3, attr::window, " aktivni pro ");
    // An undefined trigger (mode 0) starts on the first band.
    int band = std::clamp<int>(task.triggerMode, 1, 2);
    pickList(21, top + 1, " vnitrni pasmo  vnejsi  pasmo ", 15, attr::window, attr::selected,
             attr::hot, band);
    if (band > 0) {
      task.triggerMode = static_cast<int16_t>(band);
      task.taskModified = true;
    }
    closeWindow();
  }
  closeWindow();
  restoreRow(kStatusRow, row25);
}

}  // namespace merak
