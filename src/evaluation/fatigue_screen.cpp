#include "evaluation/fatigue_screen.h"

#include <cctype>
#include <string>

#include "evaluation/level_grid.h"
#include "evaluation/rainflow.h"
#include "evaluation/rainflow_screen.h"
#include "task/task.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/number_text.h"
#include "ui/pick_list.h"
#include "ui/screen.h"
#include "evaluation/results_csv.h"
#include "ui/io_error_text.h"
#include "task/csv_table.h"

namespace merak {

void writeLifeProtocol(const LifeEstimate& estimate) {
  plat::TextFile file;
  int status = 0;
  writeRainflowHeader(file, status);
  if (status != 0) return;
  if (writeCsvInsteadOfProtocol(file, task.protocolDevice, [&](const std::string& path) {
        return writeFatigueResultCsv(rainflowChannel, extremeSelector.firstIndex, extremeSelector.lastIndex,
                                     estimate.hypothesis, path);
      }, status)) {
    if (status) showIoError(status);
    return;
  }
  const ChannelRecord& r = task.channelTable[rainflowChannel];
  finishRainflowProtocol(file, lifeProtocolLines(estimate, materialParametersOf(r), r.ignoredRange,
                                                 unitText(rainflowChannel)));
}

void lifeEstimateMenu() {
  std::string items;
  for (const std::string& name : hypothesisNames) items += " " + padRight(name, 16);
  CellBuffer row25;
  saveRow(kStatusRow, row25);
  openWindow(5, 7, 24, 12, attr::window, "");
  int position = lastHypothesis >= 1 && lastHypothesis <= 4 ? lastHypothesis : 1;
  for (;;) {
    statusLine(" Vyber hypotezu z nabidky ...");
    pickList(7, 8, items, 17, attr::window, attr::selected, attr::hot, position);
    if (position < 1) break;
    const Hypothesis h = static_cast<Hypothesis>(position);
    const ChannelRecord& r = task.channelTable[rainflowChannel];
    const LifeEstimate e =
        estimateLife(h, rainflowTables.amplitudeCounts, levelGrid, materialParametersOf(r), evaluatedSeconds());
    openWindow(24, 5, 80, 15, attr::window, " " + hypothesisName(h) + " ");
    for (std::size_t n = 0; n < e.windowLines.size(); ++n) {
      gotoXY(1, static_cast<int>(n) + 1);
      writeText(e.windowLines[n]);
    }
    if (!e.possible()) {
      errorBox(kHypothesisUnusable);
    } else {
      statusLine(" P = protokol odhadu zivotnosti ");
      for (;;) {
        uint8_t k = static_cast<uint8_t>(std::toupper(readCommandKey()));
        if (k == key::esc) break;
        if (k == 'P') {
          writeLifeProtocol(e);
          statusLine(" P = protokol odhadu zivotnosti ");
        }
      }
    }
    closeWindow();
    lastHypothesis = static_cast<int16_t>(position);
  }
  closeWindow();
  restoreRow(kStatusRow, row25);
}

}  // namespace merak
