#include "shell/main_menu.h"

#include "task/task.h"
#include "ui/keys.h"
#include "ui/menu_bar.h"
#include "ui/messages.h"
#include "ui/menu_positions.h"
#include "shell/disk_menu.h"
#include "shell/system_menu.h"
#include "shell/channel_table.h"
#include "shell/measure_menu.h"
#include "graphs/graph_editor.h"
#include "shell/analysis_menu.h"
#include "excitation/generator_screen.h"
#include "ui/task_summary.h"
#include "task_dialogs/task_dialogs.h"
#include "ui/help.h"

namespace merak {

const std::string kMainMenuText =
    " Disk  System  Kanaly  Mereni  Grafeditor  Analyza  Funkce              [konec] ";

namespace {

// Runs the chosen item; true when it ends the program.
bool dispatch(int item) {
  switch (item) {
    case 1: return diskMenu();
    case 2: systemMenu(); return false;
    case 3: channelTableMenu(); return false;
    case 4: measureMenu(); return false;
    case 5: runGraphEditor(); return false;
    case 6: analysisMenu(); return false;
    case 7: runGenerator(); return false;
    case 8: return true;
    default: return askYesNo("Opravdu ukoncit program? [a/n]") == 'A';
  }
}

}  // namespace

void mainMenu() {
  HelpScope help(HelpTopic::mainMenu);
  bool quit = false;
  while (!quit) {
    clampBlock(task.currentChannel >= 1 ? task.currentChannel : 1);
    drawTaskSummary();
    statusLine("Konfigurace: vyber cinnost z nabidky ...");
    int held = menuPositions.mainMenu;
    int position = menuPositions.mainMenu;
    menuBar(1, 1, kMainMenuText, attr::window, attr::selected, attr::hot, position);
    menuPositions.mainMenu = position < 1 ? held : position;
    quit = dispatch(position);
    if (quit && task.taskModified) {
      uint8_t answer = askYesNo("Soucasna uloha neni ulozena. Ulozit? [a/n]");
      if (answer == key::esc || (answer == 'A' && saveTaskFailed())) quit = false;
    }
  }
}

void redrawMainScreen() {
  drawTaskSummary();
  drawMenuBarRow(kMainMenuText, menuPositions.mainMenu);
}

}  // namespace merak
