// The screens and services the graph views open that live elsewhere: the printer text of the
// hardcopy code (the form feed), deleting samples inside or outside the block, and the numeric
// data view from a start sample. Each forwards to its owner, in one place.
#pragma once

#include <cstdint>
#include <string>

namespace merak::graphlink {

void sendPrinterText(const std::string& text);
// Every measured channel.
void deleteInsideBlock(int32_t first, int32_t last);
void deleteOutsideBlock(int32_t first, int32_t last);
// One excitation channel (ch <= 0), selected with selectViewChannel.
void deleteChannelInsideBlock(int ch, int32_t first, int32_t last);
void deleteChannelOutsideBlock(int ch, int32_t first, int32_t last);
// Returns the sample the view ended on.
int32_t numericDataViewFrom(int ch, int32_t start);

}  // namespace merak::graphlink
