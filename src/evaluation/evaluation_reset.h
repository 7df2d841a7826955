// The evaluation's remembered state back to what the program starts with.
#pragma once

namespace merak {

// Histogram settings and result, the level grid, the rainflow tables and channel, the last
// fatigue hypothesis.
void resetEvaluationState();

}  // namespace merak
