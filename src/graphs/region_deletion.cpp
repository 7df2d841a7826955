#include "graphs/region_deletion.h"

#include <algorithm>
#include <span>
#include <sstream>

#include "platform/language.h"
#include "platform/timer_tick.h"
#include "task/task.h"
#include "ui/messages.h"
#include "ui/number_text.h"
#include "ui/pick_list.h"
#include "ui/screen.h"

namespace merak {

namespace {

const char* const kDeletionItems =
    " v soucasnem Vybranem useku  Mimo soucasny vybrany usek  splnujicich podm. Triggeru  "
    "Nesplnujicich podm. trigg. ";
constexpr int kItemWidth = 28;

// The measured channels' first..last cut to the samples held; false when nothing is left of it.
// The callers promise a valid block; a stale one must still never move memory outside a channel.
bool measuredRange(int32_t& first, int32_t& last, int32_t& length) {
  int64_t held = std::max<int32_t>(task.sampleCount, 0);
  for (int k = 1; k <= task.adChannelCount; ++k)
    held = std::min<int64_t>(held, static_cast<int64_t>(channelSamples(k).size()));
  if (held <= 0) return false;
  first = std::max<int32_t>(first, 0);
  last = static_cast<int32_t>(std::min<int64_t>(last, held - 1));
  length = static_cast<int32_t>(held);
  return first <= last;
}

bool triggerUsable() {
  return task.triggerMode > 0 && task.triggerChannel >= 1 &&
         task.triggerChannel <= task.adChannelCount;
}

// The measured view after a cut: the new length and the block within it; the task is changed.
// A record cut to nothing holds no data.
void settleMeasured() {
  task.viewSampleCount = task.sampleCount;
  // clampBlock takes the measured block from here when an excitation channel was viewed last.
  task.adBlockStart = task.blockStart;
  task.adBlockEnd = task.blockEnd;
  clampBlock(1);
  task.taskModified = true;
  if (task.sampleCount <= 0) clearData();
}

// Moves first..last of ch's samples to the front (keep) or closes them up (drop); the new length.
int32_t cutSamples(std::span<int16_t> s, int32_t length, int32_t first, int32_t last, bool keep) {
  if (keep) {
    std::copy(s.begin() + first, s.begin() + last + 1, s.begin());
    return last - first + 1;
  }
  std::copy(s.begin() + last + 1, s.begin() + length, s.begin() + first);
  return length - (last - first + 1);
}

void cutMeasured(int32_t first, int32_t last, bool keep) {
  int32_t length = 0;
  if (!measuredRange(first, last, length)) return;
  int32_t remaining = length;
  for (int k = 1; k <= task.adChannelCount; ++k)
    remaining = cutSamples(channelSamples(k), length, first, last, keep);
  task.sampleCount = remaining;
  task.blockStart = 0;
  task.blockEnd = remaining - 1;
  settleMeasured();
}

void cutExcitation(int16_t ch, int32_t first, int32_t last, bool keep) {
  if (ch > 0 || !ChannelTable::valid(ch)) return;
  auto s = channelSamples(ch);
  const int32_t length =
      static_cast<int32_t>(std::min<int64_t>(task.viewSampleCount, static_cast<int64_t>(s.size())));
  first = std::max<int32_t>(first, 0);
  last = std::min<int32_t>(last, length - 1);
  if (length <= 0 || first > last) return;
  // The tick plays this buffer: it must never see the new length before the samples.
  plat::InterruptGuard guard;
  int32_t remaining = cutSamples(s, length, first, last, keep);
  // A buffer is never empty: the player wraps at its defined count.
  task.viewSampleCount = std::max<int32_t>(remaining, 1);
  clampBlock(ch);
  task.channelTable[ch].definedCount = task.viewSampleCount;
  task.taskModified = true;
}

void cutByTrigger(int32_t first, int32_t last, bool dropMatching) {
  int32_t length = 0;
  if (!triggerUsable() || !measuredRange(first, last, length)) return;
  std::span<int16_t> channels[kMaxAdChannels];
  for (int k = 1; k <= task.adChannelCount; ++k) channels[k - 1] = channelSamples(k);
  const auto trigger = channels[task.triggerChannel - 1];
  int32_t d = first;
  int32_t s = first;
  // One pass over the trigger channel decides for every channel, so its level is read at s
  // before anything is copied.
  for (; s <= last; ++s) {
    bool stays = meetsTriggerCondition(trigger[static_cast<size_t>(s)]) != dropMatching;
    if (!stays) continue;
    for (int k = 0; k < task.adChannelCount; ++k) channels[k][static_cast<size_t>(d)] = channels[k][static_cast<size_t>(s)];
    ++d;
  }
  for (; s < length; ++s, ++d)
    for (int k = 0; k < task.adChannelCount; ++k) channels[k][static_cast<size_t>(d)] = channels[k][static_cast<size_t>(s)];
  task.sampleCount = d;
  settleMeasured();
}

void writeInfo() {
  clearTextWindow();
  gotoXY(1, 2);
  std::istringstream lines(regionDeletionInfo());
  bool firstLine = true;
  for (std::string line; std::getline(lines, line);) {
    if (!firstLine) gotoXY(1, whereY() + 1);
    writeText(line);
    firstLine = false;
  }
}

void openListWindow() {
  openWindow(49, 2, 80, 7, true, attr::window, true, attr::window, "", attr::window, "",
             attr::window);
}

}  // namespace

bool meetsTriggerCondition(int16_t level) {
  if (!triggerUsable()) return false;
  const ChannelRecord& rec = task.channelTable[task.triggerChannel];
  // Signed levels: bipolar cards have negative ones, and for the others this changes nothing.
  const bool inside = level >= rec.trigger0Level && level <= rec.trigger1Level;
  return task.triggerMode == 1 ? inside : !inside;
}

void deleteInsideBlock(int32_t first, int32_t last) { cutMeasured(first, last, false); }
void deleteOutsideBlock(int32_t first, int32_t last) { cutMeasured(first, last, true); }
void deleteChannelInsideBlock(int16_t ch, int32_t first, int32_t last) {
  cutExcitation(ch, first, last, false);
}
void deleteChannelOutsideBlock(int16_t ch, int32_t first, int32_t last) {
  cutExcitation(ch, first, last, true);
}
void deleteTriggerMatching(int32_t first, int32_t last) { cutByTrigger(first, last, true); }
void deleteTriggerNonMatching(int32_t first, int32_t last) { cutByTrigger(first, last, false); }

std::string regionDeletionInfo() {
  std::string t;
  if (triggerUsable()) {
    const ChannelRecord& rec = task.channelTable[task.triggerChannel];
    t += plat::tr(" Pasmo triggeru na kanale c. ") + intText(task.triggerChannel, 1) + ":\n";
    t += " " + intText(rec.trigger0Level, 1) + " .. " + intText(rec.trigger1Level, 1) + " (" +
         numText(levelToPhysical(task.triggerChannel, rec.trigger0Level), 10) + " .. " +
         numText(levelToPhysical(task.triggerChannel, rec.trigger1Level), 10) + " " +
         unitText(task.triggerChannel) + ")\n";
    t += task.triggerMode == 1 ? " Vnitrni pasmo\n" : " Vnejsi pasmo\n";
  }
  t += plat::tr(" Vybrany usek: ") + intText(task.blockStart, 1) + plat::tr(" az ") + intText(task.blockEnd, 1) + " (" +
       numText(task.blockStart / task.sampleRate, 10) + plat::tr(" az ") +
       numText(task.blockEnd / task.sampleRate, 10) + " s.)";
  return t;
}

void regionDeletionDialog() {
  if (task.sampleCount <= 0) return;
  // The block the deletions use is the measured channels' one.
  selectViewChannel(task.currentChannel >= 1 ? task.currentChannel : 1);
  openWindow(10, 13, 71, 21, true, attr::window, true, attr::window,
             " Ruseni dat probiha na vsech kanalech synchronne ", attr::window, "", attr::window);
  writeInfo();
  int position = 1;
  for (;;) {
    openListWindow();
    statusLine("Vybrany usek je casova oblast zvolena hesly Zoom nebo Hranice.", attr::window);
    const std::string items = padRight(plat::tr(kDeletionItems), triggerUsable() ? 4 * kItemWidth : 2 * kItemWidth);
    pickList(51, 3, items, kItemWidth, attr::window, attr::selected, attr::hot, position);
    if (position < 1) break;
    putText(1, kStatusRow, alignText("Probiha ruseni dat ", kScreenColumns, 1), attr::hot);
    const int32_t first = task.blockStart, last = task.blockEnd;
    switch (position) {
      case 1: deleteInsideBlock(first, last); break;
      case 2: deleteOutsideBlock(first, last); break;
      case 3: deleteTriggerMatching(first, last); break;
      case 4: deleteTriggerNonMatching(first, last); break;
      default: break;
    }
    closeWindow();
    if (task.sampleCount <= 0) {
      closeWindow();
      return;
    }
    writeInfo();
  }
  closeWindow();
  closeWindow();
}

}  // namespace merak
