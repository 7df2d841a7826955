/*
 * Runs a text-window dialog over twelve settings of the frequency analysis and turns each stored
 * value into its display text. The dialog edits spectrumSettings and task directly, row by row, so
 * a value accepted on one row stays even when Esc ends the dialog later. choiceOf and setChoice
 * translate between the stored numbers and the 1-based items of the choice bars, and
 * spectrumSettingText supplies the text for every redraw. clampSettings must run before the
 * editing, since the bars and the window stepping count on values in range.
 */
#include "processing/spectrum_parameters.h"

#include <algorithm>

#include "platform/language.h"
#include "processing/fft_spectrum.h"
#include "processing/spectrum_windows.h"
#include "task/task.h"
#include "ui/field_editor.h"
#include "ui/keys.h"
#include "ui/menu_bar.h"
#include "ui/messages.h"
#include "ui/number_text.h"
#include "ui/screen.h"

namespace merak {

// Row where the dialog opens, 1-based; it outlives the dialog, so the next opening starts on the
// row last used.
int16_t spectrumDialogRow = 1;

namespace {

constexpr int kRows = 12;

const char* const kLabels[kRows] = {
    " Spektrum : ",
    " Typ spektra       : ",
    " Delka posloupnosti: ",
    " Krok posloupnosti : ",
    " Vahove okenko     : ",
    " Centrovani posloupnosti pred vypoctem : ",
    " Vyhlazeni spektra po vypoctu : ",
    " Stupnice grafu - frekvence   : ",
    " Stupnice grafu - spektrum    : ",
    " Zarazeny vahovy filtr (zvuk) : ",
    " Efektivni (RMS) spektrum     : ",
    " Zesilit po vah.okenku        : "};
// Each value starts in the column right after its label: " Spektrum : " has 12 characters, so row
// 1 writes its value at column 13.
const int kColumn[kRows] = {13, 22, 22, 22, 22, 42, 33, 33, 33, 33, 33, 33};

// The items are separated by blanks and hot holds one character per item in the same order. In "A
// 5124" the place of 256 is blank and the 2 belongs to 2048.
struct Pick {
  const char* items;
  const char* hot;
  const char* prompt;
};
// Rows edited as a choice from a bar (index row - 1); the others have no items.
const Pick kPicks[kRows] = {
    {"Amplitudove Vykonove v.sp.Hustota", "AVH", "Zvolte typ zobrazovaneho spektra"},
    {"Jednoduche Prumerovane", "JP", "Zvolte typ zobrazovaneho spektra"},
    {"Auto 256 512 1024 2048 4096", "A 5124", "Zvolte delku analyzovaneho bloku dat pro FFT"},
    {nullptr, nullptr, "Zvolte delku kroku pro prumerovane spektrum"},
    {nullptr, nullptr, nullptr},
    {"Ne Ano", "NA", "Centrovat data pred analyzou pomoci FFT ?"},
    {nullptr, nullptr, nullptr},
    {"Norm Log", "NL", "Zvolte normalni nebo logaritmicke deleni na ose frekvence"},
    {"Norm Log dB", "NLB", "Zvolte normalni, logaritmicke nebo decibelove deleni"},
    {"Ne A B C", "NABC", "Zvolte typ vahoveho filtru pro mereni zvuk.spektra"},
    {"Ne Ano", "NA", "Volba RMS zobrazuje efektivni spektrum"},
    {"Ne Ano", "NA", "Zesileni spektra po pouziti vahoveho okenka"}};

// Length choice 1 is Auto, so a choice above 1 means a fixed length; averaged must be exactly 1,
// which clampSettings ensures.
bool stepEditable() { return spectrumSettings.segmentLengthChoice > 1 && spectrumSettings.averaged == 1; }

// The stored value of a choice row as a 1-based item, and back.
int choiceOf(int row) {
  const SpectrumSettings& s = spectrumSettings;
  switch (row) {
    case 1: return s.spectrumKind + 1;
    case 2: return s.averaged + 1;
    // Rows 3 and 6 store the 1-based item itself; the other choice rows store it counted from
    // zero, hence their + 1.
    case 3: return s.segmentLengthChoice;
    case 6: return s.centreSegments;
    case 8: return task.frequencyAxisLog + 1;
    case 9: return task.amplitudeAxis + 1;
    case 10: return task.weightingFilter + 1;
    case 11: return task.rmsSpectrum + 1;
    // Stands for row 12. Rows 4, 5 and 7 have no choice bar and must not come here; both callers
    // handle them before.
    default: return task.windowGainCorrection + 1;
  }
}

// Must stay the exact inverse of choiceOf: on row 9 item 3 (dB) is stored as 2 and read back as 3.
void setChoice(int row, int item) {
  SpectrumSettings& s = spectrumSettings;
  const int16_t v = static_cast<int16_t>(item - 1);
  switch (row) {
    case 1: s.spectrumKind = v; break;
    case 2: s.averaged = static_cast<uint8_t>(v); break;
    case 3: s.segmentLengthChoice = static_cast<int16_t>(item); break;
    case 6: s.centreSegments = static_cast<int16_t>(item); break;
    case 8: task.frequencyAxisLog = v; break;
    case 9: task.amplitudeAxis = v; break;
    case 10: task.weightingFilter = v; break;
    case 11: task.rmsSpectrum = v; break;
    default: task.windowGainCorrection = v; break;
  }
}

void drawValues() {
  for (int row = 1; row <= kRows; ++row) {
    gotoXY(1, row + 1);
    writeText(kLabels[row - 1]);
    gotoXY(kColumn[row - 1], row + 1);
    writeText(spectrumSettingText(row));
    clearToLineEnd();
  }
}

// Values read from a task file are used as they stand; the dialog shows them in its ranges.
void clampSettings() {
  SpectrumSettings& s = spectrumSettings;
  s.spectrumKind = std::clamp<int16_t>(s.spectrumKind, 0, 2);
  s.segmentLengthChoice = std::clamp<int16_t>(s.segmentLengthChoice, 1, 6);
  s.segmentStep = std::clamp<int16_t>(s.segmentStep, 1, 4096);
  s.centreSegments = std::clamp<int16_t>(s.centreSegments, 1, 2);
  s.smoothingPasses = std::clamp<int16_t>(s.smoothingPasses, 0, 99);
  // Flags are reduced to 0 or 1, as a stored 5 would otherwise make choiceOf ask for item 6 of a
  // two-item bar.
  s.averaged = s.averaged ? 1 : 0;
  task.spectrumWindow = std::clamp<int16_t>(task.spectrumWindow, 0, 10);
  task.frequencyAxisLog = task.frequencyAxisLog ? 1 : 0;
  task.amplitudeAxis = std::clamp<int16_t>(task.amplitudeAxis, 0, 2);
  task.weightingFilter = std::clamp<int16_t>(task.weightingFilter, 0, 3);
  task.rmsSpectrum = task.rmsSpectrum ? 1 : 0;
  task.windowGainCorrection = task.windowGainCorrection ? 1 : 0;
}

// Left and Right step through the windows until a key that leaves the row.
uint8_t chooseWindow(int column, int line) {
  // Stepping changes task.spectrumWindow at once, so the old number is kept for every way out but
  // Enter.
  const int16_t before = task.spectrumWindow;
  for (;;) {
    gotoXY(column, line);
    writeText(spectrumSettingText(5));
    clearToLineEnd();
    const uint8_t k = readCommandKey();
    // Adding 10 modulo 11 steps back by one without going negative: 0 becomes 10, and 5 becomes 15
    // % 11 = 4.
    if (k == key::left) task.spectrumWindow = static_cast<int16_t>((task.spectrumWindow + 10) % 11);
    if (k == key::right) task.spectrumWindow = static_cast<int16_t>((task.spectrumWindow + 1) % 11);
    if (k == key::up || k == key::down || k == key::enter || k == key::esc) {
      if (k != key::enter) task.spectrumWindow = before;
      return k;
    }
  }
}

}  // namespace

std::string spectrumSettingText(int row) {
  const SpectrumSettings& s = spectrumSettings;
  switch (row) {
    case 3: {
      std::string t = listItem(kPicks[2].items, s.segmentLengthChoice, " ");
      return s.segmentLengthChoice > 1 ? t + plat::tr(" vzorku") : t;
    }
    case 4: return stepEditable() ? intText(s.segmentStep, 1) + plat::tr(" vzorku") : "";
    // Clamped here too, since this function can be called without clampSettings having run.
    case 5: return plat::tr(windowName(std::clamp<int>(task.spectrumWindow, 0, 10)));
    case 7: return intText(s.smoothingPasses, 1) + plat::tr(" krat vyhlazeno");
    default: return listItem(kPicks[row - 1].items, choiceOf(row), " ");
  }
}

void editSpectrumSettings() {
  clampSettings();
  // Copied after the clamping, so bringing values into range does not by itself mark the task as
  // modified.
  const SpectrumSettings settingsBefore = spectrumSettings;
  const int16_t taskBefore[6] = {task.spectrumWindow, task.frequencyAxisLog, task.amplitudeAxis, task.weightingFilter, task.rmsSpectrum,
                           task.windowGainCorrection};
  CellBuffer row25;
  // The hints of the rows overwrite the status row, so its contents are kept until the window has
  // closed.
  saveRow(kStatusRow, row25);
  openWindow(10, 4, 71, 19, attr::window, " Parametry frekvencni analyzy ");
  const std::string exits = {static_cast<char>(key::up), static_cast<char>(key::down),
                             static_cast<char>(key::enter), static_cast<char>(key::esc)};
  if (spectrumDialogRow < 1 || spectrumDialogRow > kRows) spectrumDialogRow = 1;
  drawValues();
  // As if coming from above: when the dialog opens on row 4 and that row is not editable, it moves
  // on down to row 5.
  uint8_t previous = key::down;
  for (;;) {
    const int row = spectrumDialogRow;
    const int column = kColumn[row - 1], line = row + 1;
    uint8_t k = 0;
    if (row == 4 && !stepEditable()) {
      // Only a fixed length with averaging has a step: the row is passed in the direction taken.
      k = previous == key::up ? key::up : key::down;
    } else if (row == 4 || row == 7) {
      int16_t& value = row == 4 ? spectrumSettings.segmentStep : spectrumSettings.smoothingPasses;
      const int16_t lo = row == 4 ? 1 : 0, hi = row == 4 ? 4096 : 99;
      rangeHint(lo, hi);
      editInteger(value, lo, hi, row == 4 ? 5 : 2, column, line, exits, k);
    } else if (row == 5) {
      statusLine(std::string("[") + '\x1b' + "] [" + '\x1a' + plat::tr("] - volba typu vahoveho okenka pro FFT"));
      k = chooseWindow(column, line);
    } else {
      const Pick& p = kPicks[row - 1];
      statusLine(p.prompt);
      int position = choiceOf(row);
      const TextWindow& w = textWindow();
      menuBarHot(w.x1 + column - 1, w.y1 + line - 1, p.items, p.hot, exits, barFlag::arrows | barFlag::hotLetters,
                 attr::window, attr::selected, attr::hot, k, position);
      // Only Enter stores the item; leaving by an arrow or Esc drops the choice made in the bar.
      if (k == key::enter && position >= 1) setChoice(row, position);
    }
    if (k == key::esc) break;
    // Enter repaints all rows, because a new type or length can make the step on row 4 appear or
    // vanish. Other keys repaint just this row, which replaces the bar by the stored value.
    if (k == key::enter) drawValues();
    else {
      gotoXY(column, line);
      writeText(spectrumSettingText(row));
      clearToLineEnd();
    }
    previous = k;
    int32_t next = row;
    cycleValue(k == key::up ? key::up : key::down, next, 1, kRows, 1);
    spectrumDialogRow = static_cast<int16_t>(next);
  }
  closeWindow();
  restoreRow(kStatusRow, row25);
  const SpectrumSettings& s = spectrumSettings;
  // Must list the same fields in the same order as taskBefore, as std::equal compares them place
  // by place.
  const int16_t taskAfter[6] = {task.spectrumWindow, task.frequencyAxisLog, task.amplitudeAxis, task.weightingFilter, task.rmsSpectrum,
                                task.windowGainCorrection};
  // The run settings (averaged, showPhase) are not saved with the task.
  if (s.spectrumKind != settingsBefore.spectrumKind || s.segmentLengthChoice != settingsBefore.segmentLengthChoice ||
      s.segmentStep != settingsBefore.segmentStep || s.centreSegments != settingsBefore.centreSegments ||
      s.smoothingPasses != settingsBefore.smoothingPasses || !std::equal(taskBefore, taskBefore + 6, taskAfter))
    task.taskModified = true;
}

}  // namespace merak
