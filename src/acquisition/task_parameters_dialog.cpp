#include "acquisition/task_parameters_dialog.h"

#include <algorithm>
#include <array>

#include "graphs/graph_screen_tools.h"
#include "graphs/hardcopy.h"
#include "platform/language.h"
#include "task/task.h"
#include "task/task_settings.h"
#include "ui/field_editor.h"
#include "ui/keys.h"
#include "ui/menu_bar.h"
#include "ui/messages.h"
#include "text/number_text.h"
#include "ui/screen.h"

namespace merak {

namespace {

constexpr int kTop = 2, kBottom = 24;
constexpr int kRows = 15;
constexpr size_t kSeriesEditLength = 45;

struct RowPlace {
  int column, row, width;
};
// Index 0 unused: rows are numbered from 1.
constexpr std::array<RowPlace, kRows + 1> kPlaces = {{{0, 0, 0},
                                                      {14, 2, 31},
                                                      {26, 3, 3},
                                                      {2, 5, 63},
                                                      {2, 6, 63},
                                                      {2, 7, 63},
                                                      {32, 8, 30},
                                                      {14, 9, 45},
                                                      {28, 10, 3},
                                                      {28, 11, 3},
                                                      {20, 12, 40},
                                                      {25, 13, 2},
                                                      {25, 14, 2},
                                                      {25, 15, 6},
                                                      {25, 16, 27},
                                                      {25, 17, 14}}};

// Each pick row: its items, hot letters and help line.
struct PickRow {
  const char* items;
  const char* hot;
  const char* help;
};
const PickRow kSeriesPick = {"Vypnuto Neukladat Data Komplet", "VNDK",
                             "Rezim serioveho mereni a automatickeho ukladani dat"};
const PickRow kCursorPick = {"Ano Ne", "AN",
                             "Mazat kurzor pri prepnuti grafu na jiny kanal nebo zoomu..."};
const PickRow kPrinterPick = {"Epson9 HP560C HPLaser BJ230 PNG PDF SVG", "ECLBPDS",
                               "Typ tiskarny pro tisk grafiky, nebo soubor PNG, PDF, SVG ..."};
const PickRow kPortPick = {"LPT1 LPT2 LPT3", "123",
                           "Tiskarna je pripojena na rozhrani (tisk i v siti LAN)..."};

bool contains(const std::string& keys, uint8_t k) {
  return k != 0 && keys.find(static_cast<char>(k)) != std::string::npos;
}

// The state the dialog edits besides the task globals: the printer type is applied on leaving.
struct TaskDialogState {
  int16_t printerType = 0;
};

void writeAt(int column, int row, const std::string& text) {
  gotoXY(column, row);
  writeText(text);
}

void drawLabels() {
  static const std::array<std::pair<int, const char*>, 13> labels = {{
      {2, " Nazev     :"},
      {3, " Datum/cas [jen pro AT]:"},
      {4, " Poznamky  :"},
      {8, " Ser.mereni a ukladani na disk"},
      {9, " Do souboru:"},
      {10, " Pocet opakovani serie   : "},
      {11, " Pocatecni index souboru : "},
      {12, " Pozn. grafedit.: "},
      {13, " Odsazeni grafu zleva : "},
      {14, " Odsazeni strany shora: "},
      {15, " Mazat kurzor v grafu : "},
      {16, " Tiskarna             : "},
      {17, " Rozhrani pro tiskarnu: "},
  }};
  for (const auto& [row, text] : labels) writeAt(1, row, text);
}

// The chosen item (1-based) of a pick row, or an empty text when the value has no item.
std::string pickWord(const PickRow& pick, int position) {
  const std::string items = plat::tr(pick.items);
  const std::vector<int> starts = menuBarItems(items);
  if (position < 1 || position > static_cast<int>(starts.size())) return {};
  const size_t begin = static_cast<size_t>(starts[static_cast<size_t>(position - 1)]);
  const size_t end = position < static_cast<int>(starts.size())
                         ? static_cast<size_t>(starts[static_cast<size_t>(position)])
                         : items.size();
  std::string item = items.substr(begin, end - begin);
  item.erase(item.find_last_not_of(' ') + 1);
  return item;
}

std::string rowText(int row, const TaskDialogState& st) {
  const int w = kPlaces[static_cast<size_t>(row)].width;
  switch (row) {
    case 1: return padRight(task.taskName, w);
    case 2: return task.timeStampOption == 1 ? "Ano" : "Ne ";
    case 3:
    case 4:
    case 5: return padRight(task.taskRemarks[static_cast<size_t>(row - 3)], w);
    case 6: return padRight(pickWord(kSeriesPick, task.seriesMode), w);
    case 7: return padRight(task.seriesFileName, w);
    case 8: return padRight(std::to_string(task.seriesRepetitions), w);
    case 9: return padRight(std::to_string(task.seriesIndex), w);
    case 10: return padRight(noteText, w);
    case 11: return padRight(std::to_string(task.graphLeftMargin), w);
    case 12: return padRight(std::to_string(task.graphTopMargin), w);
    case 13: return padRight(pickWord(kCursorPick, task.keepGraphCursor + 1), w);
    case 14: return padRight(pickWord(kPrinterPick, st.printerType + 1), w);
    case 15:
      return padRight(pickWord(kPortPick, hardcopyState.printerPort + 1), w);
    default: return {};
  }
}

void drawRows(const TaskDialogState& st) {
  for (int r = 1; r <= kRows; ++r) {
    const RowPlace& p = kPlaces[static_cast<size_t>(r)];
    writeAt(p.column, p.row, rowText(r, st));
  }
}

template <std::size_t N>
uint8_t editText(BoundedText<N>& value, size_t editLength, const RowPlace& p,
                 const std::string& keys, bool downConfirms, const char* help = nullptr) {
  statusLine(help ? std::string(help) : plat::tr("Lze zadat retezec, pocet znaku max. ") + std::to_string(editLength));
  std::string text = value;
  uint8_t k = 0;
  editLine(text, p.width, p.column, p.row, "", keys, k, editLength);
  if ((k == key::enter || (downConfirms && k == key::down)) && text != value) {
    value = text;
    task.taskModified = true;
  }
  return k;
}

uint8_t editSeriesName(const RowPlace& p, const std::string& keys) {
  statusLine("Nazev souboru pro ukladani -> bude doplnen extenzi .001,.002,...");
  std::string text = task.seriesFileName;
  for (;;) {
    uint8_t k = 0;
    editLine(text, p.width, p.column, p.row, "", keys, k, kSeriesEditLength);
    if (k != key::enter) return k;
    const std::string name = seriesBaseName(text);
    if (!acceptableSeriesFileName(name)) {
      errorBox(text + plat::tr(" ... chybne jmeno"));
      continue;
    }
    if (name != task.seriesFileName) {
      task.seriesIndex = 0;
      task.seriesFileName = name;
      task.taskModified = true;
    }
    return k;
  }
}

// A pick row: the value changes on Enter or a hot letter.
uint8_t pickValue(const PickRow& pick, const RowPlace& p, int16_t& value, int16_t offset,
                  const std::string& keys) {
  statusLine(pick.help);
  const int count = static_cast<int>(menuBarItems(plat::tr(pick.items)).size());
  int position = std::clamp(value + offset, 1, count);
  const TextWindow& w = textWindow();
  uint8_t k = 0;
  menuBarHot(w.x1 + p.column - 1, w.y1 + p.row - 1, pick.items, pick.hot, keys,
             barFlag::arrows | barFlag::hotLetters, attr::window, attr::selected, attr::hot, k,
             position);
  if (k == key::enter && position >= 1) {
    const auto chosen = static_cast<int16_t>(position - offset);
    if (chosen != value) task.taskModified = true;
    value = chosen;
  }
  return k;
}

uint8_t chooseTimeStamp(const RowPlace& p, const std::string& keys) {
  statusLine("Uchovat datum a cas pocatku mereni v poznamce? [A/N]");
  showCursor();
  uint8_t k = 0;
  for (;;) {
    writeAt(p.column, p.row, task.timeStampOption == 1 ? "Ano" : "Ne ");
    gotoXY(p.column, p.row);
    k = readCommandKey();
    const uint8_t answer = yesNoKey(k);
    if (answer == 'A' || answer == 'N') {
      const int16_t v = answer == 'A' ? 1 : 0;
      if (v != task.timeStampOption) task.taskModified = true;
      task.timeStampOption = v;
      continue;
    }
    if (contains(keys, k)) break;
  }
  popCursor();
  return k;
}

uint8_t editNumber(int16_t& value, int16_t lo, int16_t hi, const RowPlace& p, const char* help,
                   const std::string& keys) {
  statusLine(help);
  uint8_t k = 0;
  const int16_t before = value;
  editInteger(value, lo, hi, p.width, p.column, p.row, keys, k);
  if (value != before) task.taskModified = true;
  return k;
}

uint8_t editRow(int row, TaskDialogState& st, const std::string& keys) {
  const RowPlace& p = kPlaces[static_cast<size_t>(row)];
  switch (row) {
    case 1: return editText(task.taskName, kTaskNameLength, p, keys, false);
    case 2: return chooseTimeStamp(p, keys);
    case 3:
    case 4:
    case 5: return editText(task.taskRemarks[static_cast<size_t>(row - 3)], kRemarkLength, p, keys, true);
    case 6: return pickValue(kSeriesPick, p, task.seriesMode, 0, keys);
    case 7: return editSeriesName(p, keys);
    case 8:
      return editNumber(task.seriesRepetitions, 1, 999, p,
                        "Pocet automatickych opakovani mereni v serii po startu mereni.", keys);
    case 9:
      return editNumber(task.seriesIndex, 0, 999, p,
                        "Zadejte pocatecni index pro automaticke ukladani (1..999).", keys);
    case 10:
      return editText(noteText, kNoteEditLength, p, keys, false,
                      "Poznamka bude vytistena za linkou v tisku dat grafeditoru.");
    case 11: return editNumber(task.graphLeftMargin, 0, 99, p, "Pocet znaku odsazeni grafu zleva...", keys);
    case 12: return editNumber(task.graphTopMargin, 0, 99, p, "Pocet radku odsazeni grafu shora...", keys);
    case 13: return pickValue(kCursorPick, p, task.keepGraphCursor, 1, keys);
    case 14: return pickValue(kPrinterPick, p, st.printerType, 1, keys);
    default:
      return pickValue(kPortPick, p, hardcopyState.printerPort, 1, keys);
  }
}

}  // namespace

std::string taskDialogTitle() {
  std::string path = std::string(task.taskDir) + std::string(task.taskFileName);
  const size_t room = static_cast<size_t>(kScreenColumns - 4);
  if (path.size() + 2 > room) path = "..." + path.substr(path.size() - (room - 5));
  return " " + path + " ";
}

std::string seriesBaseName(std::string_view typed) {
  const size_t slash = typed.find_last_of("/\\");
  const size_t start = slash == std::string_view::npos ? 0 : slash + 1;
  const size_t dot = typed.find('.', start);
  // A component that starts with its point ("..", ".hidden") has no extension to cut.
  if (dot == std::string_view::npos || dot == start) return std::string(typed);
  return std::string(typed.substr(0, dot));
}

bool acceptableSeriesFileName(std::string_view name) {
  if (name.empty() || name.front() == '#' || name.front() == '/' || name.front() == '\\') return false;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f) return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

void taskParameterDialog() {
  TaskDialogState st;
  st.printerType = getPrinterType();
  const int16_t port = hardcopyState.printerPort, left = task.graphLeftMargin,
                top = task.graphTopMargin;
  CellBuffer row25;
  saveRow(kStatusRow, row25);
  openWindow(1, kTop, kScreenColumns, kBottom, attr::window, taskDialogTitle());
  drawLabels();
  const std::string keys = kDialogExitKeys;
  int row = 1;
  for (;;) {
    drawRows(st);
    const uint8_t k = editRow(row, st, keys);
    if (k == key::enter) task.taskModified = true;
    if (k == key::esc) break;
    cycleValue(k, row, 1, kRows, 1);
  }
  closeWindow();
  restoreRow(kStatusRow, row25);
  setPrinterType(st.printerType);
  // A new port or new margins need the page set-up sent again.
  if (hardcopyState.printerPort != port || task.graphLeftMargin != left ||
      task.graphTopMargin != top)
    requestPrinterReset();
}

}  // namespace merak
