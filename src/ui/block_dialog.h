// The form for the boundaries of the selected block, in time and in samples.
#pragma once

#include <cstdint>
#include <string>

namespace merak {


// Edits blockStart..blockEnd of a record of `count` samples, `period` seconds apart. The form
// ends on a key of exitKeys, returned in lastKey. Without data only a timed note is shown.
void blockDialog(int32_t& blockStart, int32_t& blockEnd, int32_t count, double period,
                 const std::string& unitText, const std::string& exitKeys, uint8_t& lastKey);

// The arithmetic of one accepted entry: a new left boundary keeps the length, a new right one
// pulls the left one along when needed, a new length is moved back from the end of the record.
void moveBlockLeft(int32_t& left, int32_t& right, int32_t count, int32_t newLeft);
void moveBlockRight(int32_t& left, int32_t& right, int32_t count, int32_t newRight);
void setBlockLength(int32_t& left, int32_t& right, int32_t count, int32_t length);

}  // namespace merak
