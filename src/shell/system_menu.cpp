#include "shell/system_menu.h"

#include <string>

#include "shell/channel_entries.h"
#include "shell/channel_table.h"
#include "shell/menu_entries.h"
#include "shell/services.h"
#include "shell/task_summary.h"
#include "task/output_device.h"
#include "task/task.h"
#include "ui/messages.h"
#include "ui/pick_list.h"
#include "ui/screen.h"

namespace merak {

const char* const kSystemMenuItems =
    "Systemove udaje    Trigger nastavit   Fft parametry      Histo parametry    "
    "Protokol konfigur. Osciloskop         Ad prevodnik       Cislicovy meric    "
    "Kompletni tisk gr. ";

namespace {

constexpr int kItemWidth = 19;
constexpr int kListX = 8, kListY = 3;

}  // namespace

void converterSettingsItem() {
  releaseConverter();
  converterAction(1);
  initConverter();
  converterAction(7);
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
    if (position < 1) return;
    switch (position) {
      case 1: entry::taskParameterDialog(); break;
      case 2: triggerSetting(); break;
      case 3: entry::editSpectrumSettings(); break;
      case 4: entry::histogramParameterDialog(); break;
      case 5: writeConfigurationProtocol(); break;
      case 6: entry::runOscilloscope('X'); break;
      case 7: converterSettingsItem(); break;
      case 8: entry::digitalMeter(task.currentChannel); break;
      case 9: entry::printAllChannelGraphs(); break;
      default: break;
    }
    redrawMainScreen();
  }
}

}  // namespace merak
