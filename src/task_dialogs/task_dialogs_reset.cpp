/*
 * Puts the text the disk and protocol dialogs remember between openings back to its starting
 * values.
 */
#include "task_dialogs/task_dialogs_reset.h"

#include "task_dialogs/data_exchange_dialogs.h"
#include "task_dialogs/output_device.h"
#include "task_dialogs/task_dialogs.h"

namespace merak {

void resetTaskDialogState() {
  resetOutputDevice();
  rememberedDataFileName().clear();
  lastReadPattern() = "*";
}

}  // namespace merak
