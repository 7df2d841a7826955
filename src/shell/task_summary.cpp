/*
 * Draws the main screen from the global task: a frame of 80 columns holding the task, remark,
 * rate, spectrum, channel and memory lines, with the menu bar above it on row 1. The summary
 * functions build the line texts without touching the screen, and drawTaskSummary places them row
 * by row through edgeRow and textRow. The whole screen is cleared first, so anything that shares
 * it, such as the menu bar, has to be drawn afterwards.
 */
#include "shell/task_summary.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/language.h"
#include "processing/spectrum_windows.h"
#include "shell/channel_table.h"
#include "shell/main_menu.h"
#include "task/task.h"
#include "ui/menu_bar.h"
#include "ui/number_text.h"
#include "ui/screen.h"
#include "ui/task_texts.h"

namespace merak {
namespace {

// Columns between the two side lines: 78 plus one cell at each side fills columns 1 to 80.
constexpr int kInside = 78;

// The single-line frame, CP437.
constexpr uint8_t kTopLeft = 0xDA, kTopRight = 0xBF, kBottomLeft = 0xC0, kBottomRight = 0xD9;
constexpr uint8_t kHorizontal = 0xC4, kVertical = 0xB3, kTeeLeft = 0xC3, kTeeRight = 0xB4;

void edgeRow(int y, uint8_t left, uint8_t right) {
  putCell(1, y, left, attr::screen);
  for (int x = 2; x <= kInside + 1; ++x) putCell(x, y, kHorizontal, attr::screen);
  putCell(kInside + 2, y, right, attr::screen);
}

// The text is padded to the inner width, so a short line also fills the rest of its row up to the
// right side line.
void textRow(int y, const std::string& text) {
  putCell(1, y, kVertical, attr::screen);
  putText(2, y, padRight(text, kInside), attr::screen);
  putCell(kInside + 2, y, kVertical, attr::screen);
}

// Each code has three characters, hence the blank after dB, so the texts that follow the axes keep
// their column.
std::string axisCode(int code) {
  switch (code) {
    case 1: return "log";
    case 2: return "dB ";
    default: return "nor";
  }
}

// For any mode other than 1 and 2 the channel number is left out, as it has no meaning without a
// trigger.
std::string triggerText() {
  if (task.triggerMode != 1 && task.triggerMode != 2) return plat::tr("nedefinovan");
  return plat::tr("kan.") + std::to_string(task.triggerChannel) +
         plat::tr(task.triggerMode == 1 ? ", vnitrni pasmo" : ", vnejsi pasmo");
}

// A rate of zero (a foreign task file) must not divide: the time is then shown as unknown.
double seconds(double samples, double rate) {
  // The comparison is false for a negative or NaN rate as well, so these also give NaN. With 5000
  // samples at 1000 Hz the result is 5 s.
  return rate > 0 ? samples / rate : std::nan("");
}

}  // namespace

std::string summaryTaskLine() {
  return plat::tr(" Uloha    : ") + std::string(task.taskName) + " : " + std::string(task.taskDir) +
         std::string(task.taskFileName);
}

std::string summaryRateLine() {
  return plat::tr(" Fr. vzorkovani ") + numText(task.sampleRate, 9) + plat::tr(" Hz, filtrace ") +
         numText(task.filterFrequency, 10) + plat::tr(" Hz, trigger ") + triggerText();
}

std::string summarySpectrumLine() {
  std::string text = plat::tr(" Spektrum: ") + plat::tr(windowName(task.spectrumWindow)) + plat::tr(" vah.ok.") +
                     ", " + plat::tr(task.spectrumEqualize != 0 ? "s vyrovnanim. " : "bez vyrovnani.");
  // Padding to 50 starts the axis codes at the same column for window names of different length.
  text = padRight(text, 50) + plat::tr(" Osy: ") + axisCode(task.frequencyAxisLog) + "-" +
         axisCode(task.amplitudeAxis);
  // Filter numbers turn into letters by character code: 1 gives 65, which is A, and 2 gives B.
  // Zero means no filter and adds nothing.
  if (task.weightingFilter != 0) text += plat::tr(", filtr ") + std::string(1, static_cast<char>(64 + task.weightingFilter));
  return text;
}

std::string summaryMemoryLine() {
  // A paragraph is 16 bytes, which is eight 16-bit samples. With 100 paragraphs the capacity is
  // 800, so 200 stored samples show as 25%. A capacity of zero shows 0% instead of dividing.
  const double capacity = 8.0 * task.sampleStore.paragraphsPerAdChannel;
  const double percent = capacity > 0 ? std::nearbyint(task.sampleCount * 100.0 / capacity) : 0.0;
  return " Max " + std::to_string(task.maxSamplesPerChannel) + plat::tr(" vz./kan = ") +
         numText(seconds(task.maxSamplesPerChannel, task.sampleRate), 8) + plat::tr(" sek., namereno ") +
         std::to_string(task.sampleCount) + plat::tr(" vz./kan. = ") +
         std::to_string(static_cast<int64_t>(percent)) + plat::tr("% pameti.");
}

// The rows down to the heading are counted up from kSummaryTopRow, so their places depend on the
// number of remarks: with three, the heading lands on row 11, which is kSummaryHeadingRow.
void drawTaskSummary() {
  fillRect(1, 1, kScreenColumns, kScreenRows, attr::screen);
  int y = kSummaryTopRow;
  edgeRow(y++, kTopLeft, kTopRight);
  textRow(y++, summaryTaskLine());
  edgeRow(y++, kTeeLeft, kTeeRight);
  for (const auto& remark : task.taskRemarks) textRow(y++, plat::tr(" Poznamka : ") + std::string(remark));
  textRow(y++, summaryRateLine());
  textRow(y++, summarySpectrumLine());
  edgeRow(y++, kTeeLeft, kTeeRight);
  textRow(y++, plat::tr(" ##    Merena velicina                 Rozsah                Analogovy kanal"));
  edgeRow(y++, kTeeLeft, kTeeRight);
  drawChannelList(task.currentChannel, attr::screen, attr::screen);
  // The count starts again from a fixed row, because drawChannelList places its rows without
  // reporting back how far it got.
  y = kSummaryMemoryRow;
  textRow(y++, summaryMemoryLine());
  // The block line appears when either limit is set. The bottom edge follows directly, on row 23
  // with the block line and on row 22 without it.
  if (task.adBlockStart != 0 || task.adBlockEnd != 0)
    textRow(y++, plat::tr(" Hlavni ") + blockText(task.adBlockStart, task.adBlockEnd, task.sampleRate));
  edgeRow(y, kBottomLeft, kBottomRight);
}

// The bar has to come second, since drawTaskSummary clears row 1 too.
void redrawMainScreen() {
  drawTaskSummary();
  drawMenuBarRow(kMainMenuText, mainMenuPosition);
}

// Colours a bar cell by cell. The text is translated before the item starts are looked up, so the
// positions fit the language shown.
void drawMenuBarRow(const std::string& text, int position) {
  const std::string row = padRight(plat::tr(text), kScreenColumns);
  const std::vector<int> starts = menuBarItems(row);
  for (int i = 0; i < kScreenColumns; ++i) {
    const char c = row[static_cast<size_t>(i)];
    uint8_t a = attr::window;
    if (c != ' ') {
      if (c >= 'A' && c <= 'Z') a = attr::hot;
      int item = 0;
      // The item of a column is the last one that starts at or before it: with starts 2 and 12,
      // column index 14 belongs to item 2. Columns before the first start stay at 0 and match no
      // item.
      for (size_t n = 0; n < starts.size() && starts[n] <= i; ++n) item = static_cast<int>(n) + 1;
      // Tested after the capital letters, so the selected colour wins over the hot-key colour
      // inside the current item.
      if (item == position) a = attr::selected;
    }
    putCell(i + 1, 1, static_cast<uint8_t>(c), a);
  }
}

}  // namespace merak
