/*
 * Sums direct conversions in the shared meterState, turns the sums into means after
 * task.meterAveraging passes, and formats the means as rows used by both the screen and the
 * protocol. The meter loop calls meterAccumulate(), then meterAverage(), then redraws, until a key
 * arrives; the key is handled and measuring resumes. Because meterAverage() divides the sums in
 * place, meterResetSums() has to come before a new series. The means are stored apart from the
 * sums, so the rows keep showing the last result while the next one is collected.
 */
#include "acquisition/digital_meter.h"

#include <algorithm>
#include <cctype>

#include "acquisition/oscilloscope.h"
#include "platform/clock.h"
#include "task/acquisition_services.h"
#include "ui/task_summary.h"
#include "task_dialogs/output_device.h"
#include "platform/language.h"
#include "task/task_settings.h"
#include "ui/io_error_text.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "text/number_text.h"
#include "ui/screen.h"
#include "ui/menu_bar.h"
#include "ui/channel_list.h"

namespace merak {

DigitalMeterState meterState;

const std::string kMeterBarText = " Hladiny/hodnoty  Cyklicky  Jednotlive  Protokol  Vyhlazeni ";
// The position of a letter is its item number: J is third and selects item 3. The order must
// therefore match the bar, the help texts and the cases in runDigitalMeter().
const std::string kMeterHotLetters = "HCJPV";
const std::string kMeterHeading =
    " ##    Merena velicina                     Hodnota          Analogovy kanal";

const std::string& meterHelpText(int item) {
  static const std::string kHelp[] = {
      " Prepina mezi zobrazenim AD hladin a fyzickych hodnot",
      " Prepina na cyklicke mereni a zobrazovani hodnot",
      " Prepina na jednoduche mereni a zmeri okamzite hodnoty",
      " Vystup namerenych hodnot na definovane vystupni zarizeni",
      " Vyhlazeni=zobrazovat vazeny prumer z n mereni ",
  };
  // Item numbers outside 1..5 are moved to the nearest end, so 0 gives the first text and 9 the
  // last.
  return kHelp[std::clamp(item, 1, 5) - 1];
}

std::string meterBarText() { return plat::tr(kMeterBarText) + realText(task.meterAveraging, 1, 0) + "x"; }

void resetDigitalMeter() { meterState = {}; }

// Clears the series in progress but leaves meterValues alone, so the last means remain on display.
void meterResetSums() {
  for (int i = 1; i <= task.adChannelCount; ++i)
    meterState.meterSums[static_cast<std::size_t>(i)] = 0;
  meterState.meterReadings = 0;
  meterState.meterAverageReady = false;
}

void meterAccumulate() {
  // Once the series is full no more conversions are made. This is what lets single measuring come
  // to rest until the sums are reset.
  if (meterState.meterReadings >= task.meterAveraging) return;
  for (int i = 1; i <= task.adChannelCount; ++i)
    meterState.meterSums[static_cast<std::size_t>(i)] += readChannelSample(i);
  ++meterState.meterReadings;
}

void meterAverage() {
  // The first test also prevents a division by zero should the averaging count be 0 or less.
  if (meterState.meterReadings <= 0 || meterState.meterReadings < task.meterAveraging) return;
  for (int i = 1; i <= task.adChannelCount; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // With four readings summing to 8200 the mean is 2050. The sum itself is overwritten, so a
    // second call without a reset would divide again.
    meterState.meterSums[k] /= meterState.meterReadings;
    meterState.meterValues[k] = std::clamp(meterState.meterSums[k], -32768.0, 32767.0);
  }
  meterState.meterAverageReady = true;
}

// Channels below 1 are the DA channels; they have no measured value and keep the plain channel
// row.
std::string meterRowText(int e) {
  std::string t = channelRowText(e);
  if (e < 1 || e > task.adChannelCount) return t;
  const double level = meterState.meterValues[static_cast<std::size_t>(e)];
  const double value = meterState.meterPhysical ? levelToPhysical(e, level) : level;
  const std::string unit = meterState.meterPhysical ? unitText(e) : "hl. AD";
  std::string hw;
  describeChannel(hw, 1, e);
  // The first 39 characters of the channel row are kept, then come 10 for the value, a space and
  // 10 for the unit, so the hardware description starts at character 61.
  return t.substr(0, 39) + numTextPadded(roundToDigits(value, 5), 10) + " " + padRight(unit, 10) + hw;
}

void meterProtocol() {
  plat::TextFile file;
  std::string device = task.protocolDevice;
  int error = 0;
  chooseOutputDevice(file, device, outputMode::dialog, error);
  if (error != 0) {
    // -1 is the user's Esc; every real I/O result is worth a message, code 1 included.
    if (error > 0) showIoError(error, attr::error);
    return;
  }
  statusLine("Vypisuje protokol namerenych hodnot...", attr::window);
  std::vector<std::string> lines = {"", plat::tr("Protokol namerenych hodnot:  "), "",
                                    std::string(task.taskName)};
  for (const auto& remark : task.taskRemarks)
    if (!remark.empty()) lines.push_back(remark);
  lines.push_back(kMeterHeading);
  // The table begins at channel 1, so DA channels shown on the screen do not appear in the
  // protocol.
  for (int i = 1; i <= task.adChannelCount; ++i) lines.push_back(padRight(meterRowText(i), 78));
  int result = 0;
  for (const std::string& line : lines) {
    result = file.writeLine(line);
    if (result != 0) break;
  }
  int closeResult = 0;
  closeOutputDevice(file, closeResult);
  // The device is closed even after a failed write, and the write error takes precedence over the
  // closing error, so one message at most is shown.
  if (result == 0) result = closeResult;
  if (result != 0) showIoError(result, attr::error);
  // Keys typed during the output are dropped so that they do not act as meter commands.
  flushKeys();
}

namespace {

constexpr int kRowsTop = 13;
constexpr int kRows = 8;

void drawMeterBar() {
  drawMenuBarRow(meterBarText(), meterState.meterItem);
  statusLine(meterHelpText(meterState.meterItem), attr::window);
}

// Puts the selected channel in the fifth row where the list allows it. With 16 AD and 2 DA
// channels, s = 10 shows 6..13, s = 16 shows 9..16 and s = 0 starts at -1. The lower limit is
// applied last, so a list shorter than eight rows starts at its first channel and ends in blank
// rows.
void drawMeterRows(int s) {
  int f = s - 4;
  if (f > task.adChannelCount - (kRows - 1)) f = task.adChannelCount - (kRows - 1);
  if (f < 1 - task.daChannelCount) f = 1 - task.daChannelCount;
  for (int r = 0; r < kRows; ++r) {
    const int e = f + r;
    const int y = kRowsTop + r;
    putCell(1, y, 0xB3, attr::screen);
    std::string text =
        e <= task.adChannelCount ? padRight(meterRowText(e), 78) : std::string(78, ' ');
    putText(2, y, text, e == s ? attr::listHighlight : attr::screen);
    putCell(kScreenColumns, y, 0xB3, attr::screen);
  }
}

}  // namespace

void runDigitalMeter(int& channel, uint8_t& lastKey, const std::string& exitKeys) {
  const std::string exits = exitKeys;
  // the letters choose by position, so the English bar has its own
  const std::string hot = plat::tr(kMeterHotLetters);
  meterResetSums();
  CellBuffer barRow;
  saveRect(1, 1, kScreenColumns, 1, barRow);
  openWindow(1, 2, kScreenColumns, kScreenRows, false, attr::screen, false, attr::screen, "",
             attr::screen, "", attr::screen);
  if (channel < 1 - task.daChannelCount || channel > task.adChannelCount) channel = 1;
  drawTaskSummary();
  putText(2, kSummaryHeadingRow, padRight(kMeterHeading, 78), attr::screen);
  setTextWindow(1, kRowsTop, kScreenColumns, 22);
  // Opening the meter requests one mean even when cyclic measuring is off.
  bool singleRequested = true;
  uint8_t k = 0;
  do {
    drawMeterBar();
    // Makes the rows appear at once with the stored means, before the new series is complete, and
    // again after each key.
    bool firstDraw = true;
    while (!keyPressed()) {
      const int16_t before = meterState.meterReadings;
      meterAccumulate();
      if (meterState.meterCyclic || singleRequested) meterAverage();
      if (firstDraw || meterState.meterAverageReady) {
        gotoXY(1, 1);
        drawMeterRows(channel);
        if (meterState.meterAverageReady) {
          singleRequested = false;
          // Only cyclic measuring starts over here; in single mode the full series stays and
          // blocks further readings.
          if (meterState.meterCyclic) meterResetSums();
        }
        meterState.meterAverageReady = false;
        firstDraw = false;
      }
      // Conversions set the pace; with nothing left to convert the meter only waits for a key.
      if (meterState.meterReadings != before)
        conversionPause(task.adChannelCount);
      else plat::delayMs(10);
    }
    k = readCommandKey();
    if (k < 128) k = static_cast<uint8_t>(std::toupper(k));
    // Stored before the exit test so that the caller also receives the key that ended the meter.
    // Exit keys are tested first and win over a hot letter of the same code.
    lastKey = k;
    if (exits.find(static_cast<char>(k)) != std::string::npos) break;
    switch (k) {
      case key::enter:
        // Enter is replaced by the letter of the highlighted item, for example item 2 by C, and
        // then takes the same path as a typed letter.
        k = static_cast<uint8_t>(hot[static_cast<std::size_t>(meterState.meterItem - 1)]);
        break;
      case key::up: channel = std::max(channel - 1, 1 - task.daChannelCount); break;
      case key::down: channel = std::min<int>(channel + 1, task.adChannelCount); break;
      case key::home: channel = 1 - task.daChannelCount; break;
      case key::end: channel = task.adChannelCount; break;
      case key::left:
        meterState.meterItem = static_cast<int16_t>(std::max(meterState.meterItem - 1, 1));
        break;
      case key::right:
        meterState.meterItem = static_cast<int16_t>(std::min(meterState.meterItem + 1, 5));
        break;
      default: break;
    }
    const std::size_t at = k == 0 ? std::string::npos : hot.find(static_cast<char>(k));
    if (at == std::string::npos) continue;
    const int p = static_cast<int>(at) + 1;
    if (p != meterState.meterItem) {
      meterState.meterItem = static_cast<int16_t>(p);
      drawMeterBar();
    }
    switch (p) {
      case 1:
        // The means stay stored as levels; the next redraw converts them, so no new measurement is
        // needed.
        meterState.meterPhysical = !meterState.meterPhysical;
        break;
      case 2:
        meterState.meterCyclic = true;
        meterResetSums();
        break;
      case 3:
        meterState.meterCyclic = false;
        singleRequested = true;
        meterResetSums();
        break;
      case 4: meterProtocol(); break;
      case 5:
        // The count doubles up to 256; the next step gives 512 and returns to 1. The sums restart
        // so that readings gathered under the old count do not enter the new mean.
        task.meterAveraging = static_cast<int16_t>(task.meterAveraging * 2);
        if (task.meterAveraging > 256) task.meterAveraging = 1;
        meterResetSums();
        break;
      default: break;
    }
  } while (true);
  closeWindow();
  selectViewChannel(channel);
  restoreRect(1, 1, kScreenColumns, 1, barRow);
}

void runDigitalMeterOn(int ch) {
  uint8_t lastKey = 0;
  // ch is this function's own copy, updated by reference while the meter runs, so the assignment
  // below stores the channel selected at the end.
  runDigitalMeter(ch, lastKey, std::string(1, static_cast<char>(key::esc)));
  task.currentChannel = static_cast<int16_t>(ch);
}

}  // namespace merak
