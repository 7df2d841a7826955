#include "evaluation/evaluation_reset.h"

#include "evaluation/fatigue_life.h"
#include "evaluation/histogram.h"
#include "evaluation/level_grid.h"
#include "evaluation/rainflow.h"
#include "evaluation/rainflow_screen.h"

namespace merak {

void resetEvaluationState() {
  resetHistogramSettings();
  histogram = {};
  resetLevelGrid();
  rainflowTables = {};
  rainflowThreads = {};
  extremeSelector = {};
  rainflowChannel = 1;
  lastHypothesis = 1;
}

}  // namespace merak
