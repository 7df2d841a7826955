/*
 * Edits the measurement parameters in a window with one setting per row, and draws a box that only
 * lists them. The dialog loop rewrites the rows, passes the current row to its editor and uses the
 * key that ended the editor to choose the next row. The editors therefore share the exit keys in
 * kExits and hand the key back in k. Accepted values go straight into the shared settings, so Esc
 * closes the dialog without undoing earlier changes.
 */
#include "acquisition/measurement_dialogs.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "acquisition/card_catalogue.h"
#include "acquisition/converter.h"
#include "excitation/excitation_output.h"
#include "platform/language.h"
#include "platform/timer_tick.h"
#include "task/task.h"
#include "task/task_settings.h"
#include "ui/field_editor.h"
#include "ui/keys.h"
#include "ui/menu_bar.h"
#include "ui/messages.h"
#include "ui/number_text.h"
#include "ui/screen.h"

namespace merak {

int measurementDialogRow = 1;

namespace {

// Home, Up, End, Enter, Down, Esc.
const std::string kExits = "\x01\x05\x06\x0d\x18\x1b";
constexpr int kNarrowColumn = 23;  // behind the 22-character labels
constexpr int kWideColumn = 27;    // behind the 26-character labels
constexpr int kDelayWidth = 12;

// The clamp keeps the row count and the indexes into daOutputMode within the supported channels,
// whatever the task holds.
int outputs() { return std::clamp<int>(task.daChannelCount, 0, kMaxDaChannels); }
// Without excitation outputs the synchronization row is left out too, giving 5 rows. With 2
// outputs there are 8, and rows 7 and 8 belong to outputs 0 and 1.
int rowCount() { return outputs() > 0 ? 6 + outputs() : 5; }

std::string modelWord(int mode) { return listItem(plat::tr("Rychly Normalni Extern"), mode + 1, " "); }
std::string delayText(double seconds) { return numText(seconds, kDelayWidth); }
// The test for a positive rate also protects editDelay(), which divides by it.
bool delaysEditable() { return converter.measureMode != kRychly && task.excitationRate > 0; }

std::string daLabel(int j) { return plat::tr(" DA kanal ") + intText(j, 0) + "         : "; }

std::string rowText(int row) {
  switch (row) {
    case 1: return plat::tr(" Model startu       : ") + startModeWord(startMode);
    case 2: return plat::tr(" Poc.vzorku pri mer.: ") + intText(samplesPerChannel, 6) + plat::tr(" na kanal");
    // The stored value runs against the usual sense of a flag: 0 means "Ano", the data are reset,
    // and other values mean "Ne".
    case 3: return plat::tr(" Reset dat pred startem : ") + listItem(plat::tr("Ano Ne"), task.resetBeforeStart == 0 ? 1 : 2, " ");
    case 4: return plat::tr(" Prodleva mezi starty   : ") + delayText(task.delayBetweenStarts) + " sec";
    case 5: return plat::tr(" Prodleva pred startem  : ") + delayText(task.preStartDelay) + " sec";
    case 6: return plat::tr(" Synchronizace kanalu ") + listItem(plat::tr("nepouzita pred_merenim"), channelSync == 1 ? 2 : 1, " ");
    default: {
      int j = row - 7;
      return daLabel(j) + daOutputModeWord(daOutputMode[static_cast<std::size_t>(j)].load());
    }
  }
}

const char* helpText(int row) {
  switch (row) {
    case 1: return "Zvolte, podle jake podminky bude odstartovano mereni";
    case 2: return "Pocet namerenych hodnot na jeden kanal v jednom mereni...";
    case 3: return "Vymazat stara data automaticky pred novym startem mereni?";
    case 4: return "Prodleva mezi merenimi v sekundach";
    case 5: return "Prodleva mezi triggerem/klavesou a spustenim mereni (ustaleni)";
    case 6: return "Synchronizuj budici kanaly okamzite / pred merenim";
    default: return "Zapnuti nebo vypnuti buzeni na vystupu B (DA kanal)";
  }
}

// A row that cannot be edited now still moves with the dialog's keys.
uint8_t readExitKey() {
  for (;;) {
    uint8_t k = readCommandKey();
    // Other keys are swallowed, so the dialog loop gets only keys it can use to move or close.
    if (kExits.find(static_cast<char>(k)) != std::string::npos) return k;
  }
}

// A pick placed on the value; the choice is taken only with Enter (or a hot letter).
bool pick(int column, int row, const std::string& items, const std::string& hot, int& position, uint8_t& k) {
  // The column and row count from 1 inside the text window and are turned into screen coordinates
  // here. With x1 = 15, column 23 becomes 37.
  const TextWindow& w = textWindow();
  menuBarHot(w.x1 + column - 1, w.y1 + row - 1, items, hot, kExits, barFlag::arrows | barFlag::hotLetters,
             attr::window, attr::selected, attr::hot, k, position);
  return k == key::enter && position >= 1;
}

void editDelay(double& delay, int row, uint8_t& k) {
  if (!delaysEditable()) {
    k = readExitKey();
    return;
  }
  // Keeps the delay multiplied by the excitation rate at 2.1e9 or less, just under the largest
  // signed 32-bit number. At 1000 Hz the longest delay is 2100000 seconds.
  const double top = 2.1e9 / task.excitationRate;
  rangeHint(0, top);
  double before = delay;
  editReal(delay, 0, top, kDelayWidth, kWideColumn, row, kExits, k);
  if (k == key::enter && delay != before) {
    setExcitationRate(task.excitationRate);
    task.taskModified = true;
  }
}

// The excitation output rows: the mode cycles or is typed by its letter and counts at once.
void editOutputMode(int j, uint8_t& k) {
  auto& slot = daOutputMode[static_cast<std::size_t>(j)];
  for (;;) {
    k = readCommandKey();
    uint8_t m = slot.load();
    // Bit 1 takes precedence over bit 0, so a stored 3 is treated as mode 2, the same reading as
    // in daOutputModeWord().
    int mode = (m & 2) ? 2 : (m & 1);
    int next = -1;
    switch (std::toupper(k)) {
      case key::left: next = mode == 0 ? 2 : mode - 1; break;
      case key::right:
      case key::enter: next = mode == 2 ? 0 : mode + 1; break;
      case 'A': next = 2; break;
      case 'Z': next = 1; break;
      case 'V': next = 0; break;
      default: break;
    }
    // Must be tested before kExits: Enter is an exit key as well, but here it has already chosen
    // the next mode and stays in the row.
    if (next >= 0) {
      {
        plat::InterruptGuard guard;
        slot.store(static_cast<uint8_t>(next));
      }
      gotoXY(1, j + 7);
      writeText(rowText(j + 7));
      clearToLineEnd();
      continue;
    }
    if (kExits.find(static_cast<char>(k)) != std::string::npos) return;
  }
}

}  // namespace

// A mode outside 0..2 shows the nearest valid word; the 1 is added because the list items are
// counted from 1.
std::string startModeWord(int mode) { return listItem(plat::tr("Klav Trig Oscil"), std::clamp(mode, 0, 2) + 1, " "); }

std::string daOutputModeWord(uint8_t mode) {
  return listItem(plat::tr("Vypnuto Zapnuto Automat"), (mode & 2) ? 3 : (mode & 1) + 1, " ");
}

void measurementParametersDialog_() {
  const int rows = rowCount();
  CellBuffer row25;
  // The help texts overwrite the status row, which lies outside the window, so it is saved
  // separately and put back after the window closes.
  saveRow(kStatusRow, row25);
  openWindow(14, 4, 67, 5 + rows, attr::window, " Nastaveni parametru mereni  ");
  // The row is remembered between openings, and the task may since have lost DA channels, so an
  // old row can lie past the end.
  if (measurementDialogRow < 1 || measurementDialogRow > rows) measurementDialogRow = 1;
  // The configuration file keeps at most this many, and never more than the store holds.
  const int32_t maxSamples = std::max<int32_t>(1, std::min<int32_t>(task.maxSamplesPerChannel, kMaxSamplesPerRun));
  for (;;) {
    // Rewriting the rows before each edit also replaces what an editor left in its row, such as a
    // list of choices.
    for (int r = 1; r <= rows; ++r) {
      gotoXY(1, r);
      writeText(rowText(r));
      clearToLineEnd();
    }
    const int row = measurementDialogRow;
    statusLine(helpText(row));
    uint8_t k = 0;
    switch (row) {
      case 1: {
        int position = std::clamp<int>(startMode, 0, 2) + 1;
        // Positions count from 1 and modes from 0. Confirming the present mode with Enter does not
        // mark the task as modified.
        if (pick(kNarrowColumn, row, "Klav Trig Oscil", "KTO", position, k) && position - 1 != startMode) {
          startMode = static_cast<uint8_t>(position - 1);
          task.taskModified = true;
        }
        break;
      }
      case 2: {
        // The limits apply to a local copy: a stored 5000 with a maximum of 2000 is offered as
        // 2000, but samplesPerChannel changes only on Enter.
        int32_t value = std::clamp(samplesPerChannel, int32_t{1}, maxSamples);
        editInteger(value, 1, maxSamples, 6, kNarrowColumn, row, kExits, k);
        if (k == key::enter) {
          samplesPerChannel = value;
          task.taskModified = true;
        }
        break;
      }
      case 3: {
        int position = task.resetBeforeStart == 0 ? 1 : 2;
        if (pick(kWideColumn, row, "Ano Ne", "AN", position, k) && position - 1 != task.resetBeforeStart) {
          task.resetBeforeStart = static_cast<int16_t>(position - 1);
          task.taskModified = true;
        }
        break;
      }
      case 4: editDelay(task.delayBetweenStarts, row, k); break;
      case 5: editDelay(task.preStartDelay, row, k); break;
      case 6: {
        int position = channelSync == 1 ? 2 : 1;
        if (pick(kNarrowColumn, row, "Nyni pred_Merenim", "NM", position, k)) {
          uint8_t sync = position == 2 ? 1 : 0;
          // Choosing the first item restarts the excitation even if it was already in force, so
          // this stands apart from the comparison that marks the task as modified.
          if (sync == 0) restartExcitation();
          if (sync != channelSync) task.taskModified = true;
          channelSync = sync;
        }
        break;
      }
      default: editOutputMode(row - 7, k); break;
    }
    if (k == key::esc) break;
    // The rows form a ring: Up from row 1 goes to the last row, and Down or Enter from the last
    // row goes to row 1.
    switch (k) {
      case key::home: measurementDialogRow = 1; break;
      case key::end: measurementDialogRow = rows; break;
      case key::up: measurementDialogRow = row == 1 ? rows : row - 1; break;
      case key::enter:
        // Enter cycles the mode of an output row; only Down leaves it.
        if (row >= 7) break;
        [[fallthrough]];
      default: measurementDialogRow = row == rows ? 1 : row + 1; break;
    }
  }
  closeWindow();
  restoreRow(kStatusRow, row25);
}

void measurementSummaryBox_() {
  std::vector<std::string> lines;
  lines.push_back(plat::tr(" Model mereni       : ") + modelWord(converter.measureMode));
  lines.push_back(plat::tr(" Model startu       : ") + startModeWord(startMode));
  lines.push_back(plat::tr(" Vzorkovaci frekv.  : ") + numTextPadded(task.sampleRate, 10) + " Hz");
  lines.push_back(plat::tr(" Poc.vzorku pri mer.: ") + intText(samplesPerChannel, 0) + plat::tr(" na kanal"));
  lines.push_back(plat::tr(" Reset dat pred startem : ") + listItem(plat::tr("Ano Ne"), task.resetBeforeStart == 0 ? 1 : 2, " "));
  lines.push_back(plat::tr(" Prodleva mezi starty   : ") + delayText(task.delayBetweenStarts) + " sec.");
  lines.push_back(plat::tr(" Predstart.prodleva     : ") + delayText(task.preStartDelay) + " sec.");
  lines.push_back(plat::tr(" Synchronizace kanalu ") + plat::tr(channelSync == 1 ? "pred_merenim" : ""));
  for (int j = 0; j < outputs(); ++j)
    lines.push_back(daLabel(j) + daOutputModeWord(daOutputMode[static_cast<std::size_t>(j)].load()));
  lines.push_back(plat::tr(" AD karta : ") + converterStateWord() + " " + cardTypeName(converter.cardType));
  // The box needs two lines more than its text: 2 outputs give 11 lines of text and a bottom at
  // 15. When the screen limit applies, the loop below drops lines from the end, the card line
  // first.
  const int bottom = std::min<int>(3 + static_cast<int>(lines.size()) + 1, kScreenRows - 1);
  openWindow(40, 3, 79, bottom, attr::window);
  for (std::size_t i = 0; i < lines.size() && static_cast<int>(i) < bottom - 4; ++i) {
    gotoXY(1, static_cast<int>(i) + 1);
    writeText(lines[i]);
  }
  closeWindowKeepScreen();
}

}  // namespace merak
