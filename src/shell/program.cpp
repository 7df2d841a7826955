#include "shell/program.h"

#include <cstdio>
#include <string>

#include "acquisition/card_options.h"
#include "platform/display.h"
#include "platform/program_exit.h"
#include "shell/graphics_startup.h"
#include "shell/main_menu.h"
#include "graphs/hardcopy.h"
#include "shell/keyboard_recording.h"
#include "shell/settings_file.h"
#include "task/acquisition_services.h"
#include "shell/title_screen.h"
#include "task/task.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/screen.h"
#include "ui/task_file_notices_binding.h"
#include "acquisition/converter.h"

namespace merak {
namespace {

// Messages before the menus run go to the terminal, so the display is given back first.
void fatalMessage(const std::string& text) {
  plat::display().shutdown();
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
}

void clearScreen() {
  setTextWindow(1, 1, kScreenColumns, kScreenRows);
  setTextColour(attr::screen);
  clearTextWindow();
}

// Run on a signal or std::terminate while the main menu runs: the converter must not be left
// driving the timer, and the terminal must be usable again.
void abnormalTermination() {
  releaseConverter();
  closeGraphicsIfOpen();
  plat::display().shutdown();
  std::fputs("\nChybove ukonceni programu. Interrupt system osetren.\n", stderr);
  std::fflush(stderr);
}

// Outside the main menu there is no converter to release, but the terminal must still be given
// back (the platform does that after this procedure).
void quietTermination() { closeGraphicsIfOpen(); }

}  // namespace

int runProgram(const std::vector<std::string>& args) {
  plat::setAbnormalEnd(quietTermination);
  std::string failedName, error;
  if (!registerGraphics(failedName, error)) {
    fatalMessage(failedName + ": " + error + "\n");
    return 1;
  }
  if (!probeGraphics(error)) {
    fatalMessage("Graphics init error: " + error + "\nSupported CGA, Hercules, EGA and VGA only. \n");
    return 1;
  }

  reserveSamplePoolOrExit();

  resetScreenState();
  resetKeyState();
  clearScreen();

  bindIdleAcquisitionServices();
  bindAcquisitionServices();
  bindHardcopyService();
  bindTaskFileNotices();

  if (!testGraphics())
    errorBox("Nelze inicializovat grafiku. Pouzijte Hercules, CGA, EGA nebo VGA.", attr::error);

  startKeyboardPlayback(args);
  hideCursor();
  showTitleScreen();
  readSettings(args);
  applyCommandLineCard();

  plat::setAbnormalEnd(abnormalTermination);
  initConverter();
  mainMenu();
  releaseConverter();
  plat::setAbnormalEnd(quietTermination);

  writeSettings();
  closeGraphicsIfOpen();
  clearScreen();
  popCursor();
  closeKeyboardFile();
  plat::clearAbnormalEnd();
  return 0;
}

}  // namespace merak
