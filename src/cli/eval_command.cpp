/*
 * Runs the chosen analyses over each task and writes the results as JSON or CSV; the channel
 * choice and the start-up steps are also used by other subcommands. runEval settles format and
 * analyses and throws on bad usage before anything is prepared, then hands the tasks one by one to
 * EvalRun. The analyses and writers work on the global task, so one task is finished before the
 * next is loaded. A failing task is reported and the run goes on; the exit code tells at the end.
 */
#include "cli/eval_command.h"

#include <cstdio>

#include "cli/failures.h"
#include "cli/result_formats.h"
#include "cli/task_session.h"
#include "platform/dos/dos_path.h"
#include "task/task.h"

namespace merak::cli {

// Reads the global task, so a load has to come first. Of the block only the start is checked: with
// 1000 samples, 1000..1200 gives a reason, while 999..1200 passes and its end is left to the
// caller.
std::string selectedChannels(const Options& o, std::vector<int>& channels) {
  channels = o.channels;
  if (channels.empty())
    for (int ch = 1; ch <= task.adChannelCount; ++ch) channels.push_back(ch);
  for (int ch : channels)
    if (ch > task.adChannelCount)
      return "no channel " + std::to_string(ch) + " (the task has " + std::to_string(task.adChannelCount) + ")";
  if (o.block && o.block->first >= task.sampleCount)
    return "the block starts after the last sample (" + std::to_string(task.sampleCount - 1) + ")";
  return "";
}

std::string prepareOutDirectory(const std::string& dir) {
  if (dir.empty() || plat::directoryExists(dir)) return "";
  // Several processes may make it at once: whoever comes second finds it there.
  const int code = plat::makeDir(dir);
  if (code != 0 && !plat::directoryExists(dir)) return ioReason(code);
  return "";
}

bool prepareSubcommand(const std::string& outDir, Failures& failures) {
  if (std::string e = prepareOutDirectory(outDir); !e.empty()) {
    failures.report(outDir, e);
    return false;
  }
  if (std::string e = prepareHeadlessRun(); !e.empty()) {
    failures.report("start", e);
    return false;
  }
  return true;
}

namespace {

struct EvalRun {
  const Options& o;
  Failures failures{"eval"};
  std::vector<Analysis> what;
  std::string format;
  std::string summary;
  bool csvHeaderWritten = false;

  explicit EvalRun(const Options& options) : o(options) {}

  void emit(Analysis a, const TaskFile& t, const std::vector<Node>& channels) {
    const bool json = format == "json";
    if (o.out.empty()) {
      // Standard output is one stream over all tasks, so the CSV header comes with the first table
      // only. This works because runEval lets just one analysis through here, which gives every
      // table the same columns.
      const std::string text = json ? jsonDocument(a, t, channels) : csvTable(a, t, channels, !csvHeaderWritten);
      csvHeaderWritten = true;
      std::fwrite(text.data(), 1, text.size(), stdout);
      return;
    }
    const std::string text = json ? jsonDocument(a, t, channels) : csvTable(a, t, channels, true);
    const std::string path = outputPath(o.out, t.name, std::string(analysisName(a)) + (json ? ".json" : ".csv"));
    if (std::string e = writeOutput(path, text); !e.empty()) failures.report(t.argument, e);
  }

  void evaluateTask(const std::string& argument) {
    TaskFile t;
    if (std::string e = loadTask(argument, t); !e.empty()) return failures.report(argument, e);
    applyOverrides(o.overrides);
    std::vector<int> channels;
    if (std::string e = selectedChannels(o, channels); !e.empty()) return failures.report(t.argument, e);
    std::vector<std::vector<Node>> byAnalysis(what.size());
    // Keeps the first refusal only. The results are still written, with the error in its channel's
    // node, and the failure is reported after them.
    std::string refused;
    for (int ch : channels) {
      std::vector<std::pair<Analysis, Node>> results;
      int32_t from = 0, to = -1;
      channelBlock(ch, o.block, from, to);
      for (std::size_t i = 0; i < what.size(); ++i) {
        Node n = analyseChannel(what[i], ch, from, to);
        // Asked for by name, an analysis the block or the settings do not allow is a failure.
        if (const Node* e = n.find("error"); e && !o.what.empty() && refused.empty())
          refused = std::string(analysisName(what[i])) + " of channel " + std::to_string(ch) + ": " + e->textValue();
        // A copy goes here first, because the next line moves n away.
        byAnalysis[i].push_back(n);
        results.emplace_back(what[i], std::move(n));
      }
      if (!o.summary.empty()) summary += summaryLine(t, ch, results);
    }
    // The work above went channel by channel; the output goes analysis by analysis, each with all
    // its channels.
    for (std::size_t i = 0; i < what.size(); ++i) emit(what[i], t, byAnalysis[i]);
    if (!refused.empty()) failures.report(t.argument, refused);
  }
};

}  // namespace

int runEval(const Options& o) {
  EvalRun run(o);
  run.format = o.format.empty() ? "json" : o.format;
  if (run.format != "json" && run.format != "csv") throw UsageError("--format needs json or csv");
  run.what = o.what.empty() ? std::vector<Analysis>(kAllAnalyses.begin(), kAllAnalyses.end()) : o.what;
  if (run.format == "csv" && o.out.empty() && run.what.size() > 1)
    throw UsageError("--format csv on standard output takes one analysis (--what), or give --out DIR");
  if (o.tasks.empty()) throw UsageError("no TASK given");
  if (!prepareSubcommand(o.out, run.failures)) return 1;
  for (const std::string& argument : o.tasks) run.evaluateTask(argument);
  // Written once, after the last task, so that one header stands above the lines of all tasks.
  if (!o.summary.empty()) {
    const std::string path = o.summary == "-" ? "" : o.summary;
    if (std::string e = writeOutput(path, summaryHeader() + run.summary); !e.empty())
      run.failures.report(o.summary, e);
  }
  // Output is buffered, so a full disk may show only at the flush; ferror catches a write that
  // failed earlier.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) run.failures.report("standard output", "cannot write");
  return run.failures.exitCode();
}

}  // namespace merak::cli
