// A temporary directory for task archives, the sample pool for writing them, and running the
// merak binary with its output and exit status.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "processing/fft_spectrum.h"
#include "shell/services.h"
#include "task_archive.h"

namespace merak::testing {

// The status stays -1 unless the command exits normally.
struct ProcessResult {
  int status = -1;
  std::string out, err;
};

// Each test gets its own directory, while the task, the sample pool and the spectrum settings are
// global to the process and must be put back in TearDown.
class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X characters in place.
    char tmpl[] = "/tmp/merak-cli-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = std::string(tmpl) + "/";
    bindIdleAcquisitionServices();
    savedDa_ = task.daChannelCount;
    task.daChannelCount = 0;
    ASSERT_TRUE(reserveSamplePool(8u << 20));
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    task.daChannelCount = savedDa_;
    ASSERT_TRUE(reserveSamplePool(std::size_t(poolMiB()) << 20));
    initialiseTask();
    initSpectrumSettings();
  }

  // A failed assertion returns from this helper only; the calling test goes on.
  void writeTask(const ArchiveTask& t) { ASSERT_EQ(writeArchiveTask(dir_, t), 0) << t.name; }

  // Runs merak with the arguments (a shell command line), in the temporary directory.
  ProcessResult merak(const std::string& args) const {
    const std::string out = dir_ + ".stdout", err = dir_ + ".stderr";
    // The arguments are pasted in unquoted, so the shell interprets them and callers must quote
    // names with spaces themselves.
    const std::string cmd = "cd '" + dir_ + "' && " + std::string(MERAK_BINARY) + " " + args + " >'" + out +
                            "' 2>'" + err + "'";
    ProcessResult r;
    const int status = std::system(cmd.c_str());
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = fileText(out);
    r.err = fileText(err);
    return r;
  }
  // Runs a Python script in the temporary directory; its standard output and error.
  std::string python(const std::string& script) const {
    const std::string file = dir_ + ".check.py";
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before Python starts.
    std::ofstream(file) << script;
    return merakless("python3 '" + file + "'");
  }
  // The exit status is dropped, so a failing command shows only in the returned text.
  std::string merakless(const std::string& command) const {
    const std::string out = dir_ + ".pyout";
    const std::string cmd = "cd '" + dir_ + "' && " + command + " >'" + out + "' 2>&1";
    (void)std::system(cmd.c_str());
    return fileText(out);
  }
  // Sorted, since directory order is unspecified. A directory that cannot be opened gives an empty
  // list, and the helpers' own dot files are listed too.
  std::vector<std::string> filesIn(const std::string& sub) const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir_ + sub, ec)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  // A file that cannot be opened reads as empty text.
  static std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
      if (!l.empty() && l.back() == '\r') l.pop_back();
      out.push_back(l);
    }
    return out;
  }
  static std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream in(line);
    for (std::string f; std::getline(in, f, ',');) out.push_back(f);
    // getline yields no field after a final comma, so it is added here: "a,,b," gives four fields,
    // the last one empty.
    if (!line.empty() && line.back() == ',') out.emplace_back();
    return out;
  }

  // Ends with a slash, so file names can be appended directly.
  std::string dir_;
  int16_t savedDa_ = 0;
};

}  // namespace merak::testing
