#include "task/task_reset.h"

#include "task/protocol_device.h"
#include "task/task.h"
#include "task/task_settings.h"

namespace merak {
namespace {

// What initialiseTask keeps from one task to the next: a fresh program has none of it yet.
void forgetWhatOutlivesATask() {
  adLevelMin = daLevelMin = 0;
  adLevelMax = daLevelMax = 4096;
  controlInputMask = 0xFFFF;
  templateControlWord = 0x0800;
  daChannelCount = 0;
  sampleCount = 0;
  blockStart = blockEnd = 0;
  memoryTooSmall = 0;
  protocolDevice = "";
  bandHalfWidth = 0.0;
  levelOverflow = 0;
  measurementTime = {};
}

}  // namespace

void resetTaskState() {
  forgetWhatOutlivesATask();
  initialiseTask();
  resetTaskSettings();
  resetProtocolDeviceOrigin();
}

}  // namespace merak
