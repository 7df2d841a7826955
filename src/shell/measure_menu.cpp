/*
 * Runs the measure menu as a loop: show the list, run the picked item, redraw the main screen,
 * until the list returns a position below 1. The items share the global task, whose sample count
 * decides whether data can be reset, whether a new run is accepted and whether the block and the
 * valid flag are set. Channel extremes are scanned once on leaving, not after each run.
 */
#include "shell/measure_menu.h"

#include <cstdint>
#include <string>

#include "task/acquisition_services.h"
#include "shell/system_menu.h"
#include "ui/task_summary.h"
#include "task/task.h"
#include "task/task_settings.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/pick_list.h"
#include "ui/screen.h"
#include "acquisition/oscilloscope.h"
#include "acquisition/digital_meter.h"
#include "shell/main_menu.h"

namespace merak {

const char* const kMeasureMenuItems =
    "Start         Osciloskop    Reset dat     Nastaveni     Ad prevodnik  Cislicovy m.  ";

namespace {

constexpr int kItemWidth = 14;
constexpr int kListX = 25, kListY = 3;
const std::string kMemoryFull = " Pamet zaplnena!!! ";

// Runs one measurement; false when it was refused because appending has no room left.
bool startMeasurement(int64_t capacity) {
  if (task.sampleCount >= capacity && task.resetBeforeStart == 1) {
    errorBox(kMemoryFull);
    return false;
  }
  // The converter was set up for another rate, so it is released before being initialised again,
  // and its highest rate is checked anew before the run.
  if (task.sampleRate != task.excitationRate) {
    releaseConverter();
    initConverter();
    converterAction(converterOp::recheckMaxRate);
  }
  runMeasurement();
  flushKeys();
  task.taskModified = true;
  setBlock({0, 0});
  if (task.sampleCount > 0) {
    task.dataValid = 1;
    // The block covers the whole record with an inclusive end: 1000 samples give 0 to 999.
    task.blockEnd = task.sampleCount - 1;
    if (task.sampleCount >= capacity) timedBox(kMemoryFull, attr::error, 3);
  } else {
    // A run that discarded the old samples and was then cancelled holds nothing: the task must
    // not claim valid data any more.
    clearData();
  }
  return true;
}

void resetData() {
  if (task.sampleCount <= 0) return;
  if (askYesNo("Opravdu zrusit data? [a/n]") == 'A') layoutSampleStore();
}

}  // namespace

void measureMenu() {
  if (task.sampleCount <= 0) layoutSampleStore();
  // Eight samples per paragraph, computed in 64 bits: 1000 paragraphs hold 8000 samples for a
  // channel.
  const int64_t capacity = int64_t{8} * task.sampleStore.paragraphsPerAdChannel;
  converterAction(converterOp::measureMenuOpened);
  converterAction(converterOp::summaryBox);
  const std::string items = kMeasureMenuItems;
  bool measured = false;
  int position = 1;
  for (;;) {
    statusLine("Zvol funkci mereni z nabidky ...");
    pickListFrame(kListX, kListY, kItemWidth, pickListCount(items, kItemWidth), "", "",
                  attr::window);
    pickList(kListX, kListY, items, kItemWidth, attr::window, attr::selected, attr::hot, position);
    if (position < 1) {
      closeWindow();
      break;
    }
    closeWindowKeepScreen();
    switch (position) {
      // The |= always calls the right side, so a later refused run cannot clear the mark of an
      // earlier successful one.
      case 1: measured |= startMeasurement(capacity); break;
      case 2: runOscilloscopeFromMenu(); break;
      case 3: resetData(); break;
      case 4: converterAction(converterOp::parametersDialog); break;
      case 5: converterSettingsItem(); break;
      case 6: runDigitalMeterOn(task.currentChannel); break;
      default: break;
    }
    redrawMainScreen();
  }
  converterAction(converterOp::measureMenuClosed);
  // Both tests are needed: samples may have been discarded after a run, and samples that were
  // there before the menu opened need no new scan.
  if (task.sampleCount > 0 && measured) {
    statusLine(" Probiha predzpracovani dat ...");
    for (int ch = 1; ch <= task.adChannelCount; ++ch) scanChannelExtremes(ch);
  }
}

}  // namespace merak
