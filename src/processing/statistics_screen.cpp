/*
 * Shows the statistics of the current channel's block in a window and writes them as a protocol on
 * request. The protocol is framed by writeProtocolHeader, which opens the device, and
 * finishProtocol, which closes it and reports errors; the lines between are sent only while no
 * error has occurred. The values come from the shared statisticsLines, so computeStatistics must
 * have run for the same channel and block beforehand.
 */
#include "processing/statistics_screen.h"

#include <algorithm>

#include "platform/language.h"
#include "processing/statistics.h"
#include "task/output_device.h"
#include "task/task.h"
#include "ui/io_error_text.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/number_text.h"
#include "ui/screen.h"
#include "processing/results_csv.h"
#include "task/csv_table.h"

namespace merak {

std::vector<std::string> protocolHeaderLines(int ch, int32_t left, int32_t right) {
  const ChannelRecord& r = task.channelTable[ch];
  const double fs = task.viewRate;
  std::vector<std::string> lines{plat::tr("Uloha:  ") + task.taskDir + task.taskFileName + "  >  " +
                                 task.taskName};
  for (const auto& remark : task.taskRemarks)
    if (!remark.empty()) lines.push_back("        " + remark);
  lines.push_back(plat::tr("Kanal ") + padRight(channelLabel(ch), 37));
  for (const std::string* remark : {&r.remark1, &r.remark2, &r.remark3})
    if (!remark->empty()) lines.push_back("        " + *remark);
  lines.push_back(plat::tr("Usek :  vzorky c. ") + intText(left, 1) + plat::tr(" az ") + intText(right, 1) + " = " +
                  numText(roundToDigits((right - left) / fs, 4), 10) + " sec.");
  lines.push_back(plat::tr("Frekvence : ") + numText(roundToDigits(fs, 5), 10) + " Hz");
  return lines;
}

// Returns 0 with the device open, a positive error code when a header line could not be written
// (the device is then still open), or -1 when there is nothing to continue with. After any result
// but -1 the caller has to see to the closing.
int writeProtocolHeader(int ch, int32_t left, int32_t right, plat::TextFile& file) {
  std::string device = task.protocolDevice;
  int error = 0;
  chooseOutputDevice(file, device, outputMode::dialog, error);
  // Stored even when opening failed or was cancelled, so the next dialogue starts from the name
  // left here.
  task.protocolDevice = device;
  if (error != 0) {
    // Every failure is reported, code 1 included; -1 is the user's cancel.
    if (error > 0) showIoError(error);
    return -1;
  }
  uint8_t answer = yesNoKey(question("Vypsat take zahlavi protokolu? [a/n] [A]", "\r\x1b" "ANY"));
  // The device is already open at this point, so cancelling has to close it; the result of that
  // close is dropped.
  if (answer == key::esc) {
    int ignored = 0;
    closeOutputDevice(file, ignored);
    return -1;
  }
  // Only N leaves the header out; the other accepted keys fall through and write it.
  if (answer == 'N') return 0;
  for (const std::string& line : protocolHeaderLines(ch, left, right))
    if (int code = file.writeLine(line); code != 0) return code;
  return 0;
}

void finishProtocol(plat::TextFile& file, int code) {
  int closeCode = 0;
  closeOutputDevice(file, closeCode);
  // A close error counts only if all writes succeeded; otherwise the earlier error is the one
  // reported.
  if (code == 0) code = closeCode;
  if (code > 0) showIoError(code);
}

void writeStatisticsProtocol(int ch, int32_t left, int32_t right) {
  plat::TextFile file;
  int code = writeProtocolHeader(ch, left, right, file);
  if (code < 0) return;
  // When this returns true the text protocol is skipped, finishProtocol included, and only the
  // error is left to show.
  if (writeCsvInsteadOfProtocol(file, task.protocolDevice,
                                [&](const std::string& path) { return writeStatisticsCsv(ch, left, right, path); },
                                code)) {
    if (code) showIoError(code);
    return;
  }
  auto line = [&](const std::string& text) {
    if (code == 0) code = file.writeLine(text);
  };
  line("");
  line(plat::tr("Statisticke parametry: "));
  line("");
  // The nine value lines alone; the channel and the section belong to the header.
  for (int i = 5; i <= 13; ++i) line(statisticsLines[static_cast<std::size_t>(i)]);
  line("");
  finishProtocol(file, code);
}

void showStatistics() {
  const int ch = task.currentChannel;
  selectViewChannel(ch);
  clampBlock(ch);
  const int32_t left = std::max(task.blockStart, int32_t{0});
  const int32_t right = std::min(task.blockEnd, task.viewSampleCount - 1);
  // The same limit as in computeStatistics, tested early so that no window flashes up for a block
  // that is too short.
  if (int64_t{right} - left < 2) return;

  openWindow(24, 11, 57, 13, attr::info, "");
  putText(25, 12, " Vypocet statistickych parametru ", attr::info);
  const bool computed = computeStatistics(ch, left, right);
  closeWindow();
  if (!computed) return;

  CellBuffer row1, row25;
  saveRow(1, row1);
  saveRow(kStatusRow, row25);
  putText(1, 1, padRight(" Protokol", kScreenColumns), attr::window);
  putText(2, 1, "P", attr::hot);
  statusLine("P = Protokol");
  openWindow(6, 5, 75, 20, attr::window, " " + statisticsLines[2] + " ");
  gotoXY(1, 1);
  writeText("  " + statisticsLines[3]);
  for (int i = 4; i <= 13; ++i) {
    gotoXY(1, i - 1);
    writeText("  " + statisticsLines[static_cast<std::size_t>(i)]);
  }
  for (;;) {
    const uint8_t k = readCommandKey();
    if (k == key::esc) break;
    if (k == 'P' || k == 'p') {
      writeStatisticsProtocol(ch, left, right);
      statusLine("P = Protokol");
    }
  }
  closeWindow();
  restoreRow(kStatusRow, row25);
  restoreRow(1, row1);
}

}  // namespace merak
