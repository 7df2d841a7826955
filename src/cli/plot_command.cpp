/*
 * Draws one screen of one task and saves it as a page, by running the interactive screen with keys
 * pressed by the program. plotTask sets channel and block in the global task, directs the printer
 * to the output file and installs PageTaker, which presses the hardcopy key and then Esc whenever
 * the screen runs out of input. Whether a page came out is judged afterwards by the name of the
 * last hardcopy file.
 */
#include <cstdio>
#include <cstdlib>

#include "cli/analyses.h"
#include "cli/eval_command.h"
#include "cli/failures.h"
#include "cli/task_session.h"
#include "evaluation/histogram_screen.h"
#include "graphs/graph_editor.h"
#include "graphs/graph_page.h"
#include "graphs/hardcopy.h"
#include "platform/clock.h"
#include "platform/dos/devices.h"
#include "platform/graphics/graphics.h"
#include "platform/keyboard.h"
#include "platform/key_script.h"
#include "processing/spectrum_screen.h"
#include "graphs/hardcopy.h"
#include "task/acquisition_services.h"
#include "task/task.h"

namespace merak::cli {
namespace {

// The screen runs as it does for a user: once it waits for a key with its picture drawn, the
// hardcopy key writes the page, and Esc then leaves it.
class PageTaker final : public plat::InputFeeder {
 public:
  // The hardcopy key is pressed once, at the first call with graphics open. Every other call
  // presses Esc, also one that comes before graphics are open.
  void starved() override {
    if (!hardcopyPressed_ && plat::graphicsOpen()) {
      hardcopyPressed_ = true;
      plat::keyboard().press(*plat::namedKey("Backspace"));
      return;
    }
    // A screen that never ends on Esc would wait for ever.
    if (++escapes_ > 100) {
      std::fputs("merak plot: the screen does not end\n", stderr);
      std::exit(1);
    }
    plat::keyboard().press(*plat::namedKey("Esc"));
  }

 private:
  bool hardcopyPressed_ = false;
  int escapes_ = 0;
};

// Any other name opens the editor, so runPlot has to check the name first. The editor gets no
// bounds as arguments.
void runScreen(const std::string& screen, int32_t from, int32_t to) {
  if (screen == "spectrum") return openSpectrum(from, to);
  if (screen == "histogram") return runHistogram(from, to);
  runGraphEditor();
}

std::string plotTask(const Options& o, PageFormat format) {
  std::vector<int> channels;
  if (std::string e = selectedChannels(o, channels); !e.empty()) return e;
  // The list is empty only when the task has no measured channel; otherwise the first one is
  // drawn, which is channel 1 without --channel.
  const int ch = channels.empty() ? 1 : channels.front();
  int32_t from = 0, to = -1;
  channelBlock(ch, o.block, from, to);
  task.currentChannel = static_cast<int16_t>(ch);
  task.blockStart = from;
  task.blockEnd = to;
  // The page goes where the printer goes: the file named on the command line.
  if (std::string e = plat::setDeviceTarget("LPT1", o.out); !e.empty()) return e;
  hardcopyState.printerPort = 0;
  setPrinterType(format == PageFormat::png ? printer::png : format == PageFormat::pdf ? printer::pdf : printer::svg);
  hardcopyService = hardcopyScreen;
  PageTaker taker;
  plat::setInputFeeder(&taker);
  runScreen(o.screen, from, to);
  // The feeder is a local object, so it has to be taken out before this function returns and the
  // pointer dangles.
  plat::setInputFeeder(nullptr);
  if (lastHardcopyFile().empty()) return "the " + o.screen + " screen wrote no page (is the block long enough?)";
  return "";
}

}  // namespace

int runPlot(const Options& o) {
  Failures failures("plot");
  PageFormat format;
  if (!parsePageFormat(o.format, &format)) throw UsageError("--format needs png, pdf or svg");
  Options opts = o;
  if (opts.screen.empty()) opts.screen = "editor";
  if (opts.screen != "editor" && opts.screen != "spectrum" && opts.screen != "histogram")
    throw UsageError("--screen needs editor, spectrum or histogram");
  if (opts.channels.size() > 1) throw UsageError("--channel takes one channel for a plot");
  if (opts.out.empty()) throw UsageError("--out FILE is needed");
  // With one task per run, a page found after the screen has ended cannot stem from an earlier
  // task.
  if (opts.tasks.size() != 1) throw UsageError("plot takes one TASK");
  // Here --out names a file, so prepareSubcommand, which would make a directory of that name, is
  // not used.
  if (std::string e = prepareHeadlessRun(); !e.empty()) {
    failures.report("start", e);
    return 1;
  }
  TaskFile t;
  std::string e = loadTask(opts.tasks.front(), t);
  if (e.empty()) e = plotTask(opts, format);
  if (!e.empty()) failures.report(opts.tasks.front(), e);
  return failures.exitCode();
}

}  // namespace merak::cli
