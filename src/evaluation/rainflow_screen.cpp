/*
 * Runs the text-mode rainflow screens of one channel and writes their protocols. The menu fixes
 * the sample block, counts it when the chosen view needs counts that are not valid, and opens the
 * view, which reads the shared rainflowTables and levelGrid and keeps no copy. The one-column
 * tables use the same row functions on screen and in the protocol. A protocol first opens its
 * device and writes the header, then either a CSV file takes its place or its lines are built,
 * written and the device closed. Opening the parameter table drops the counts, so the next view
 * counts again.
 */
#include "evaluation/rainflow_screen.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "evaluation/fatigue_screen.h"
#include "evaluation/level_grid.h"
#include "evaluation/rainflow.h"
#include "platform/language.h"
#include "shell/channel_entries.h"
#include "shell/menu_entries.h"
#include "shell/task_summary.h"
#include "task/output_device.h"
#include "task/task.h"
#include "ui/field_editor.h"
#include "ui/io_error_text.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/number_text.h"
#include "ui/pick_list.h"
#include "ui/screen.h"
#include "evaluation/results_csv.h"
#include "task/csv_table.h"
#include "ui/help.h"

namespace merak {

int rainflowChannel = 1;

namespace {

constexpr uint8_t kHighlight = attr::hot;
// Table rows visible at once; navigate also hands it to the key reader as the page size.
constexpr int kPage = 16;

const char* const kMenuTitle = " Metoda stekajiciho deste se stredni hodnotou (Rainflow)";
// Seven items run together without separators, each padded to exactly 30 characters, the width
// given to pickList. A text of another length would shift every item after it. Their order is that
// of the switch in rainflowMenu.
const char* const kMenuItems =
    " Rainflow - vysledky dvoupar.  cetnosti Amplitud podle rfl.  cetnosti Maxim a Minim z rfl."
    " Odhady zivotnosti z rainflow  Statisticke parametry sign.   Data v pameti - zobrazeni    "
    " Parametry materialu a rainfl.";
// Counts from 1 and outlives the menu, so a later visit starts on the item used last; a value
// below 1 after pickList means that the menu was left.
int gMenuPosition = 1;

// Equal limits of the levels count nothing; the tables would stand empty without a word.
const char* const kGridWithoutWidth = "Hladiny nemaji platnou stupnici - opravte je v tabulce parametru!";

std::string unitOf(int ch) { return unitText(ch); }

std::string levelText(double v) { return autoText(roundToDigits(v, 5), 10); }

// One level with its maxima and minima; a level that a count vector does not reach shows 0, so
// rows can be drawn even when the tables are shorter than the grid.
std::string maximaMinimaRow(int i, const std::string& unit) {
  const RainflowTables& t = rainflowTables;
  auto at = [](const std::vector<uint32_t>& v, int k) {
    return k >= 0 && static_cast<std::size_t>(k) < v.size() ? v[static_cast<std::size_t>(k)] : 0u;
  };
  return " " + levelText(levelValueOf(i)) + " " + padRight(unit, 12) + intText(at(t.maximaCounts, i), 6) + "  " +
         intText(at(t.minimaCounts, i), 6);
}

// Classes outside the counted table give 0, which lets amplitudeRow sum up to the grid's last
// class without checking the table's size.
uint64_t amplitudeCount(int j) {
  const auto& v = rainflowTables.amplitudeCounts;
  return j >= 0 && static_cast<std::size_t>(j) < v.size() ? v[static_cast<std::size_t>(j)] : 0;
}

// The cumulative figure adds this class and all higher ones, so it tells how many cycles reach at
// least this amplitude. With counts 5, 3 and 2 in classes 0 to 2, row 1 shows 3 and 5, row 0 shows
// 5 and 10.
std::string amplitudeRow(int j, const std::string& unit) {
  uint64_t cumulative = 0;
  for (int k = j; k <= levelGrid.gridHalfLevels; ++k) cumulative += amplitudeCount(k);
  return " " + levelText(amplitudeValueOf(j)) + " " + padRight(unit, 12) + intText(static_cast<int64_t>(amplitudeCount(j)), 6) +
         "  " + intText(static_cast<int64_t>(cumulative), 6);
}

// Both bounds are inclusive: levels() and halfLevels() are the last valid indices, not sizes.
uint32_t cellCount(int level, int cls) {
  const MeanAmplitudeTable& m = rainflowTables.meanAmplitudeCounts;
  if (level < 0 || level > m.levels() || cls < 0 || cls > m.halfLevels()) return 0;
  return m(level, cls);
}

// Draws the top line as a menu bar with its hot letters.
void topMenu(const std::string& text) { drawMenuBarRow(text, 0); }

// Reads one navigation burst; returns the exit key (0 after a movement).
uint8_t navigate(int home, int& dx, int& dy, const std::string& exits) {
  uint8_t k = 0;
  bool fresh = false;
  readNavigationBurst(home, kPage, dx, dy, k, exits, fresh);
  return k;
}

// Shared end of the P key in the table screens. The body function runs only once the device is
// open and no CSV file was written instead.
void protocolOf(std::vector<std::string> (*body)(const std::string&)) {
  plat::TextFile file;
  int status = 0;
  writeRainflowHeader(file, status);
  // A cancelled choice or a failed header ends here silently: the device is already closed and an
  // error already shown.
  if (status != 0) return;
  if (writeCsvInsteadOfProtocol(file, task.protocolDevice, [](const std::string& path) {
        return writeRainflowResultCsv(rainflowChannel, extremeSelector.firstIndex, extremeSelector.lastIndex, path);
      }, status)) {
    if (status) showIoError(status);
    return;
  }
  finishRainflowProtocol(file, body(unitOf(rainflowChannel)));
}

void amplitudeScreen();
void maximaMinimaScreen();

// One column of 16 rows scrolled from the top index downwards.
void listScreen(const std::string& header, int top, std::string (*row)(int, const std::string&),
                std::vector<std::string> (*protocol)(const std::string&), const std::string& status) {
  // `top` is the highest index of the list and stands in the first row; indices fall down the
  // screen.
  const int ch = rainflowChannel;
  const std::string unit = unitOf(ch);
  openWindow(5, 4, 76, 23, attr::window,
             plat::tr(" Kanal c. ") + std::to_string(ch) + " - " + task.channelTable[ch].name + " ");
  CellBuffer row1;
  saveRow(1, row1);
  topMenu(" Protokol");
  const int rows = std::min(kPage, top + 1);
  int first = top;
  for (;;) {
    statusLine(status);
    gotoXY(1, 1);
    writeText(header);
    clearToLineEnd();
    // Drawing stops as soon as a key waits, so a held arrow key does not lag behind the redraw;
    // the next pass of the loop draws the rows anew.
    for (int r = 0; r < rows && !keyPressed(); ++r) {
      gotoXY(1, r + 2);
      writeText(row(first - r, unit));
      clearToLineEnd();
    }
    int dx = 0, dy = 0;
    uint8_t k = navigate(top, dx, dy, "P\x1b");
    if (k == key::esc) break;
    if (k == 'P') {
      protocolOf(protocol);
      continue;
    }
    // Moving down lowers the index. The lower bound rows - 1 keeps the last row at index 0 or
    // above: with top = 20 there are 16 rows, `first` stays within 15..20 and the last row within
    // 0..5.
    first = std::clamp(first - dy, rows - 1, top);
  }
  restoreRow(1, row1);
  closeWindow();
}

void amplitudeScreen() {
  listScreen(plat::tr(" Amplituda (zahrnuje i okoli +/- ") + halfLevelWidthText(unitOf(rainflowChannel)) +
                 plat::tr("), cetnost, kumul.cetnost"),
             levelGrid.gridHalfLevels, amplitudeRow, amplitudeProtocolLines,
             "\x18 \x19 PgUp, PgDown   Home End ");
}

void maximaMinimaScreen() {
  listScreen("    Hladina   Cetnost:  maxim / minim v hladine", levelGrid.gridLevels, maximaMinimaRow,
             maximaMinimaProtocolLines, "\x18 \x19 PgUp, PgDown   Home End ");
}

// Mean levels run downwards from the highest, amplitude classes to the right from the lowest.
// `top` and `firstClass` mark the visible corner of the table, at most 16 rows by 8 columns of it.
void twoParameterScreen() {
  const int ch = rainflowChannel;
  const std::string unit = unitOf(ch);
  const int L = levelGrid.gridLevels, half = levelGrid.gridHalfLevels;
  const double w = levelGrid.levelWidth();
  openWindow(5 - 4, 4, 80, 23, true, attr::window, true, attr::window,
             " Cetnosti parametru - dvouparametricka Rainflow ", attr::window,
             plat::tr(" Amplitudy a str. hodnoty: ") + unit + " ", attr::window);
  CellBuffer row1;
  saveRow(1, row1);
  const int rows = std::min(kPage, L + 1), columns = std::min(8, half + 1);
  int top = L, firstClass = 0;
  for (;;) {
    topMenu(" Protokol  Maxima/minima  Amplitudy");
    statusLine("\x1a \x1b \x18 \x19 PgUp, PgDown, Home, End ");
    std::string line = " Amplituda: ";
    for (int c = 0; c < columns; ++c)
      line += numTextPadded(roundToDigits(amplitudeValueOf(firstClass + c) + w / 2, 4), 8);
    gotoXY(1, 1);
    writeText(line);
    clearToLineEnd();
    gotoXY(1, 2);
    writeText(" Str.hodnota");
    clearToLineEnd();
    // putText takes screen coordinates, unlike gotoXY, so the window's corner is added. Offsets
    // there start at 0: for r = 0 the row y1 + 2 is the window's row 3. The counts follow the 11
    // characters of the level, 8 to a column.
    const TextWindow& tw = textWindow();
    for (int r = 0; r < rows && !keyPressed(); ++r) {
      const int level = top - r;
      gotoXY(1, r + 3);
      writeText(numTextPadded(roundToDigits(levelValueOf(level), 5), 9) + "  ");
      clearToLineEnd();
      for (int c = 0; c < columns; ++c) {
        uint32_t n = cellCount(level, firstClass + c);
        putText(tw.x1 + 11 + 8 * c, tw.y1 + r + 2, intText(n, 8), n != 0 ? kHighlight : attr::window);
      }
    }
    int dx = 0, dy = 0;
    uint8_t k = navigate(L, dx, dy, "PMA\x1b");
    if (k == key::esc) break;
    if (k == 'P') protocolOf(twoParameterProtocolLines);
    if (k == 'M') maximaMinimaScreen();
    if (k == 'A') amplitudeScreen();
    // Both corners are held so that the visible part stays full. With half = 20 and 8 columns,
    // firstClass ends at 13 and the last column shows class 20.
    top = std::clamp(top - dy, rows - 1, L);
    firstClass = std::clamp(firstClass + dx, 0, half + 1 - columns);
  }
  restoreRow(1, row1);
  closeWindow();
}

// ---- Parameter table ----------------------------------------------------------------------

struct ParameterRow {
  const char* label;
  bool withUnit;
};
// Row n of the table is entry n - 1, in the order of the cases in parameterOf and limitParameter.
// Each label is 29 characters long, so the value begins in column 30, where the line editor is
// placed too.
const ParameterRow kRows[8] = {
    {" Ignorovany rozkmit signalu: ", true}, {" Mez unavy materialu       : ", true},
    {" Pocet cyklu do meze unavy : ", false}, {" Exponent Wohlerovy krivky : ", false},
    {" Corten-Dolanova konstanta : ", false}, {" Spodn\xa1 hladina            : ", true},
    {" Horn\xa1 hladina             : ", true}, {" Hladin (10-100, 0=automat): ", false}};

// Gives the field itself, so the table reads and writes the record in place. Row 8 has no double
// behind it: the null result sends the caller to the integer rainflowLevelCount.
double* parameterOf(ChannelRecord& r, int row) {
  switch (row) {
    case 1: return &r.ignoredRange;
    case 2: return &r.fatigueLimit;
    case 3: return &r.cyclesToFatigueLimit;
    case 4: return &r.woehlerExponent;
    case 5: return &r.cortenDolanConstant;
    case 6: return &r.rainflowLowLevel;
    case 7: return &r.rainflowHighLevel;
    default: return nullptr;
  }
}

// The limits as the table applies them on entry; false when the value is refused.
bool limitParameter(int row, double& v) {
  // Comes first because a NaN makes every comparison false and would slip through the limits of
  // row 1.
  if (!std::isfinite(v)) return false;
  switch (row) {
    case 1:
      if (v < 0) v = 0;
      return true;
    case 2:
    case 3:
    case 4:
    // The material values must be positive; a zero or negative one is refused, while a negative
    // ignored range is only raised to 0.
    case 5: return v > 0;
    case 8:
      // Rounded before it is compared: 9.4 becomes 9 and so 0, the automatic choice, and 300
      // becomes 128. The cap also keeps the later conversion to int16_t in range.
      v = std::nearbyint(v);
      if (v < 10) v = 0;
      if (v > 128) v = 128;
      return true;
    // The low and high level may be any finite number. They are not compared with each other here;
    // a grid without width shows up after the count and is reported by the menu.
    default: return true;
  }
}

// Writes into whichever text window is current, so the caller must have made the lower one current
// first.
void drawParameterTable(int ch) {
  const std::vector<std::string> rows = rainflowParameterRows(ch);
  for (int r = 0; r < 8; ++r) {
    gotoXY(1, r + 1);
    writeText(rows[static_cast<std::size_t>(r)]);
    clearToLineEnd();
  }
}

}  // namespace

// Eight rows in the order of kRows. The cycles to the fatigue limit are shown without decimals,
// the other real values with three.
std::vector<std::string> rainflowParameterRows(int ch) {
  ChannelRecord& r = task.channelTable[ch];
  const std::string unit = unitOf(ch);
  std::vector<std::string> rows;
  for (int row = 1; row <= 7; ++row) {
    const ParameterRow& p = kRows[row - 1];
    rows.push_back(std::string(p.label) + fixedText(*parameterOf(r, row), 10, row == 3 ? 0 : 3) +
                   (p.withUnit ? " " + unit : std::string()));
  }
  // Any count below 10 means the automatic choice, the same limit that the editing applies.
  if (r.rainflowLevelCount < 10)
    rows.push_back(std::string(kRows[7].label) + plat::tr("   automat "));
  else
    rows.push_back(std::string(kRows[7].label) + fixedText(r.rainflowLevelCount, 10, 0));
  return rows;
}

void rainflowParameterTable(int ch) {
  // The counts are dropped on opening, whatever is changed afterwards. The level rows 6 to 8 rely
  // on this, since further down only a changed ignored range clears the flag.
  rainflowTables.countsValid = false;
  ChannelRecord& r = task.channelTable[ch];
  // Values from an older file beyond what the table accepts.
  if (r.ignoredRange < 0) r.ignoredRange = 0;
  if (r.rainflowLevelCount < 10) r.rainflowLevelCount = 0;
  if (r.rainflowLevelCount > kMaxGridLevels) r.rainflowLevelCount = kMaxGridLevels;
  CellBuffer row24, row25;
  saveRow(24, row24);
  saveRow(kStatusRow, row25);
  const std::string exits = "\x05\x18\x0d\x1b";
  int row = 1;
  for (;;) {
    drawParameterTable(ch);
    statusLine("\x18 \x19 - pohyb v tabulce, Enter = potvrzeni zmeny");
    putText(1, 24, padRight(row <= 7 ? " Velikost ignorovaneho rozkmitu pri selekci extremu" : "", kScreenColumns),
            attr::window);
    double* value = parameterOf(r, row);
    // The starting text is kept to tell an untouched field from an edited one when Esc is pressed.
    const std::string start = numText(value ? *value : static_cast<double>(r.rainflowLevelCount), 10);
    std::string text = start;
    uint8_t k = 0;
    editLine(text, 10, 30, row, kRealChars, exits, k, 10);
    if (k == key::esc) {
      if (text == start) break;
      continue;  // Esc undoes the typing first
    }
    // Only Enter stores the text. Leaving the row with an arrow key drops what was typed, as the
    // next pass reads the record again.
    if (k == key::enter) {
      double v = 0;
      // checkRealText answers with an error text, empty on success; the limits are applied only to
      // a number that was really read.
      bool ok = checkRealText(text, -std::numeric_limits<double>::max(), std::numeric_limits<double>::max(), v)
                    .empty() &&
                limitParameter(row, v);
      if (!ok) {
        errorBox(trimLeft(text) + plat::tr(" - chybne zadane cislo"));
        // The row stays selected after a refusal and its field starts again from the stored value.
        continue;
      }
      if (value) {
        if (row == 1 && v != r.ignoredRange) rainflowTables.countsValid = false;
        *value = v;
      } else {
        r.rainflowLevelCount = static_cast<int16_t>(v);
      }
      task.taskModified = true;
    }
    // Up goes back a row; Enter and the remaining exit key go on to the next. The ends are joined:
    // above row 1 comes row 8, below row 8 comes row 1.
    row = k == key::up ? (row == 1 ? 8 : row - 1) : (row == 8 ? 1 : row + 1);
  }
  restoreRow(24, row24);
  restoreRow(kStatusRow, row25);
}

// ---- Menu ---------------------------------------------------------------------------------

void rainflowMenu(int channel, int32_t start, int32_t end) {
  HelpScope help(HelpTopic::rainflow);
  // The channel is selected before its block is clipped, because viewSampleCount belongs to the
  // selected view.
  selectViewChannel(channel);
  clampBlock(channel);
  start = std::max<int32_t>(start, 0);
  end = std::min<int32_t>(end, task.viewSampleCount - 1);
  // Both ends belong to the block: 0..24 holds 25 samples and is turned away, 0..25 is accepted.
  if (end - start < 25) return;
  rainflowChannel = channel;
  startExtremeSelection(channel, start, end);
  CellBuffer row1, row25;
  saveRow(1, row1);
  saveRow(kStatusRow, row25);
  // The parameter window opens first and is filled at once, while it is the current one. The
  // menu's window then opens above it and stays current for the loop.
  openWindow(1, 14, 80, 23, attr::window, plat::tr(" Odhady zivotnosti: ") + task.channelTable[channel].name);
  drawParameterTable(channel);
  openWindow(1, 2, 34, 10, attr::window, "");
  if (gMenuPosition < 1 || gMenuPosition > 7) gMenuPosition = 1;
  for (;;) {
    topMenu(kMenuTitle);
    statusLine("Zvol funkci z nabidky ...");
    pickList(3, 3, kMenuItems, 30, attr::window, attr::selected, attr::hot, gMenuPosition);
    if (gMenuPosition < 1) {
      gMenuPosition = 1;
      break;
    }
    const int choice = gMenuPosition;
    // Choices 1 to 4 rest on the counts; statistics, data view and parameters open without them.
    // Valid counts are reused, so going from one table to another does not count again.
    if (!rainflowTables.countsValid && choice <= 4) {
      putText(1, kStatusRow, alignText("Probiha trideni dat a vyber extremu pro rainflow", kScreenColumns, 1),
              attr::window);
      countRainflow(channel, start, end);
    }
    // The three tables need levels of some width and are held back with a message; the life
    // estimate is still opened.
    if (choice <= 3 && rainflowTables.status == RainflowStatus::gridWithoutWidth) {
      errorBox(kGridWithoutWidth);
      continue;
    }
    switch (choice) {
      case 1: twoParameterScreen(); break;
      case 2: amplitudeScreen(); break;
      case 3: maximaMinimaScreen(); break;
      case 4: lifeEstimateMenu(); break;
      case 5: entry::showStatistics(); break;
      case 6: entry::numericDataView(channel); break;
      default: {
        // The table lies in the lower window, under the menu's.
        TextWindow inner = textWindow();
        // The inside of the frame 1,14..80,23: its rows 15 to 22 just hold the eight parameters.
        // The menu's window is put back afterwards, since pickList would otherwise draw in the
        // wrong place.
        setTextWindow(2, 15, 79, 22);
        rainflowParameterTable(channel);
        setTextWindow(inner.x1, inner.y1, inner.x2, inner.y2);
        break;
      }
    }
    // Views opened from here may have drawn over the whole screen.
    TextWindow inner = textWindow();
    setTextWindow(2, 15, 79, 22);
    drawParameterTable(channel);
    setTextWindow(inner.x1, inner.y1, inner.x2, inner.y2);
  }
  // Two windows were opened, so two are closed, the menu's first.
  closeWindow();
  closeWindow();
  restoreRow(1, row1);
  restoreRow(kStatusRow, row25);
}

// ---- Protocols ----------------------------------------------------------------------------

std::vector<std::string> rainflowHeaderLines(int ch, int32_t first, int32_t last, double rate) {
  const ChannelRecord& r = task.channelTable[ch];
  const std::string unit = unitOf(ch);
  std::vector<std::string> lines{plat::tr("Uloha:  ") + task.taskDir + task.taskFileName + "  >  " +
                                 task.taskName};
  for (const auto& remark : task.taskRemarks)
    if (!remark.empty()) lines.push_back("        " + remark);
  lines.push_back(plat::tr("Kanal c. ") + std::to_string(ch) + "  >  " + r.name);
  for (const std::string* remark : {&r.remark1, &r.remark2, &r.remark3})
    if (!remark->empty()) lines.push_back("        " + *remark);
  // Both end samples count, hence the + 1: samples 100..599 at 250 Hz are 500 samples or 2 s. The
  // conversion to double comes before the subtraction, so it cannot overflow, and a rate of 0
  // gives 0 s.
  const double seconds = rate > 0 ? (static_cast<double>(last) - first + 1) / rate : 0.0;
  lines.push_back(plat::tr("Vyhodnocovany usek  :  vzorky c. ") + std::to_string(first) + " .. " + std::to_string(last) + " = " +
                  numText(roundToDigits(seconds, 5), 10) + " sec.");
  lines.push_back(plat::tr("Frekvence vzorkovani     : ") + numText(roundToDigits(rate, 5), 10) + " Hz ");
  // The record keeps the ignored range from peak to peak; the header gives it as an amplitude, so
  // 10 is printed as 5.
  lines.push_back(plat::tr("Ignorovany amplitudy pod : ") + numText(roundToDigits(r.ignoredRange / 2, 5), 10) + " " + unit);
  return lines;
}

void writeRainflowHeader(plat::TextFile& file, int& status) {
  std::string device = task.protocolDevice;
  chooseOutputDevice(file, device, outputMode::dialog, status);
  // The device is stored even when opening failed or was cancelled, so the task keeps what the
  // dialog left in it.
  task.protocolDevice = device;
  if (status != 0) {
    // Any failure to open is reported, code 1 included.
    if (status > 0) {
      showIoError(status);
      errorBox("Nelze vypsat protokol");
    }
    return;
  }
  // Enter is accepted beside the yes and no keys and counts as yes, because only N skips the
  // header.
  uint8_t answer = question("Vypsat take zahlavi protokolu? [a/n] [A]", std::string("\x0d") + kYesNoKeys);
  if (answer == key::esc) {
    int ignored = 0;
    closeOutputDevice(file, ignored);
    status = -1;
    return;
  }
  // The status is still 0 and the device open, so the protocol's body follows without a header.
  if (yesNoKey(answer) == 'N') return;
  for (const std::string& line : rainflowHeaderLines(rainflowChannel, extremeSelector.firstIndex,
                                                     extremeSelector.lastIndex, task.viewRate)) {
    // A failed line closes the device here. The caller must then not go on to
    // finishRainflowProtocol, which would close it a second time.
    status = file.writeLine(line);
    if (status != 0) {
      int ignored = 0;
      closeOutputDevice(file, ignored);
      showIoError(status);
      return;
    }
  }
}

// The amplitude of class 1 serves as the step between classes, and half of it is the reach to
// either side: a step of 4 gives +/- 2.
std::string halfLevelWidthText(const std::string& unit) {
  return numText(roundToDigits(amplitudeValueOf(1) / 2, 4), 10) + " " + unit;
}

std::vector<std::string> maximaMinimaProtocolLines(const std::string& unit) {
  std::vector<std::string> lines{"", plat::tr("Tabulka cetnosti maxim a minim signalu pro 2-par rainflow:"),
                                 plat::tr(" Hladina zahrnuje i okoli +/- ") + halfLevelWidthText(unit),
                                 plat::tr("    Hladina   Cetnost:  maxim / minim v hladine")};
  const RainflowTables& t = rainflowTables;
  // From the highest level down, as on screen, but levels with neither a maximum nor a minimum are
  // left out.
  for (int i = levelGrid.gridLevels; i >= 0; --i) {
    const std::size_t k = static_cast<std::size_t>(i);
    uint64_t sum = (k < t.maximaCounts.size() ? t.maximaCounts[k] : 0) + (k < t.minimaCounts.size() ? t.minimaCounts[k] : 0);
    if (sum != 0) lines.push_back(maximaMinimaRow(i, unit));
  }
  return lines;
}

std::vector<std::string> amplitudeProtocolLines(const std::string& unit) {
  std::vector<std::string> lines{"", plat::tr("Tabulka cetnosti amplitud signalu z 2-par. rainflow:"),
                                 plat::tr(" Amplituda (zahrnuje i okoli +/- ") + halfLevelWidthText(unit),
                                 plat::tr("  Amplituda           Cetnost")};
  for (int j = levelGrid.gridHalfLevels; j >= 0; --j)
    if (amplitudeCount(j) != 0) lines.push_back(amplitudeRow(j, unit));
  return lines;
}

std::vector<std::string> twoParameterProtocolLines(const std::string& unit) {
  std::vector<std::string> lines{"", plat::tr("Cetnosti stredni hodnota vs. amplituda signalu pro 2-par. rainflow"),
                                 plat::tr(" Str. hodnota a amplituda zahrnuji i okoli +/- ") + halfLevelWidthText(unit),
                                 plat::tr(" Str.hodnota   Amplituda           Cetnost")};
  // Means fall and amplitudes rise within each mean; only cells that hold cycles get a line, so an
  // empty table leaves just the headings.
  for (int i = levelGrid.gridLevels; i >= 0; --i)
    for (int j = 0; j <= levelGrid.gridHalfLevels; ++j)
      if (uint32_t n = cellCount(i, j); n != 0)
        lines.push_back(" " + levelText(levelValueOf(i)) + "   " + levelText(amplitudeValueOf(j)) + padRight(unit, 12) +
                        intText(n, 6));
  return lines;
}

void finishRainflowProtocol(plat::TextFile& file, const std::vector<std::string>& lines) {
  int code = 0;
  for (const std::string& line : lines) {
    code = file.writeLine(line);
    if (code != 0) break;
  }
  int closeCode = 0;
  // The device is closed even after a failed line. The first error is the one shown, and a failure
  // to close counts only when all lines were written.
  closeOutputDevice(file, closeCode);
  if (code == 0) code = closeCode;
  if (code != 0) showIoError(code);
}

}  // namespace merak
