/*
 * Makes the task dialogs forget the last data file name and sets the read pattern to "*".
 */
#include "task/dialogs/task_dialogs_reset.h"

#include "task/dialogs/data_exchange_dialogs.h"
#include "task/dialogs/output_device.h"
#include "task/dialogs/task_dialogs.h"

namespace merak {

void resetTaskDialogState() {
  resetProtocolDeviceState();
  rememberedDataFileName().clear();
  lastReadPattern() = "*";
}

}  // namespace merak
