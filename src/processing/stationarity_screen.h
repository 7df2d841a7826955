// The stationarity test on the screen: the number of subintervals asked for, the counts, the
// scrollable table of subintervals and the protocol.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "processing/stationarity.h"

namespace merak {

void runStationarityTest(int channel, int32_t left, int32_t right);

// The texts of the screen and the protocol, apart from the screen.
std::string stationarityBaseLine(const StationarityResult& r, const std::string& unit);
// One subinterval row; numberWidth is 2 on the screen and 3 in the protocol.
std::string stationarityRow(const StationarityResult& r, int32_t left, int t, int numberWidth);
std::string stationarityDifferenceLine(const StationarityResult& r);
std::string stationaritySignChangeLine(const StationarityResult& r);
// The entry of the number of subintervals: 2..maxK, or 0 when refused.
int parseStationarityDivisions(const std::string& text, int maxK);

void writeStationarityProtocol(int channel, int32_t left, int32_t right, const StationarityResult& r);

}  // namespace merak
