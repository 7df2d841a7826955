// The stored samples as numbers: the single-channel view (number, time, level, physical value,
// hexadecimal and binary forms; a level can be overwritten), the multi-channel view of up to
// eight measured channels side by side, and the listings of both to the protocol device.
#pragma once

#include <cstdint>
#include <string>

namespace merak {

// The sample both views start at, kept between calls; the graph views set it and read it back.
extern int32_t dataCursor;
// The multi-channel view shows physical values (1, "Real") or levels (0, "Integer"); the
// multi-channel listing follows it.
extern uint8_t showPhysical;

constexpr int kDataViewRows = 16;

void showChannelNumbers(int ch);
void listChannelNumbers(int ch);
void showAllChannelNumbers();
void listAllChannelNumbers();

// The texts of the views, apart from the screen.

// The first row shown for the cursor: cursor - 8, kept within 0..count - 16 (never below 0).
int32_t firstDataRow(int32_t cursor, int32_t count);
// The step of the next movement: doubled (up to 32) while the same movement key repeats.
int nextDataStep(uint8_t key, uint8_t previousKey, int step);
// " more " + the down arrow when rows follow below, the up arrow when rows precede (or blanks).
std::string moreArrows(int32_t first, int32_t count);
// One sample row of the single-channel view.
std::string channelNumberRow(int ch, int32_t n);
// One sample row of the multi-channel view, channels firstChannel.. (at most 8 that exist).
std::string allChannelsRow(int32_t n, int firstChannel);
// The listing lines of one sample.
std::string channelListingLine(int ch, int32_t n);
std::string allChannelsListingLine(int32_t n);

}  // namespace merak
