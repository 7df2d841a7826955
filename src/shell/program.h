// The program proper: everything after the command line has been read.
#pragma once

#include <string>
#include <vector>

namespace merak {

// Runs merak with its positional parameters; returns the exit code.
int runProgram(const std::vector<std::string>& args);

}  // namespace merak
