// The whole program started as on a new machine: no settings file, a fresh directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "acquisition/converter.h"
#include "platform/scripted_run.h"
#include "shell/main_menu.h"
#include "shell/program.h"
#include "shell/settings_file.h"
#include "task/output_device.h"
#include "task/task.h"
#include "task/task_files.h"

namespace merak {
namespace {

using plat::ScriptedRun;

class FirstStartRun : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    char tmpl[] = "/tmp/merak-first-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = std::string(tmpl) + "/";
    std::filesystem::current_path(dir_);
    mainMenuPosition = 1;
    ASSERT_TRUE(reserveSamplePool(1u << 20));
    useSettingsFile(dir_ + "merak.PCK");
    asInANewProcess();
  }
  void TearDown() override {
    useSettingsFile("");
    std::filesystem::current_path(old_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    asInANewProcess();
    protocolDeviceFromUser();  // the tasks read named a protocol device
    ASSERT_TRUE(reserveSamplePool(std::size_t(poolMiB()) << 20));
    initialiseTask();
  }
  // The converter as a new process has it: its settings at their defaults, nothing derived.
  static void asInANewProcess() {
    resetAcquisition();
    resetTask();
  }

  // Starts the program on `args`, types `keys` and quits through the disk menu; the screens
  // seen after each key group are collected.
  std::string runProgramWith(const std::vector<std::string>& args, const std::vector<std::string>& keys) {
    ScriptedRun run([&] { return runProgram(args); });
    std::string seen = run.screen();
    for (const auto& k : keys) {
      run.type(k);
      seen += run.screen();
    }
    run.type("dk");
    EXPECT_TRUE(run.ended()) << run.screen();
    return seen;
  }
  static std::string fileText(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
  }
  static size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  std::string dir_;
  std::filesystem::path old_;
};

TEST_F(FirstStartRun, ATaskSavedOnTheFirstRunStartsTheNextWithoutABox) {
  const std::string first = runProgramWith({}, {"{Enter}", "du{Enter}"});
  EXPECT_EQ(first.find("Nesouhlasi"), std::string::npos);
  // The default card's two excitation outputs are in the task from the start.
  const std::string cfg = fileText(dir_ + "BASICKON.CFG");
  EXPECT_EQ(count(cfg, "#DAC"), 2u);
  EXPECT_TRUE(std::filesystem::exists(dir_ + "BASICKON.DBT"));
  ASSERT_TRUE(std::filesystem::exists(dir_ + "merak.PCK"));

  asInANewProcess();
  const std::string next = runProgramWith({}, {"{Enter}"});
  EXPECT_EQ(next.find("Nesouhlasi"), std::string::npos);
  EXPECT_NE(next.find(dir_ + "BASICKON"), std::string::npos);
  EXPECT_EQ(task.daChannelCount, 2);
}

TEST_F(FirstStartRun, AnOldTaskKeepsItsExcitationChannelsThroughReadAndSave) {
  // A task with two excitation channels of their own lengths and samples.
  task.daChannelCount = 2;
  initialiseTask();
  task.channelTable[-1].definedCount = 5;
  task.channelTable[0].definedCount = 7;
  for (int i = -1; i <= 0; ++i)
    for (int n = 0; n < task.channelTable[i].definedCount; ++n)
      channelSamples(i)[static_cast<size_t>(n)] = static_cast<int16_t>(1000 * i - 300 + n * 17);
  task.channelTable[-1].name = "budic A";
  task.channelTable[0].name = "budic B";
  ASSERT_GE(channelSamples(0).size(), 7u);
  {
    int error = 1;
    ScriptedRun run([&] {
      saveTaskComplete(dir_ + "STARA", -1, error);
      return 0;
    });
    ASSERT_TRUE(run.ended());
    ASSERT_EQ(error, 0);
  }
  const std::string dbt = fileText(dir_ + "STARA.DBT");
  ASSERT_EQ(dbt.size(), 2u * (5 + 7));

  asInANewProcess();
  const std::string seen = runProgramWith({dir_ + "STARA"}, {"{Enter}", "du{Enter}", "a"});
  EXPECT_EQ(seen.find("Nesouhlasi"), std::string::npos);
  EXPECT_NE(seen.find("Konfigurace jiz existuje. Prepsat? [a/n]"), std::string::npos);
  const std::string cfg = fileText(dir_ + "STARA.CFG");
  EXPECT_EQ(count(cfg, "#DAC"), 2u);
  EXPECT_NE(cfg.find("Chnl.: budic A"), std::string::npos);
  EXPECT_NE(cfg.find("Chnl.: budic B"), std::string::npos);
  EXPECT_EQ(fileText(dir_ + "STARA.DBT"), dbt);
}

}  // namespace
}  // namespace merak
