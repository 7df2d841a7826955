/*
 * Runs a loop in which the channel list picks the channel and the bar picks the evaluation.
 * chooseChannel hands back the key that ended it; the arrows move the remembered
 * analysisMenuPosition, and Enter or a hot letter sends that position to dispatch. The evaluations
 * work on the channel and block held in the shared task, so the view channel is selected before a
 * run and the task summary is drawn again after it.
 */
#include "shell/analysis_menu.h"

#include <cctype>
#include <cstdint>
#include <string>

#include "platform/language.h"
#include "shell/channel_entries.h"
#include "shell/channel_table.h"
#include "shell/menu_entries.h"
#include "shell/task_summary.h"
#include "task/task.h"
#include "ui/block_dialog.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/screen.h"

namespace merak {

const char* const kAnalysisMenuText =
    " Filtr Spektrum sTatistika staCionarita Data Graf Hranice Zrusit Rainflow hIsto";
// Letter n belongs to item n of kAnalysisMenuText and to case n of dispatch, so the three must
// change together, and a translation must keep the order. C is the fourth letter and runs case 4,
// the stationarity test.
const char* const kAnalysisHotLetters = "FSTCDGHZRI";

int analysisMenuPosition = 1;

namespace {

constexpr int kItemCount = 10;

// Joins the two ends of the bar for steps of one: 0 becomes 10 and 11 becomes 1.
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
    case 1: entry::runFilterMenu(ch, task.blockStart, task.blockEnd); break;
    case 2: entry::openSpectrum(task.blockStart, task.blockEnd); break;
    case 3: entry::showStatistics(); break;
    case 4: entry::runStationarityTest(ch, task.blockStart, task.blockEnd); break;
    case 5: entry::numericDataView(ch); break;
    case 6: entry::channelGraph(ch); break;
    case 7: blockBoundaries(); break;
    case 8: entry::regionDeletionDialog(); break;
    case 9: entry::rainflowMenu(ch, task.blockStart, task.blockEnd); break;
    case 10: entry::runHistogram(task.blockStart, task.blockEnd); break;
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
  if (analysisMenuPosition < 1 || analysisMenuPosition > kItemCount) analysisMenuPosition = 1;
  for (;;) {
    selectViewChannel(task.currentChannel);
    statusLine(status);
    drawMenuBarRow(kAnalysisMenuText, analysisMenuPosition);
    uint8_t k = 0;
    chooseChannel(task.currentChannel, k, exitKeys);
    // The hot letters are capitals, so a small letter is folded before the search.
    k = static_cast<uint8_t>(std::toupper(k));
    if (k == key::esc) return;
    if (k == key::left) {
      analysisMenuPosition = wrap(analysisMenuPosition - 1);
      continue;
    }
    if (k == key::right) {
      analysisMenuPosition = wrap(analysisMenuPosition + 1);
      continue;
    }
    size_t letter = hot.find(static_cast<char>(k));
    if (letter != std::string::npos) {
      // find counts from 0 and the items from 1. The bar is drawn again so that the marked item is
      // the one about to run.
      analysisMenuPosition = static_cast<int>(letter) + 1;
      drawMenuBarRow(kAnalysisMenuText, analysisMenuPosition);
    } else if (k != key::enter) {
      continue;
    }
    // chooseChannel may have moved the current channel since the top of the loop.
    selectViewChannel(task.currentChannel);
    dispatch(analysisMenuPosition);
    drawTaskSummary();
  }
}

}  // namespace merak
