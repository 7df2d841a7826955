/*
 * Writes the samples of each task as csv, wav, dat or asc. runExport refuses the combinations a
 * format cannot hold, then loads and exports task by task, going on after a failure. The asc text
 * is built here from the global task, while the other formats go to the exchange writers, which
 * get the bounds of a block through the task's own block fields.
 */
#include <cstdio>

#include "cli/eval_command.h"
#include "cli/failures.h"
#include "cli/result_tree.h"
#include "cli/task_session.h"
#include "task/csv_exchange.h"
#include "task/data_exchange.h"
#include "task/wav_exchange.h"
#include "task/task.h"

namespace merak::cli {
namespace {

// Physical values, one line per sample time, the channels' values separated by blanks: the
// text the ASCII merge reads back (with every measured channel).
std::string asciiSamples(const std::vector<int>& channels, int32_t from, int32_t to) {
  // Both ends are included. A record without samples gives from 0 and to -1, hence an empty text.
  std::string text;
  for (int32_t i = from; i <= to; ++i) {
    for (std::size_t k = 0; k < channels.size(); ++k) {
      if (k) text += ' ';
      text += shortestNumber(levelToPhysical(channels[k], channelSamples(channels[k])[static_cast<std::size_t>(i)]));
    }
    text += '\n';
  }
  return text;
}

// The samples to export: the block when --block is given, else the whole record.
void exportRange(const Options& o, int32_t& from, int32_t& to) {
  from = 0;
  to = task.sampleCount - 1;
  if (!o.block) return;
  from = o.block->first;
  // An end past the record is cut: with 1000 samples, 900..1200 becomes 900..999. A start past it
  // was already refused by selectedChannels.
  to = std::min(o.block->second, task.sampleCount - 1);
}

std::string exportTask(const Options& o, const TaskFile& t) {
  std::vector<int> channels;
  if (std::string e = selectedChannels(o, channels); !e.empty()) return e;
  int32_t from = 0, to = -1;
  exportRange(o, from, to);
  const std::string path = o.out.empty() ? "" : outputPath(o.out, t.name, o.format);
  if (o.format == "asc") return writeOutput(path, asciiSamples(channels, from, to));
  // The request below says only whether there is a block, not where it lies, so the bounds are set
  // in the task before a writer runs. The asc branch took them as arguments and has returned by
  // now.
  if (o.block) {
    task.blockStart = from;
    task.blockEnd = to;
    task.currentChannel = 1;
  }
  // Channel 0 stands for all channels. Taking the front is enough, as runExport refuses a second
  // channel for csv and wav.
  const ExportRequest request{o.block.has_value(), o.channels.empty() ? 0 : o.channels.front()};
  // dat: every measured channel, in the layout of the task's own data file.
  const int code = o.format == "csv"   ? writeCsvExport(request, path)
                   : o.format == "wav" ? writeWavExport(request, path)
                                       : writeDataFile(path, o.block ? 1 : 0);
  return code == 0 ? "" : path + ": " + ioReason(code);
}

}  // namespace

int runExport(const Options& o) {
  Failures failures("export");
  if (o.format != "dat" && o.format != "asc" && o.format != "csv" && o.format != "wav")
    throw UsageError("--format needs csv, wav, dat or asc");
  if (o.format == "dat" && !o.channels.empty())
    throw UsageError("--format dat holds every measured channel: leave out --channel");
  if ((o.format == "csv" || o.format == "wav") && o.channels.size() > 1)
    throw UsageError("--format " + o.format + " takes one channel or all");
  // Only asc may go to standard output; the other formats need a directory to put their files in.
  if (o.out.empty() && o.format != "asc") throw UsageError("--format " + o.format + " needs --out DIR");
  if (o.tasks.empty()) throw UsageError("no TASK given");
  if (!prepareSubcommand(o.out, failures)) return 1;
  for (const std::string& argument : o.tasks) {
    TaskFile t;
    std::string e = loadTask(argument, t);
    if (e.empty()) e = exportTask(o, t);
    if (!e.empty()) failures.report(argument, e);
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) failures.report("standard output", "cannot write");
  return failures.exitCode();
}

}  // namespace merak::cli
