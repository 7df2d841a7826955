/*
 * Draws the window of channels around the current one and lets the user move through it. Channel
 * numbers run from 1 - task.daChannelCount to task.adChannelCount, so numbers below 1 are the
 * excitation channels. The chooser changes the caller's channel while the cursor moves and hands
 * the final one to selectViewChannel when an exit key ends the loop.
 */
#include "ui/channel_list.h"

#include <algorithm>

#include "task/acquisition_services.h"
#include "task/task.h"
#include "task/task_texts.h"
#include "text/number_text.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace merak {

// The fixed columns take 61 characters before the hardware text; drawChannelList cuts the row to
// the screen.
std::string channelRowText(int e) {
  if (e > task.adChannelCount) return intText(e, 3) + "   " + padRight("nedefinovan", 70);
  std::string t = e >= 1 ? intText(e, 3) : " B" + std::to_string(daChannelNumber(e));
  t += task.triggerMode > 0 && e == task.triggerChannel ? " Tr " : "    ";
  t += padRight(task.channelTable[e].name, 32);
  t += padRight(channelRangeText(e, false), 21);
  t += ' ';
  std::string hardware;
  describeChannel(hardware, 1, e);
  return t + hardware;
}

// The current channel stands in the fifth row where possible. With 16 inputs and 2 excitation
// channels, channel 10 gives first 6, channel 16 gives 9 and channel -1 gives -1. The lower limit
// is applied last, so a short table starts at its first channel and leaves blank rows below.
int channelListFirst(int current) {
  int first = std::min(current - 4, task.adChannelCount - (kChannelListRows - 1));
  return std::max(first, 1 - task.daChannelCount);
}

void drawChannelList(int current, uint8_t normalAttr, uint8_t highlightAttr) {
  const int first = channelListFirst(current);
  for (int i = 0; i < kChannelListRows; ++i) {
    const int ch = first + i;
    const int y = kChannelListTop + i;
    putCell(1, y, 0xB3, normalAttr);
    std::string text = ch <= task.adChannelCount ? channelRowText(ch) : std::string();
    putText(2, y, padRight(text, kScreenColumns - 2), ch == current ? highlightAttr : normalAttr);
    putCell(kScreenColumns, y, 0xB3, normalAttr);
  }
}

void chooseChannel(int& channel, uint8_t& exitKey, const std::string& exitKeys) {
  const int lo = 1 - task.daChannelCount, hi = task.adChannelCount;
  openWindow(1, kChannelListTop, kScreenColumns, kChannelListTop + 9, false, attr::screen, false,
             attr::screen, "", attr::screen, "", attr::screen);
  if (channel < lo || channel > hi) channel = 1;
  if (!keyPressed()) drawChannelList(channel, attr::screen, attr::listHighlight);
  const std::string burstKeys = exitKeys + "123456789";
  for (;;) {
    int dx = 0, dy = 0;
    uint8_t k = 0;
    bool fresh = false;
    // Home and End span the whole table, excitation channels included.
    readNavigationBurst(hi - lo + 1, 1, dx, dy, k, burstKeys, fresh);
    const bool isExit = k != 0 && exitKeys.find(static_cast<char>(k)) != std::string::npos;
    const bool digit = k >= '1' && k <= '9';
    // Without movement, a digit or an exit key there is nothing to do.
    if (dy == 0 && !isExit && !digit) continue;
    // A digit takes precedence over movement and is clamped like it: 9 with six inputs selects
    // channel 6.
    int next = digit ? k - '0' : channel + dy;
    next = std::clamp(next, lo, hi);
    if (next != channel) {
      channel = next;
      drawChannelList(channel, attr::screen, attr::listHighlight);
    }
    // This is tested after the move, so movement reported together with the exit key still counts.
    if (isExit) {
      exitKey = k;
      break;
    }
  }
  closeWindowKeepScreen();
  selectViewChannel(channel);
}

// The 16-bit variable is updated only after the list has closed, not while the cursor moves.
void chooseChannel(int16_t& channel, uint8_t& exitKey, const std::string& exitKeys) {
  int ch = channel;
  chooseChannel(ch, exitKey, exitKeys);
  channel = static_cast<int16_t>(ch);
}

}  // namespace merak
