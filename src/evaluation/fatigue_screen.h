// The fatigue-life menu of the rainflow screens: the damage hypothesis, the result window and
// its protocol.
#pragma once

#include "evaluation/fatigue_life.h"

namespace merak {

// Over the amplitude table of the last count of rainflowChannel.
void lifeEstimateMenu();
void writeLifeProtocol(const LifeEstimate& estimate);

}  // namespace merak
