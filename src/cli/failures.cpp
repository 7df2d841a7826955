/*
 * Prints each failure of a subcommand as one line and counts it for the exit code.
 */
#include "cli/failures.h"

#include <cstdio>

namespace merak::cli {

void Failures::report(const std::string& what, const std::string& reason) {
  ++count_;
  std::string line = "merak " + command_ + ": " + what + ": " + reason;
  // A line break inside a reason would split the message.
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace merak::cli
