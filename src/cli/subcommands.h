// The subcommands beside the interactive program: eval, export, plot and info over task files,
// for scripts and for many files at once.
#pragma once

#include <string_view>

namespace merak::cli {

// True when the word names a subcommand.
bool isSubcommand(std::string_view word);

// Runs `merak WORD ...` (argv[0] is the subcommand): 0 when every task succeeded, 1 when any
// failed (one line on standard error each), 2 for bad usage.
int runSubcommand(int argc, char** argv);

}  // namespace merak::cli
