/*
 * Resets the task, then the origin of the protocol device.
 */
#include "task/task_reset.h"

#include "task/protocol_device.h"
#include "task/task.h"

namespace merak {

void resetTaskState() {
  resetTask();
  resetProtocolDeviceOrigin();
}

}  // namespace merak
