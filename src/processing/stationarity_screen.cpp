/*
 * Runs the stationarity test as a dialogue: it asks for the number of subintervals, has
 * computeStationarity do the work, shows the counts and then a scrolling table, from which a
 * protocol can be written. Leaving the table leads back to the question, and Esc at the question
 * ends the test. The screen and the protocol take their lines from the same text functions, so
 * both show the same figures. The accepted number is kept in the task as the next proposal.
 */
#include "processing/stationarity_screen.h"

#include <algorithm>
#include <cstdlib>

#include "platform/language.h"
#include "processing/statistics.h"
#include "processing/statistics_screen.h"
#include "task/task.h"
#include "ui/field_editor.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/number_text.h"
#include "ui/screen.h"

namespace merak {

namespace {

const char* const kColumnHeading = " Zakladni interval:   Stredni hodnota          Smer. odchylka";
const char* const kRowHeading = " ## interval od..do               rozdil                   rozdil";
constexpr int kListRows = 8;

// Keeps the divisions by the rate defined: with no positive rate, the times printed as seconds are
// simply sample counts.
double rateOrOne() { return task.viewRate > 0 ? task.viewRate : 1.0; }

void writeAt(int x, int y, const std::string& text) {
  gotoXY(x, y);
  writeText(text);
}

// The scrolling table of subintervals; returns when Esc leaves it.
void subintervalList(int channel, int32_t left, int32_t right, const StationarityResult& r) {
  const int K = static_cast<int>(r.intervalMean.size());
  CellBuffer row1;
  saveRow(1, row1);
  putText(1, 1, padRight(" Protokol", kScreenColumns), attr::window);
  putText(2, 1, "P", attr::hot);
  openWindow(3, 12, 78, 20, true, attr::window, false, attr::window, "", attr::window, "", attr::window);
  int top = 0;
  // With K = 20 and 8 visible rows the last top is 12, showing t = 12..19; a K below 8 gives 0, so
  // the table does not scroll.
  const int lastTop = std::max(K - kListRows, 0);
  for (;;) {
    statusLine(std::string("\x18\x19") + plat::tr(" PgUp, PgDown     P = protokol"));
    for (int i = 0; i < kListRows; ++i) {
      const int t = top + i;
      // Rows past the last subinterval are written as blanks of the full width, which overwrites
      // whatever stood there.
      putText(3, 12 + i, padRight(t < K ? stationarityRow(r, left, t, 2) : "", 76), attr::window);
    }
    const uint8_t k = readCommandKey();
    switch (k) {
      case key::up: --top; break;
      case key::down: ++top; break;
      case key::pgUp: top -= 6; break;
      case key::pgDn: top += 6; break;
      // Home and End overshoot on purpose: a step of K passes either end, and the clamp after the
      // switch brings top back to 0 or lastTop.
      case key::home: top -= K; break;
      case key::end: top += K; break;
      case 'P':
      case 'p': writeStationarityProtocol(channel, left, right, r); break;
      default: break;
    }
    // This break leaves the loop; the ones inside the switch leave only the switch.
    if (k == key::esc) break;
    top = std::clamp(top, 0, lastTop);
  }
  closeWindow();
  restoreRow(1, row1);
}

}  // namespace

std::string stationarityBaseLine(const StationarityResult& r, const std::string& unit) {
  return padRight(" ( " + unit + " )", 22) + fixedText(r.baseMean, 10, 3) + std::string(15, ' ') +
         fixedText(r.baseStdDev, 10, 3);
}

// Gives the number counted from 1, the first and last sample, then the mean and the standard
// deviation, each followed by its difference from the base value. t must be below the size of the
// interval vectors.
std::string stationarityRow(const StationarityResult& r, int32_t left, int t, int numberWidth) {
  // With left = 100, a length of 50 and t = 2 this is 200, and the row reads 200..249. The product
  // is formed in 64 bits so that it cannot overflow on the way.
  const int64_t first = left + int64_t{t} * r.intervalLength;
  const double mean = r.intervalMean[static_cast<std::size_t>(t)];
  const double sd = r.intervalStdDev[static_cast<std::size_t>(t)];
  return intText(t + 1, numberWidth) + "  " + intText(first, 6) + ".." + intText(first + r.intervalLength - 1, 6) +
         "   " + fixedText(mean, 10, 3) + "  " + fixedText(mean - r.baseMean, 10, 3) + "   " + fixedText(sd, 10, 3) +
         "  " + fixedText(sd - r.baseStdDev, 10, 3);
}

std::string stationarityDifferenceLine(const StationarityResult& r) {
  return plat::tr(" +/- rozdily proti zakladu:      + ") + intText(r.meanAbove, 2) + " / - " + intText(r.meanBelow, 2) +
         "              + " + intText(r.stdAbove, 2) + " / - " + intText(r.stdBelow, 2);
}

std::string stationaritySignChangeLine(const StationarityResult& r) {
  return plat::tr(" pocet znamenkovych zmen +-/-+:") + intText(r.meanSignChanges, 13) + intText(r.stdSignChanges, 25);
}

// Blanks around the number are dropped; 0 can stand for a refusal because the smallest accepted
// value is 2.
int parseStationarityDivisions(const std::string& text, int maxK) {
  std::string t = text;
  while (!t.empty() && t.back() == ' ') t.pop_back();
  t = trimLeft(t);
  if (t.empty()) return 0;
  char* end = nullptr;
  const long k = std::strtol(t.c_str(), &end, 10);
  // The whole text must be consumed: "12x" and "1 2" stop strtol early and are refused. A number
  // too large for long comes back as LONG_MAX or LONG_MIN and fails the range test.
  if (*end != '\0' || k < 2 || k > maxK) return 0;
  return static_cast<int>(k);
}

void writeStationarityProtocol(int channel, int32_t left, int32_t right, const StationarityResult& r) {
  plat::TextFile file;
  // Below 0 there is no open file left to finish. A positive code is a write error in the header;
  // it goes on to finishProtocol, which still closes the device.
  int code = writeProtocolHeader(channel, left, right, file);
  if (code < 0) return;
  // After the first failed write the remaining lines are skipped, so code keeps the error that
  // came first.
  auto line = [&](const std::string& text) {
    if (code == 0) code = file.writeLine(text);
  };
  const int K = static_cast<int>(r.intervalMean.size());
  line("");
  line(plat::tr("Test stacionarity signalu:"));
  line(plat::tr(" Celkem vzorku: ") + intText(r.sampleCount, 1) + " (" + numText(r.sampleCount / rateOrOne(), 10) + " s.), " +
       intText(K, 1) + plat::tr(" interv. po ") + intText(r.intervalLength, 1) + plat::tr(" vzorcich"));
  line(kColumnHeading);
  line(stationarityBaseLine(r, unitText(channel)));
  line("");
  line(kRowHeading);
  for (int t = 0; t < K; ++t) line(stationarityRow(r, left, t, 3));
  line("");
  line(stationarityDifferenceLine(r));
  line(stationaritySignChangeLine(r));
  line("");
  finishProtocol(file, code);
}

// The bounds are clamped here as well as in computeStationarity, because the texts and the limit
// for K need the final left, right and N before anything is computed.
void runStationarityTest(int channel, int32_t left, int32_t right) {
  selectViewChannel(channel);
  left = std::max(left, int32_t{0});
  right = std::min(right, task.viewSampleCount - 1);
  if (right < left) return;
  const int32_t N = right - left + 1;
  const int maxK = maxStationarityDivisions(N);
  const double fs = rateOrOne();
  CellBuffer row25;
  saveRow(kStatusRow, row25);
  openWindow(1, 5, 80, 23, attr::window, plat::tr(" Test stacionarity: kanal ") + padRight(channelLabel(channel), 37) + " ");
  const std::string prompt = plat::tr("Pocet deleni zakladniho intervalu [ 1..") + intText(maxK, 1) + " ] :  ";
  bool leave = false;
  while (!leave) {
    clearTextWindow();
    writeAt(1, 1, plat::tr(" Zakladni interval: vzorky c. ") + intText(left, 1) + ".." + intText(right, 1) + " (" +
                      numText(left / fs, 10) + ".." + numText(right / fs, 10) + " s.)");
    writeAt(1, 2, plat::tr(" Celkem vzorku: ") + intText(N, 1) + " (" + numText(N / fs, 10) + " s.)");
    int K = 0;
    // Repeats until a number is accepted or Esc is pressed; a refused entry shows a timed message
    // and the stored proposal is offered again.
    for (;;) {
      statusLine(" Zadej pocet deleni zakladniho intervalu...");
      writeAt(2, 16, prompt);
      std::string text = intText(std::clamp<int>(task.stationarityDivisions, 0, 99), 2);
      uint8_t k = 0;
      editLine(text, 2, 2 + static_cast<int>(prompt.size()), 16, kIntegerChars, "\r\x1b", k);
      if (k == key::esc) {
        leave = true;
        break;
      }
      if (k != key::enter) continue;
      K = parseStationarityDivisions(text, maxK);
      if (K != 0) break;
      timedBox(trimLeft(text) + plat::tr(" - chybne zadani cisla"), attr::error, 3);
    }
    if (leave) break;
    // The task is marked as modified only when the number really differs, so repeating the test
    // with the same K leaves the flag alone.
    if (task.stationarityDivisions != K) {
      task.stationarityDivisions = static_cast<int16_t>(K);
      task.taskModified = true;
    }
    writeAt(37, 2, "  " + intText(K, 1) + plat::tr(" interv. po ") + intText(N / K, 1) + plat::tr(" vzorcich"));
    statusLine("Probiha vypocet parametru stacionarity ...");
    const StationarityResult r = computeStationarity(channel, left, right, K);
    writeAt(1, 3, kColumnHeading);
    writeAt(1, 4, stationarityBaseLine(r, unitText(channel)));
    writeAt(1, 5, kRowHeading);
    // Removes the prompt and the typed number, since the difference line is about to take the same
    // row 16.
    gotoXY(2, 16);
    clearToLineEnd();
    writeAt(1, 16, stationarityDifferenceLine(r));
    writeAt(1, 17, stationaritySignChangeLine(r));
    // Blocks until Esc; the outer loop then clears the window and asks for another K.
    subintervalList(channel, left, right, r);
  }
  closeWindow();
  restoreRow(kStatusRow, row25);
}

}  // namespace merak
