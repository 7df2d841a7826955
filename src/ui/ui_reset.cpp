/*
 * Puts the toolkit's global state back through each part's own reset and two direct assignments.
 */
#include "ui/ui_reset.h"

#include "ui/help.h"
#include "ui/keys.h"
#include "ui/menu_positions.h"
#include "ui/screen.h"

namespace merak {

void resetUiState() {
  resetScreenState();
  resetKeyState();
  keyboardMode = kKeysTyped;
  keyboardPlayback() = {};
  resetMenuPositions();
  resetHelpState();
}

}  // namespace merak
