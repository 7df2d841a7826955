// The merak program run as a user runs it: scripted keys, the text screen dumped when they are
// used up.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace merak_test {

// The message catalogues the build compiled, beside the program.
inline std::string builtLocaleDir() {
  return std::filesystem::path(MERAK_BINARY).parent_path().string() + "/locale";
}

// The text screen after `keys`, with `env` (variables) and `options` before the program's own,
// always in the same empty directory (its name is on the screen). The caller's locale does not
// count unless env sets it.
inline std::string screenAfter(const std::string& env, const std::string& options,
                               const std::string& keys) {
  std::string dir = ::testing::TempDir() + "merak_screen_" + std::to_string(getpid());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::string cmd = "cd '" + dir + "' && env -u LC_ALL -u LC_MESSAGES -u LANGUAGE " + env + " " +
                    MERAK_BINARY + " " + options + " --display headless --keys '" + keys +
                    "' --dump '" + dir + "/out' >/dev/null 2>&1";
  int status = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
  std::ifstream in(dir + "/out.txt", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::filesystem::remove_all(dir);
  return ss.str();
}

}  // namespace merak_test
