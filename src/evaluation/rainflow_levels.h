// Rainflow counting of converter levels whose values keep (or reverse, or rank) their order:
// the turns found on the levels themselves, chunk by chunk, in stages that run many samples or
// points at a time, and a long history in several threads. Gives exactly the tables of the
// plain count of the converted values.
#pragma once

#include <cstdint>
#include <span>

#include "evaluation/level_grid.h"
#include "evaluation/rainflow.h"

namespace merak {

// Adds the counts of `levels` to `t` (started empty for `grid`); toPhysical's order is not none.
void countLevelsInOrder(std::span<const int16_t> levels, const LevelToPhysicalTable& toPhysical,
                        const RainflowParameters& p, const LevelGrid& grid, RainflowTables& t);

}  // namespace merak
