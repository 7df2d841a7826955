/*
 * Runs the digital filter menu in text windows: it opens a session on a channel and its block,
 * then loops between the main pick list and the form, submenu or single operation picked.
 * Operations go through runOperation, which shows a progress window and, unless the status is
 * done, a timed message. Form entries are checked against the sample rate and stored straight in
 * the task, where the panel and later operations read them. gInfo keeps the information window's
 * text area, so the panel can be redrawn while another text window is current. Windows close in
 * the reverse of their opening order.
 */
#include "processing/filter_dialog.h"

#include <algorithm>
#include <cstdlib>

#include "platform/dos/dos_file.h"
#include "platform/language.h"
#include "processing/filter_operations.h"
#include "task/task.h"
#include "ui/field_editor.h"
#include "ui/keys.h"
#include "ui/menu_bar.h"
#include "ui/messages.h"
#include "ui/number_text.h"
#include "ui/pick_list.h"
#include "ui/progress_pacer.h"
#include "ui/screen.h"

namespace merak {

// Fixed 16-character slices. Their order is tied to the switch and to kSingle in runFilterMenu, so
// an item moved here must move there too.
const std::string kFilterMenuItems =
    " Param.filtrace  dp Nyquist frq. Butterwor.filt. Sumacni filtry  sumacni Redeni  Centrovani dat  "
    "Vyrovnat drift  Integrovat      dErivovat       dRop out        odstranit oHs   odstranit ohs1  ";
const std::string kButterworthItems = " Dolnopropustny  Hornopropustny  Pasmova propust pasmova Zadrz  ";
// Slices of 17 characters here and in kDecimationItems, against 16 in the other two lists; submenu
// gets the width with the text.
const std::string kSummationItems =
    " Dolnopropustny   Hornopropustny   Plovouci prumer  plov. dIference  plov.smer.Odch. ";
const std::string kDecimationItems = " Stredni hodnota  Maxima           Minima          ";

namespace {

const char* const kHelpText = "DP=dolni propust, HP=horni propust ...";
const char* const kScopeItems = "Jednotl. Komplet";

// The information window: its text area starts at column 32, so the form's value column 29
// is screen column 60, where the scope choice stands.
constexpr int kInfoX1 = 31, kInfoY1 = 3, kInfoX2 = 75, kInfoY2 = 16;
// The labels in filterPanelRow are 28 characters long, so values start at column 29. A translated
// label of another length would put the edit field beside the value.
constexpr int kValueColumn = 29;

// Remembered for the run.
int gMenuPosition = 1;
int gButterworthPosition = 1;
int gSummationPosition = 1;
int gDecimationPosition = 1;
int gFormRow = 1;

std::string hz(double v) { return fixedText(v, 11, 2) + " Hz"; }

// Accepts a whole decimal number with blanks around it. strtol must stop at the terminating zero,
// so "12a" and "-" are refused, and a blank text is refused before the call.
bool readInteger(const std::string& text, long& value) {
  std::string t = trimLeft(text);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  if (t.empty()) return false;
  char* end = nullptr;
  value = std::strtol(t.c_str(), &end, 10);
  return *end == '\0';
}

bool readReal(const std::string& text, double& value) {
  std::string t = trimLeft(text);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return plat::parseReal(t, &value);
}

// The text area of the information window, whatever window is open over it.
TextWindow gInfo;

void drawPanel(double fs) {
  const TextWindow saved = textWindow();
  const int x = whereX(), y = whereY();
  setTextWindow(gInfo.x1, gInfo.y1, gInfo.x2, gInfo.y2);
  for (int row = 1; row <= 7; ++row) {
    gotoXY(1, row + 4);
    writeText(filterPanelRow(row, fs));
    clearToLineEnd();
  }
  setTextWindow(saved.x1, saved.y1, saved.x2, saved.y2);
  gotoXY(x, y);
}

// The small window of a running operation.
class ProgressWindow {
 public:
  // The window lives as long as the object, so a scope around the operation opens and closes it.
  ProgressWindow() {
    openWindow(25, 10, 56, 14, attr::info, "");
    putText(26, 11, alignText("Probiha filtrace", 30, 1), attr::info);
  }
  ~ProgressWindow() {
    // Text the pacer still holds must come out while the window is open; later it would land on
    // the screen underneath.
    pacer_.flush();
    closeWindow();
  }
  ProgressFn report() {
    // The function keeps a pointer to this object and must not be called after the window is
    // destroyed.
    return [this](int percent) { pacer_.show(alignText(intText(percent, 3) + " %", 30, 1)); };
  }

 private:
  ProgressPacer pacer_{[](const std::string& text) { putText(26, 13, text, attr::info); }};
};

// Runs one operation; the caller redraws the panel, under any window still open over it.
void runOperation(FilterSession& session, FilterOperation op) {
  FilterStatus status;
  {
    // The inner block closes the progress window before a message box opens, so the two don't
    // stack.
    ProgressWindow window;
    status = runFilterOperation(session, op, window.report());
  }
  if (status != FilterStatus::done) timedBox(filterStatusText(status), attr::error, 3);
}

// Item n of the list runs ops[n - 1], so ops needs an entry for each item, in the same order. The
// list reopens after an operation until the pick comes back below 1.
void submenu(FilterSession& session, const std::string& items, int width, int& position,
             const FilterOperation* ops) {
  const int count = pickListCount(items, width);
  for (;;) {
    // The frame opens anew on each pass; one closeWindow, after the redraw path or after the
    // break, matches it.
    pickListFrame(18, 7, width, count, "", "", attr::window);
    statusLine(kHelpText);
    pickList(18, 7, items, width, attr::window, attr::selected, attr::hot, position);
    if (position < 1) break;
    runOperation(session, ops[position - 1]);
    // The submenu covers part of the panel: the panel is redrawn with the submenu closed, and
    // the submenu opens again over it.
    closeWindow();
    drawPanel(session.fs);
  }
  closeWindow();
}

// The parameter form over the panel.
void parameterForm(double fs) {
  // The keys that end editing of a field; k then tells which one it was.
  const std::string exits = {static_cast<char>(key::up), static_cast<char>(key::down),
                             static_cast<char>(key::enter), static_cast<char>(key::esc)};
  CellBuffer row24;
  saveRow(24, row24);
  putText(1, 24, padRight(std::string("\x18\x19") + plat::tr(" - pohyb v tabulce, Enter = potvrzeni zmeny"), kScreenColumns),
          attr::window);
  static const char* const kPrompts[6] = {
      " Zadej rezovou/stredovou frekvenci cislicoveho filtru ...",
      " Zadej sirku pasma pro pasmove filtry ...",
      " Zadej rad Butterworthova filtru [1-20] ...",
      " Zadej sirku intervalu odstraneni odleh.hodnot...",
      " Zadej sirku intervalu pro sumacni filtr [1-999] ...",
      "Zvolte filtraci jednotlive nebo vsechny kanaly"};
  if (gFormRow < 1 || gFormRow > 6) gFormRow = 1;
  for (;;) {
    drawPanel(fs);
    const int row = gFormRow;
    const int panelRow = row == 6 ? 11 : row + 4;
    statusLine(kPrompts[row - 1]);
    uint8_t k = 0;
    if (row == 6) {
      int position = filterAllChannels == 1 ? 2 : 1;
      const TextWindow& w = textWindow();
      // The bar is placed in screen coordinates, hence the window origin is added, while editLine
      // below takes positions within the window.
      menuBarHot(w.x1 + kValueColumn - 1, w.y1 + panelRow - 1, kScopeItems, "JK", exits,
                 barFlag::arrows | barFlag::hotLetters, attr::window, attr::selected, attr::hot, k, position);
      // The bar counts from 1 and the setting from 0. Leaving with an arrow or Esc stores nothing,
      // and confirming the value already set doesn't mark the task modified.
      if (k == key::enter && position >= 1 && filterAllChannels != position - 1) {
        filterAllChannels = static_cast<int16_t>(position - 1);
        task.taskModified = true;
      }
    } else {
      std::string text;
      int width = 11;
      switch (row) {
        case 1: text = autoTextTrimmed(task.filterFrequency, 11); break;
        // The form shows and takes the full band width, while the task holds half of it: 20 Hz on
        // the screen is 10 in bandHalfWidth.
        case 2: text = autoTextTrimmed(2 * task.bandHalfWidth, 11); break;
        case 3: text = intText(task.butterworthOrder, 3), width = 3; break;
        case 4: text = autoTextTrimmed(task.outlierWidth, 11); break;
        default: text = intText(task.summationWidth, 3), width = 3; break;
      }
      editLine(text, width, kValueColumn, panelRow, row == 3 || row == 5 ? kIntegerChars : kRealChars, exits, k);
      // Text is applied on Enter alone; the other exit keys drop what was typed.
      if (k == key::enter) {
        const std::string message = applyFilterFormEntry(row, text, fs);
        if (!message.empty()) {
          errorBox(message);
          // gFormRow is unchanged, so the same row opens again, filled with the stored value and
          // not the refused text.
          continue;
        }
        task.taskModified = true;
      }
    }
    if (k == key::esc) break;
    // Enter moves on like the down key. The rows wrap both ways: up from 1 gives 6, down from 6
    // gives 1.
    gFormRow = k == key::up ? (row == 1 ? 6 : row - 1) : (row == 6 ? 1 : row + 1);
  }
  restoreRow(24, row24);
  drawPanel(fs);
}

}  // namespace

std::string filterPanelRow(int row, double fs) {
  switch (row) {
    case 1: return plat::tr(" Rezova/stred. frekv.filt.: ") + hz(task.filterFrequency);
    case 2: return plat::tr(" Sirka pasma pro pasmovy f. ") + hz(2 * task.bandHalfWidth);
    case 3: return plat::tr(" Rad Butterworthova filtru: ") + intText(task.butterworthOrder, 3);
    case 4: return plat::tr(" Sirka pasma OHS (0.1-10) : ") + fixedText(task.outlierWidth, 11, 2);
    case 5: return plat::tr(" Sirka sumacniho pasma f. : ") + intText(task.summationWidth, 3);
    // The half-power frequency of a running mean over N samples is about 0.443 fs / N: with fs =
    // 500 and N = 10, 22.15 Hz. A width of zero or less shows 0 and avoids the division.
    case 6: return plat::tr("   odpovida rez. frekvenci  ") + hz(task.summationWidth > 0 ? 0.443 * fs / task.summationWidth : 0.0);
    default:
      return plat::tr(" Filtrace kanalu          : ") + padRight(listItem(plat::tr(kScopeItems), filterAllChannels == 1 ? 2 : 1, " "), 16);
  }
}

std::string applyFilterFormEntry(int row, const std::string& text, double fs) {
  const std::string unreadable = trimLeft(text) + plat::tr(" - chybne zadane cislo");
  // Whole numbers out of range are pulled to the nearest limit without a message: order 25 becomes
  // 20, width 0 becomes 1.
  if (row == 3 || row == 5) {
    long v = 0;
    if (!readInteger(text, v)) return unreadable;
    if (row == 3)
      task.butterworthOrder = static_cast<int16_t>(std::clamp<long>(v, 1, 20));
    else
      task.summationWidth = static_cast<int16_t>(std::clamp<long>(v, 1, 999));
    return "";
  }
  double v = 0;
  if (!readReal(text, v)) return unreadable;
  const std::string shown = numText(v, 11);
  switch (row) {
    case 1:
      if (v == 0) return shown + " Hz" + plat::tr(" - frekvenci nelze zadat rovnu nule");
      // The limit is the 0.49 fs that openFilterSession caps to: at fs = 500 the value must lie
      // below 245 Hz.
      if (!(v > 0 && v < 0.49 * fs)) return shown + " Hz" + plat::tr(" - nelze, je nad Nyquistovou frekvenci");
      task.filterFrequency = v;
      return "";
    case 2:
      if (v == 0) return shown + " Hz" + plat::tr(" - frekvenci nelze zadat rovnu nule");
      // The typed value is the full width. Its limit of 0.48 fs matches the 0.24 fs that
      // openFilterSession allows for the half: at fs = 500, below 240 Hz typed and 120 stored.
      if (!(v > 0 && v < 0.48 * fs)) return shown + " Hz" + plat::tr(" - prilis velka sirka pasma");
      task.bandHalfWidth = v / 2;
      return "";
    default:
      if (v > 0 && v < 10) {
        task.outlierWidth = v;
        return "";
      }
      return v > 0 ? shown + plat::tr(" - prilis velke pasmo") : shown + plat::tr(" - nelze zadat pasmo <= nule");
  }
}

void runFilterMenu(int channel, int32_t left, int32_t right) {
  // Comes first, as it fits the block and the frequency settings to the channel. An unusable
  // session returns before any window opens or row is saved, so there is nothing to undo.
  FilterSession session = openFilterSession(channel, left, right);
  if (session.frequencyLimited) timedBox(kFrequencyLimitedText, attr::error, 5);
  if (session.bandLimited) timedBox(kBandLimitedText, attr::error, 5);
  if (!session.usable()) return;

  CellBuffer row1, row25;
  saveRow(1, row1);
  saveRow(kStatusRow, row25);
  openWindow(kInfoX1, kInfoY1, kInfoX2, kInfoY2, attr::window, " Parametry cislicove filtrace signalu ");
  // Must follow openWindow directly, while the current text area is still that of the information
  // window.
  gInfo = textWindow();
  // Repeated after each menu action, since a decimation changes session.fs and with it the rates
  // and the derived cut-off shown.
  auto showInfo = [&] {
    setTextWindow(gInfo.x1, gInfo.y1, gInfo.x2, gInfo.y2);
    gotoXY(1, 1);
    writeText(plat::tr(" Vzorkovaci frekvence     : ") + hz(session.fs));
    clearToLineEnd();
    gotoXY(1, 2);
    writeText(plat::tr(" Nyquistova frekvence     : ") + hz(session.fs / 2));
    clearToLineEnd();
    drawPanel(session.fs);
  };
  showInfo();
  putText(1, 1, padRight(" Cislicova filtrace signalu", kScreenColumns), attr::window);
  const int count = pickListCount(kFilterMenuItems, 16);
  pickListFrame(3, 3, 16, count, "", "", attr::window);

  static const FilterOperation kButterworth[] = {
      FilterOperation::butterworthLowPass, FilterOperation::butterworthHighPass,
      FilterOperation::butterworthBandPass, FilterOperation::butterworthBandStop};
  static const FilterOperation kSummation[] = {
      FilterOperation::summationLowPass, FilterOperation::summationHighPass, FilterOperation::movingAverage,
      FilterOperation::movingDifference, FilterOperation::movingStdDeviation};
  static const FilterOperation kDecimation[] = {
      FilterOperation::decimateByMean, FilterOperation::decimateByMaximum, FilterOperation::decimateByMinimum};
  // Indexed by menu position - 1. Positions 1, 3, 4 and 5 have their own cases in the switch, so
  // their entries are fillers that keep the later ones in place.
  static const FilterOperation kSingle[] = {
      FilterOperation::nearNyquistLowPass, FilterOperation::nearNyquistLowPass, FilterOperation::nearNyquistLowPass,
      FilterOperation::nearNyquistLowPass, FilterOperation::nearNyquistLowPass, FilterOperation::centre,
      FilterOperation::removeDrift, FilterOperation::integrate, FilterOperation::differentiate,
      FilterOperation::repairDropOuts, FilterOperation::compressOutliers, FilterOperation::rescaleOutlierRuns};

  if (gMenuPosition < 1 || gMenuPosition > count) gMenuPosition = 1;
  for (;;) {
    statusLine(kHelpText);
    // A copy, because leaving the list brings back a value below 1, which must not replace the
    // remembered row.
    int position = gMenuPosition;
    pickList(3, 3, kFilterMenuItems, 16, attr::window, attr::selected, attr::hot, position);
    if (position < 1) break;
    gMenuPosition = position;
    // The form edits in the information window's text area.
    const TextWindow menuWindow = textWindow();
    setTextWindow(gInfo.x1, gInfo.y1, gInfo.x2, gInfo.y2);
    switch (position) {
      case 1: parameterForm(session.fs); break;
      case 3: submenu(session, kButterworthItems, 16, gButterworthPosition, kButterworth); break;
      case 4: submenu(session, kSummationItems, 17, gSummationPosition, kSummation); break;
      case 5: submenu(session, kDecimationItems, 17, gDecimationPosition, kDecimation); break;
      default: runOperation(session, kSingle[position - 1]); break;
    }
    showInfo();
    // showInfo leaves the information window current; the next pickList needs the menu's own
    // window again.
    setTextWindow(menuWindow.x1, menuWindow.y1, menuWindow.x2, menuWindow.y2);
  }
  closeWindow();  // the menu frame
  closeWindow();  // the information window
  // Runs after the last operation, so the extremes of the changed channels are scanned once and
  // not after each filter.
  closeFilterSession(session);
  restoreRow(kStatusRow, row25);
  restoreRow(1, row1);
}

}  // namespace merak
