// The texts built from task values: block and length descriptions, graph titles, channel ranges,
// window names.
#pragma once

#include <cstdint>
#include <string>

namespace merak {

// "Usek 10 .. 20 vzorku = 0.01 .. 0.02 sec." for samples first..last at `rate` Hz.
std::string blockText(int32_t first, int32_t last, double rate);
// "Delka  100 vzorku = 0.1 sec."
std::string lengthText(int32_t n, double rate);
// channelLabel(ch), two blanks and the text of the current block at viewRate.
std::string channelBlockTitle(int ch);
// The physical values of the lowest and highest converter level of the channel's kind, "/"
// between them (" / " when spaced), a blank and the unit.
std::string channelRangeText(int ch, bool spaced);
// The weighting window of spectrumWindow as the screens and protocols name it: "pravouhle",
// "trojuhelnikove", ... (0..10); empty for any other number.
const std::string& windowName(int window);

}  // namespace merak
