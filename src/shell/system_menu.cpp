/*
 * Shows a framed list of nine items in a loop and calls the dialog or action for the chosen one.
 * The item text, its column width and the switch in systemMenu work as one table: the list numbers
 * its items from 1 in text order and the switch maps those numbers to calls. After an item
 * returns, the main screen is redrawn and the list opens again with the same item current, because
 * position is kept outside the loop.
 */
#include "shell/system_menu.h"

#include <string>

#include "shell/channel_table.h"
#include "task/acquisition_services.h"
#include "ui/task_summary.h"
#include "task_dialogs/output_device.h"
#include "task/task.h"
#include "ui/messages.h"
#include "ui/pick_list.h"
#include "ui/screen.h"
#include "acquisition/task_parameters_dialog.h"
#include "processing/spectrum_parameters.h"
#include "evaluation/histogram_screen.h"
#include "acquisition/oscilloscope.h"
#include "acquisition/digital_meter.h"
#include "graphs/channel_view.h"
#include "shell/main_menu.h"

namespace merak {

// One string cut into items of kItemWidth characters, so each entry is padded with blanks to
// exactly 19. A missing blank would shift the entries after it. The order must match the case
// numbers in systemMenu.
const char* const kSystemMenuItems =
    "Systemove udaje    Trigger nastavit   Fft parametry      Histo parametry    "
    "Protokol konfigur. Osciloskop         Ad prevodnik       Cislicovy meric    "
    "Kompletni tisk gr. ";

namespace {

constexpr int kItemWidth = 19;
constexpr int kListX = 8, kListY = 3;

}  // namespace

// The order matters: the converter is released before the dialog can change its settings, and the
// rate check comes after initConverter so that it sees the new configuration.
void converterSettingsItem() {
  releaseConverter();
  converterAction(converterOp::settingsDialog);
  initConverter();
  converterAction(converterOp::recheckMaxRate);
}

void systemMenu() {
  const std::string items = kSystemMenuItems;
  int position = 1;
  for (;;) {
    statusLine("Sluzby obsluhy systemovych parametru ...");
    pickListFrame(kListX, kListY, kItemWidth, pickListCount(items, kItemWidth), "", "",
                  attr::window);
    pickList(kListX, kListY, items, kItemWidth, attr::window, attr::selected, attr::hot, position);
    closeWindow();
    // The window is already closed here, so leaving with a position below 1 leaves no frame open.
    if (position < 1) return;
    switch (position) {
      case 1: taskParameterDialog(); break;
      case 2: triggerSetting(); break;
      case 3: editSpectrumSettings(); break;
      case 4: histogramParameterDialog(); break;
      case 5: writeConfigurationProtocol(); break;
      case 6: runOscilloscopeFromMenu(); break;
      case 7: converterSettingsItem(); break;
      case 8: runDigitalMeterOn(task.currentChannel); break;
      case 9: printAllChannelGraphs(); break;
      default: break;
    }
    redrawMainScreen();
  }
}

}  // namespace merak
