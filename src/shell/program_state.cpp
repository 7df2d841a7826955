/*
 * Puts the program's remembered state back by calling the reset of each subsystem in turn, with
 * the platform layer first and the shell last. Printers are closed before the device map is reset.
 * The task file notices are bound again after the task and toolkit resets, and the shell ends with
 * the idle acquisition services in place.
 */
#include "shell/program_state.h"

#include "acquisition/acquisition_reset.h"
#include "evaluation/evaluation_reset.h"
#include "excitation/excitation_reset.h"
#include "graphs/graphs_reset.h"
#include "platform/dos/devices.h"
#include "platform/dos/printer.h"
#include "platform/graphics/graphics.h"
#include "platform/language.h"
#include "processing/processing_reset.h"
#include "shell/graphics_startup.h"
#include "shell/keyboard_recording.h"
#include "task/acquisition_services.h"
#include "graphs/hardcopy.h"
#include "shell/settings_file.h"
#include "task_dialogs/task_dialogs_reset.h"
#include "task/task_reset.h"
#include "ui/task_file_notices_binding.h"
#include "ui/ui_reset.h"

namespace merak {
namespace {

void resetShellState() {
  closeKeyboardFile();
  setRecordingAccessWord(kDefaultAccessWord);
  useSettingsFile("");
  graphicsMaxColour = 0;
  graphicsAvailable = false;
  bindIdleAcquisitionServices();
  // An empty function rather than an empty slot, so a hardcopy requested before the real service
  // is bound simply does nothing.
  hardcopyService = [] {};
}

}  // namespace

void resetProgramState() {
  plat::setLanguage(plat::Language::cs);
  plat::resetGraphics();
  plat::closePrinters();
  plat::resetDeviceMap();
  resetAcquisitionState();
  resetTaskState();
  resetTaskDialogState();
  resetUiState();
  bindTaskFileNotices();
  resetExcitationState();
  resetProcessingState();
  resetEvaluationState();
  resetGraphsState();
  resetShellState();
}

}  // namespace merak
