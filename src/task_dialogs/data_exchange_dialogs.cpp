/*
 * Lets the user name a data file in a small window and then runs the export or import on it. Both
 * start from the name remembered from the last use, and error stays -1 until the transfer itself
 * has run, so leaving early reports that. A transfer error is shown here before the caller sees
 * it.
 */
#include "task_dialogs/data_exchange_dialogs.h"

#include <string>

#include "platform/dos/dos_file.h"
#include "platform/dos/dos_path.h"
#include "platform/language.h"
#include "task/data_exchange.h"
#include "task/task.h"
#include "text/number_text.h"
#include "task/clock_sync.h"
#include "ui/directory_browser.h"
#include "ui/field_editor.h"
#include "ui/io_error_text.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/screen.h"

namespace merak {

namespace {

constexpr int kFieldWidth = 52;
constexpr size_t kPathLength = kTaskDirLength + kTaskFileNameLength;

}  // namespace

std::string& rememberedDataFileName() {
  static std::string name;
  return name;
}

DataFileWindow::DataFileWindow(const std::string& bottom) {
  openWindow(10, 5, 71, 9, true, attr::window, true, attr::window, " Adresar a jmeno souboru dat ",
             attr::window, bottom, attr::window);
}
// Runs on each way out of a dialog, the early returns included, so the window does not stay open.
DataFileWindow::~DataFileWindow() { closeWindow(); }

bool editDataFileName(std::string& text) {
  uint8_t key = 0;
  editLine(text, kFieldWidth, 2, 2, "", "\x0d\x1b", key, kPathLength);
  return key == key::enter;
}

bool askFileToWrite(std::string& text) {
  if (!editDataFileName(text)) return false;
  // Remembered before the checks, so a refused name is offered for correction next time.
  rememberedDataFileName() = text;
  if (text.empty() || plat::hasWildcards(text)) {
    errorBox(text + plat::tr(" ... chybne jmeno"));
    return false;
  }
  return !plat::fileExists(text) || askYesNo("Soubor jiz existuje. Prepsat? [a/n]") == 'A';
}

void exportData(int mode, int& error) {
  error = -1;
  if (task.sampleCount <= 0) return;
  DataFileWindow window("");
  statusLine("Zapisuje soucasny blok dat do diskoveho souboru ...");
  std::string text = rememberedDataFileName();
  if (!askFileToWrite(text)) return;
  syncClock();
  error = writeDataFile(text, mode);
  if (error) showIoError(error);
}

void importData(int mode, int& error) {
  error = -1;
  DataFileWindow window(" ve jmene lze pouzit i znaky *, ? ");
  statusLine("Cteni dat z diskoveho souboru ...");
  std::string text = rememberedDataFileName();
  if (text.empty()) text = "*.*";
  if (!editDataFileName(text)) return;
  std::string chosen = text;
  // A pattern or an unknown name leads to the directory browser.
  if (!plat::fileExists(text)) {
    browseDirectory(chosen, text, 0, attr::window, attr::selected);
    if (chosen.empty() || chosen == "?") return;
  }
  rememberedDataFileName() = text;

  const int32_t before = task.sampleCount;
  // A merge goes behind the present samples: with 500 held, mode 1 starts at index 500, mode 0 at
  // 0.
  const int32_t start = mode == 0 ? 0 : std::max<int32_t>(task.sampleCount, 0);
  if (mode == 2) {
    error = readAsciiDataFile(chosen);
  } else {
    error = readBinaryDataFile(chosen, start, [](int32_t n) {
      timedBox(plat::tr("Neni dostatek pameti, cte se pouze ") + intText(n, 1) + plat::tr(" vz/kan"), attr::error, 3);
    });
  }
  if (error) showIoError(error);
  // A failed open or binary read left the task as it was; complete ASCII groups count.
  if (error == 0 || task.sampleCount != before) {
    finishDataImport();
    // Only a merge that changed the count marks the task modified here; a replacement does not set
    // the flag.
    if (mode != 0 && task.sampleCount != before) task.taskModified = true;
  }
}

}  // namespace merak
