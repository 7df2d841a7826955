// The channel table: the eight-row channel list of the main screen with its cursor, the
// "Kanaly" menu that edits, inserts, deletes and copies channels, and the trigger setting.
#pragma once

#include <cstdint>
#include <string>

#include "task/task.h"

namespace merak {

// The list covers these rows of the main screen, whether the main screen or chooseChannel
// draws it.
constexpr int kChannelListTop = 13;
constexpr int kChannelListRows = 8;

// The "Kanaly" bar and its remembered position (1..10).
extern const std::string kChannelMenuText;

// One row of the list (without the frame lines).
std::string channelRowText(int ch);
// The first channel the list shows when `current` is highlighted.
int channelListFirst(int current);
// The eight rows from kChannelListTop, framed by vertical lines.
void drawChannelList(int current, uint8_t normalAttr, uint8_t highlightAttr);

// The list with its cursor until a key of exitKeys (command-key codes; letters in upper case)
// ends it; returns that key. Digits 1..9 jump to that channel.
void chooseChannel(int& channel, uint8_t& key, const std::string& exitKeys);
void chooseChannel(int16_t& channel, uint8_t& key, const std::string& exitKeys);

// Copies source onto channel dst as "Kopiruj" does: dst takes the source's converter bits under
// the input mask but keeps its input number, its samples and the size of its buffer; its
// extremes stay those of its own samples.
void copyChannelRecord(const ChannelRecord& source, int dst);

// Main menu item "Kanaly".
void channelTableMenu();
// System menu item "Trigger nastavit".
void triggerSetting();

}  // namespace merak
