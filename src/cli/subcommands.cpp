#include "cli/subcommands.h"

#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/eval_command.h"

namespace merak::cli {
namespace {

const char* const kCommonHelp =
    "  --channel N|LIST|all  the channels (numbers from 1, comma-separated; default all)\n"
    "  --block FROM:TO    the samples FROM..TO (numbers from 0, cut to the record);\n"
    "                     default the block stored with the task\n"
    "  --pool-mib N       size of the sample memory in MiB (1..2048, default 64)\n"
    "  --help             show this help and end\n"
    "\n"
    "TASK is a task configuration (NAME.CFG, with or without the extension; the case of\n"
    "the names does not matter when only one spelling exists). Exit status: 0 when every\n"
    "task succeeded, 1 when any failed (one line on standard error each), 2 for bad usage.\n";

const char* const kEvalHelp =
    "Usage: merak eval [OPTION]... TASK...\n"
    "Evaluates tasks with their own stored settings, as the analysis screens do.\n"
    "\n"
    "  --what LIST        spectrum, statistics, stationarity, histogram, rainflow, fatigue\n"
    "                     (comma-separated, default all; an analysis asked for by name that\n"
    "                     the block or the settings do not allow makes the task fail)\n"
    "  --format json|csv  JSON documents (default) or CSV tables\n"
    "  --out DIR          one file per task and analysis, DIR/NAME.ANALYSIS.json|csv\n"
    "                     (default: standard output; CSV there takes one analysis)\n"
    "  --summary FILE     one CSV row per task and channel ('-': standard output)\n"
    "  --segment-length N|auto  spectrum segment length: 256, 512, 1024, 2048, 4096\n"
    "  --segment-step N   start-to-start distance of averaged segments\n"
    "  --averaging on|off averaged or single spectrum\n"
    "  --window NAME      rectangular, triangular, hanning, hamming, blackman, flat-top,\n"
    "                     blackman-harris, kaiser-bessel, exponential-0.5, -0.2, -0.1\n"
    "  --bars N           histogram classes (10..1024)\n"
    "  --divisions K      stationarity subintervals (2..99)\n"
    "  --grid auto|LEVELS:LOW:HIGH  rainflow level grid (LEVELS 10..128)\n"
    "  --ignored-range X  rainflow ignored range\n";

const char* const kInfoHelp =
    "Usage: merak info [OPTION]... TASK...\n"
    "Shows the task's summary: channels, units, rate and length.\n"
    "\n"
    "  --format text|json text (default) or a JSON document\n"
    "  --out DIR          one file per task, DIR/NAME.info.txt|json (default: standard output)\n"
    "  --pool-mib N       size of the sample memory in MiB (1..2048, default 64)\n"
    "  --help             show this help and end\n";

const char* const kExportHelp =
    "Usage: merak export --format csv|wav|dat|asc [OPTION]... TASK... [--out DIR]\n"
    "Writes the samples of tasks: dat the binary data file of every measured channel (as the\n"
    "disk menu's export), asc physical values, one line per sample time.\n"
    "\n"
    "  --format F         csv, wav, dat or asc\n"
    "  --out DIR          one file per task, DIR/NAME.F (asc and csv also to standard output)\n";

const char* const kPlotHelp =
    "Usage: merak plot [--channel N] [--screen editor|spectrum|histogram] --format png|pdf|svg\n"
    "                  TASK --out FILE\n"
    "Draws a screen of the task into a page file, as its hardcopy.\n";

struct Subcommand {
  const char* name;
  const char* help;
  bool commonHelp;
  std::vector<std::string> options;
  int (*run)(const Options&);
};

const std::vector<std::string> kEvalOptions = {
    "channel", "block",  "format",  "out",       "summary", "what", "segment-length", "segment-step",
    "averaging", "window", "bars", "divisions", "grid", "ignored-range", "pool-mib", "help"};

const Subcommand kSubcommands[] = {
    {"eval", kEvalHelp, true, kEvalOptions, runEval},
    {"info", kInfoHelp, false, {"format", "out", "pool-mib", "help"}, runInfo},
    {"export", kExportHelp, true, {"channel", "block", "format", "out", "pool-mib", "help"}, runExport},
    {"plot", kPlotHelp, true, {"channel", "block", "screen", "format", "out", "pool-mib", "help"}, runPlot},
};

const Subcommand* find(std::string_view word) {
  for (const Subcommand& s : kSubcommands)
    if (word == s.name) return &s;
  return nullptr;
}

}  // namespace

bool isSubcommand(std::string_view word) { return find(word) != nullptr; }

int runSubcommand(int argc, char** argv) {
  const Subcommand& s = *find(argv[0]);
  try {
    const Options o = parseOptions(argc, argv, s.options);
    if (o.help) {
      std::fputs(s.help, stdout);
      if (s.commonHelp) std::fputs(kCommonHelp, stdout);
      return 0;
    }
    return s.run(o);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "merak %s: %s\nTry 'merak %s --help' for more information.\n", s.name, e.what(), s.name);
    return 2;
  }
}

}  // namespace merak::cli
