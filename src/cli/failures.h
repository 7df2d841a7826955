// The outcome of a subcommand over many tasks: each failure one line on standard error.
#pragma once

#include <string>

namespace merak::cli {

class Failures {
 public:
  explicit Failures(std::string command) : command_(std::move(command)) {}
  // "merak COMMAND: WHAT: REASON" on standard error.
  void report(const std::string& what, const std::string& reason);
  bool any() const { return count_ > 0; }
  int exitCode() const { return count_ > 0 ? 1 : 0; }

 private:
  std::string command_;
  int count_ = 0;
};

}  // namespace merak::cli
