// The options of the subcommands, read GNU-style, and the checks of their values.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "cli/analyses.h"

namespace merak::cli {

// Bad usage: the message, and the program ends with 2.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Options {
  std::vector<int> channels;  // empty: every measured channel
  std::optional<std::pair<int32_t, int32_t>> block;
  std::string format;
  std::string out;
  std::string summary;
  std::string screen;
  std::vector<Analysis> what;  // empty: all
  Overrides overrides;
  bool help = false;
  std::vector<std::string> tasks;
};

// The options a subcommand takes, by their long names ("channel", "block", ...).
Options parseOptions(int argc, char** argv, const std::vector<std::string>& allowed);

// The values, each checked (UsageError with the option's name otherwise).
std::vector<int> parseChannels(const std::string& text);
std::pair<int32_t, int32_t> parseBlock(const std::string& text);
std::vector<Analysis> parseAnalyses(const std::string& text);
int16_t parseSegmentLength(const std::string& text);  // the choice 1..6
int16_t parseWindow(const std::string& text);
void parseGrid(const std::string& text, Overrides& o);

}  // namespace merak::cli
