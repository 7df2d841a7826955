// Where each menu and dialog opens: the item or row it was left on, kept for the run (all
// 1-based; a value outside a menu's range starts it at its first item).
#pragma once

#include <cstdint>

namespace merak {

struct MenuPositions {
  int mainMenu = 1;
  int analysisMenu = 1;
  int channelMenu = 1;           // the "Kanaly" bar (1..10)
  int blockDialogField = 1;      // 1..6: left, right, length in time; the same in samples
  int converterDialogRow = 1;
  int channelInputsRow = 1;
  int measurementDialogRow = 1;
  int channelDialogField = 1;
  int16_t spectrumDialogRow = 1;  // 1..12
  int filterMenu = 1;
  int butterworthMenu = 1;
  int summationMenu = 1;
  int decimationMenu = 1;
  int filterFormRow = 1;
  int histogramParameterRow = 1;
  int rainflowMenu = 1;
  int generatorMenu = 1;
  int generatorBlockMenu = 1;
  int generatorFormField = 1;
};

extern MenuPositions menuPositions;

inline void resetMenuPositions() { menuPositions = {}; }

}  // namespace merak
