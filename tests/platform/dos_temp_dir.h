// A fresh directory for one test, made the current directory for its run, and the default
// device map.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "platform/dos/devices.h"
#include "support/temp_dir.h"

namespace plat::testing_dos {

class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override { resetDeviceMap(); }
  void TearDown() override { resetDeviceMap(); }

  // The directory with a closing "/".
  std::string dir() const { return tmp_.dir(); }

  static void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Runs fn as an unprivileged user when the tests run as root (root ignores permission
  // bits), and returns its result (0..255).
  static int asUnprivileged(const std::function<int()>& fn) {
    if (::geteuid() != 0) return fn();
    pid_t pid = ::fork();
    if (pid == 0) {
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(254);
      ::_exit(fn() & 0xFF);
    }
    int st = 0;
    ::waitpid(pid, &st, 0);
    return WIFEXITED(st) ? WEXITSTATUS(st) : 255;
  }

 private:
  merak_test::TempDir tmp_{merak_test::TempDir::Enter::yes};
};

}  // namespace plat::testing_dos
