/*
 * Leads the user through a CSV or WAV export and through an import, and hands the reading and
 * writing to the exchange functions. The export collects form, range and channel into an
 * ExportRequest before it asks for the file, so leaving at any question writes nothing. The import
 * accepts a name or a pattern and picks the reader by the extension.
 */
#include "shell/format_exchange.h"

#include <string>

#include "platform/dos/dos_path.h"
#include "platform/language.h"
#include "shell/channel_table.h"
#include "task/csv_exchange.h"
#include "task/data_exchange.h"
#include "task_dialogs/data_exchange_dialogs.h"
#include "task/task.h"
#include "task/wav_exchange.h"
#include "ui/channel_list.h"
#include "ui/directory_browser.h"
#include "ui/field_editor.h"
#include "ui/io_error_text.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/pick_list.h"
#include "ui/screen.h"

namespace merak {

namespace {

constexpr int kItemWidth = 13;
const char* const kExportItems = "Csv vse dat  csv Blok     Wav vse dat  wav bLok     ";

// The remembered name with the extension of the chosen form.
std::string proposedName(const char* extension) {
  // Keeps the remembered directory but not a name with wildcards, such as one left by a search
  // pattern. The task name then takes its place, and DATA if that is empty too.
  plat::PathParts p = plat::splitPath(rememberedDataFileName());
  if (p.name.empty() || p.name.find_first_of("*?") != std::string::npos) p.name = task.taskFileName;
  if (p.name.empty()) p.name = "DATA";
  return p.dir + p.name + extension;
}

// 0 every channel, else the one chosen; -1 when left.
int chooseExportChannel() {
  const uint8_t answer = askYesNo("Vsechny kanaly? [a/n]");
  if (answer == 'A') return 0;
  if (answer == key::esc) return -1;
  int channel = task.currentChannel >= 1 ? task.currentChannel : 1;
  uint8_t k = 0;
  chooseChannel(channel, k, "\x0d\x1b");
  // Channel numbers below 1 must not get through, because 0 would be taken as every channel.
  return k == key::enter && channel >= 1 && channel <= task.adChannelCount ? channel : -1;
}

}  // namespace

void formatExportDialog() {
  if (task.sampleCount <= 0) return;
  int position = 1;
  pickListFrame(24, 8, kItemWidth, pickListCount(kExportItems, kItemWidth), " Export ", "", attr::window);
  pickList(24, 8, kExportItems, kItemWidth, attr::window, attr::selected, attr::hot, position);
  closeWindow();
  if (position < 1) return;
  // Items 1 and 2 are CSV, 3 and 4 are WAV, and the even ones export the block: position 4 gives a
  // WAV of the block. The order of kExportItems must keep to this.
  const bool wav = position >= 3;
  ExportRequest request;
  request.block = position % 2 == 0;
  request.channel = chooseExportChannel();
  if (request.channel < 0) return;

  DataFileWindow window("");
  statusLine(wav ? "Zapisuje data do zvukoveho souboru WAV ..." : "Zapisuje data do tabulky CSV ...");
  std::string text = proposedName(wav ? ".WAV" : ".CSV");
  if (!askFileToWrite(text)) return;
  const int error = wav ? writeWavExport(request, text) : writeCsvExport(request, text);
  if (error) showIoError(error);
  else timedBox(plat::tr("Zapsano do souboru ") + text, attr::info, 2);
}

int formatImportDialog() {
  DataFileWindow window(" CSV, WAV, FLAC ...; ve jmene lze pouzit i znaky *, ? ");
  statusLine("Cteni dat z tabulky CSV nebo zvukoveho souboru ...");
  std::string text = "*.*";
  if (!editDataFileName(text)) return -1;
  std::string chosen = text;
  // A text that names no existing file is treated as a pattern to browse with; an empty result or
  // "?" means that nothing was chosen.
  if (!plat::fileExists(text)) {
    browseDirectory(chosen, text, 0, attr::window, attr::selected);
    if (chosen.empty() || chosen == "?") return -1;
  }
  std::string ext = plat::splitPath(chosen).ext;
  // Makes .CSV and .csv equal. The cast matters because tolower is undefined for negative char
  // values.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string detail;
  WavImportInfo info;
  // Any extension other than .csv and .txt goes to the WAV reader, and only that one fills info.
  const int error = ext == ".csv" || ext == ".txt" ? readCsvImport(chosen, &detail) : readWavImport(chosen, &info, &detail);
  if (error) {
    showIoError(error);
    if (!detail.empty()) errorBox(detail);
    return error;
  }
  if (!info.scaling.empty()) timedBox(info.scaling, attr::info, 3);
  // A reader may leave a remark even when it succeeded; it is shown, and the import still counts
  // as done.
  if (!detail.empty()) timedBox(detail, attr::error, 3);
  return 0;
}

}  // namespace merak
