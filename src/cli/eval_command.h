// `merak eval`, `merak info` and `merak export`: the work over each task file.
#pragma once

#include "cli/cli_options.h"
#include "cli/failures.h"

namespace merak::cli {

int runEval(const Options& o);
int runInfo(const Options& o);
int runExport(const Options& o);
int runPlot(const Options& o);

// The channels to work on: the ones asked for, or every measured channel. "" or the reason.
std::string selectedChannels(const Options& o, std::vector<int>& channels);
// Makes the --out directory when it is not there. "" or the reason.
std::string prepareOutDirectory(const std::string& dir);
// The start every subcommand makes: the --out directory, then the program without a screen.
// False when either failed (reported).
bool prepareSubcommand(const std::string& outDir, Failures& failures);

}  // namespace merak::cli
