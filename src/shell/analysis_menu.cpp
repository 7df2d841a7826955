#include "shell/analysis_menu.h"

#include <cctype>
#include <cstdint>
#include <string>

#include "platform/language.h"
#include "shell/channel_table.h"
#include "ui/task_summary.h"
#include "task/task.h"
#include "ui/block_dialog.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/screen.h"
#include "ui/menu_positions.h"
#include "processing/filter_dialog.h"
#include "processing/spectrum_screen.h"
#include "processing/statistics_screen.h"
#include "processing/stationarity_screen.h"
#include "processing/data_view.h"
#include "graphs/channel_view.h"
#include "graphs/region_deletion.h"
#include "evaluation/rainflow_screen.h"
#include "evaluation/histogram_screen.h"
#include "ui/menu_bar.h"
#include "ui/channel_list.h"

namespace merak {

const char* const kAnalysisMenuText =
    " Filtr Spektrum sTatistika staCionarita Data Graf Hranice Zrusit Rainflow hIsto";
const char* const kAnalysisHotLetters = "FSTCDGHZRI";


namespace {

constexpr int kItemCount = 10;

int wrap(int position) {
  if (position < 1) return kItemCount;
  if (position > kItemCount) return 1;
  return position;
}

void blockBoundaries() {
  // A zero rate (a damaged task) has no sample period; one second keeps the form usable.
  const double period = task.viewRate > 0 ? 1.0 / task.viewRate : 1.0;
  uint8_t lastKey = 0;
  blockDialog(task.blockStart, task.blockEnd, task.viewSampleCount, period, " sec.", "\x1b",
              lastKey);
}

void dispatch(int item) {
  const int ch = task.currentChannel;
  switch (item) {
    case 1: runFilterMenu(ch, task.blockStart, task.blockEnd); break;
    case 2: openSpectrum(task.blockStart, task.blockEnd); break;
    case 3: showStatistics(); break;
    case 4: runStationarityTest(ch, task.blockStart, task.blockEnd); break;
    case 5: showChannelNumbers(ch); break;
    case 6: openChannelGraph(ch); break;
    case 7: blockBoundaries(); break;
    case 8: regionDeletionDialog(); break;
    case 9: rainflowMenu(ch, task.blockStart, task.blockEnd); break;
    case 10: runHistogram(task.blockStart, task.blockEnd); break;
    default: break;
  }
}

}  // namespace

void analysisMenu() {
  const std::string hot = plat::tr(kAnalysisHotLetters);
  const std::string exitKeys = std::string{static_cast<char>(key::right), static_cast<char>(key::enter),
                                           static_cast<char>(key::left), static_cast<char>(key::esc)} +
                               hot;
  const std::string status = plat::tr("Analyza: ") + '\x18' + '\x19' + plat::tr("  volba kanalu   Enter");
  if (menuPositions.analysisMenu < 1 || menuPositions.analysisMenu > kItemCount) menuPositions.analysisMenu = 1;
  for (;;) {
    selectViewChannel(task.currentChannel);
    statusLine(status);
    drawMenuBarRow(kAnalysisMenuText, menuPositions.analysisMenu);
    uint8_t k = 0;
    chooseChannel(task.currentChannel, k, exitKeys);
    k = static_cast<uint8_t>(std::toupper(k));
    if (k == key::esc) return;
    if (k == key::left) {
      menuPositions.analysisMenu = wrap(menuPositions.analysisMenu - 1);
      continue;
    }
    if (k == key::right) {
      menuPositions.analysisMenu = wrap(menuPositions.analysisMenu + 1);
      continue;
    }
    size_t letter = hot.find(static_cast<char>(k));
    if (letter != std::string::npos) {
      menuPositions.analysisMenu = static_cast<int>(letter) + 1;
      drawMenuBarRow(kAnalysisMenuText, menuPositions.analysisMenu);
    } else if (k != key::enter) {
      continue;
    }
    selectViewChannel(task.currentChannel);
    dispatch(menuPositions.analysisMenu);
    drawTaskSummary();
  }
}

}  // namespace merak
