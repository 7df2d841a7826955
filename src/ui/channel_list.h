// The eight-row channel list of the main screen with its cursor: the main screen, the channel
// table, the meter and the data views show it and choose a channel in it.
#pragma once

#include <cstdint>
#include <string>

namespace merak {

// The list covers these rows of the main screen, whether the main screen or chooseChannel
// draws it.
constexpr int kChannelListTop = 13;
constexpr int kChannelListRows = 8;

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

}  // namespace merak
