// A fresh task, a small sample pool and an empty directory for each task file test; reads that
// may show boxes run as a scripted program.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "evaluation/histogram.h"
#include "platform/scripted_run.h"
#include "processing/fft_spectrum.h"
#include "shell/services.h"
#include "task/output_device.h"
#include "task/task.h"
#include "task/task_files.h"
#include "task/task_settings.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace merak::testing {

class TaskFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::resetPlatformForScript();
    resetScreenState();
    resetKeyState();
    old_ = std::filesystem::current_path();
    char tmpl[] = "/tmp/merak-task-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = std::string(tmpl) + "/";
    std::filesystem::current_path(dir_);
    bindIdleAcquisitionServices();
    ASSERT_TRUE(reserveSamplePool(1u << 20));
    task.daChannelCount = 0;
    freshTask();
  }
  void TearDown() override {
    std::filesystem::current_path(old_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    task.daChannelCount = 0;
    protocolDeviceFromUser();  // a read task's protocol device asks before use: not in later tests
    ASSERT_TRUE(reserveSamplePool(std::size_t(poolMiB()) << 20));
    freshTask();
  }

  // The task a program with the converter of the moment starts with (its excitation channels
  // stay), the parameters that outlive a task included.
  static void freshTask() {
    const int16_t daChannels = task.daChannelCount;
    resetTask();
    task.daChannelCount = daChannels;
    layoutSampleStore();
    resetHistogramSettings();
    initSpectrumSettings();
  }

  // Runs f as a program; every box it shows is answered with Enter (a timed box is left to
  // close by itself). The screens seen are collected.
  template <typename F>
  std::string runShowingBoxes(F f) {
    std::string seen;
    plat::ScriptedRun run([&] {
      f();
      return 0;
    });
    for (int i = 0; i < 50 && !run.ended(); ++i) {
      seen += run.screen();
      run.type("{Enter}");
    }
    EXPECT_TRUE(run.ended());
    return seen;
  }
  int readTask(const std::string& path, std::string* screens = nullptr) {
    int error = 12345;
    std::string s = runShowingBoxes([&] { readTaskComplete(path, error); });
    if (screens) *screens = s;
    return error;
  }
  int saveTask(const std::string& path, int series = -1) {
    int error = 12345;
    runShowingBoxes([&] { saveTaskComplete(path, series, error); });
    return error;
  }

  static std::string fileText(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
  }
  static void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary);
    f << bytes;
  }
  static bool exists(const std::string& path) { return std::filesystem::exists(path); }

  std::string dir_;
  std::filesystem::path old_;
};

}  // namespace merak::testing
