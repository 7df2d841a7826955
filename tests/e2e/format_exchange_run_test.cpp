// The disk menu's CSV and WAV dialogs driven by keys: export of one channel's block, import of
// both forms back, and a damaged file that leaves the task and says why.
#include <gtest/gtest.h>

#include <string>

#include "shell/format_exchange.h"
#include "task/data_exchange.h"
#include "../task/task_files_fixture.h"

namespace merak::testing {
namespace {

// Runs the export and import dialogs in scripted runs against a task with two channels of 50
// samples and a block of 10..19. Exported files land in the fixture's directory and are read back
// through import(), which returns the dialog's error code. The remembered file name outlives a
// dialog, so it is cleared around each test and between the two formats.
class FormatExchangeRun : public TaskFilesTest {
 protected:
  void SetUp() override {
    TaskFilesTest::SetUp();
    rememberedDataFileName().clear();
    task.adChannelCount = 2;
    // The store is laid out after the channel count is set and before the samples are written, so
    // that both channels have their place.
    layoutSampleStore();
    // Channel 1 holds 100..149 and channel 2 200..249, so a mixed-up channel or offset shows in
    // the value.
    for (int k = 1; k <= 2; ++k)
      for (int32_t i = 0; i < 50; ++i) channelSamples(k)[static_cast<size_t>(i)] = static_cast<int16_t>(k * 100 + i);
    task.sampleCount = 50;
    task.dataValid = 1;
    selectViewChannel(1);
    task.blockStart = 10;
    task.blockEnd = 19;
    task.taskFileName = "ULOHA";
  }
  void TearDown() override {
    rememberedDataFileName().clear();
    TaskFilesTest::TearDown();
  }
  int import(const std::string& keys, std::string* screens = nullptr) {
    // A start value that no test expects, so a dialog that never returns cannot pass for success.
    int error = 12345;
    plat::ScriptedRun run([&] {
      error = formatImportDialog();
      return 0;
    });
    // The keys go in first, then Enter answers whatever boxes follow. Ten rounds at most keep a
    // stuck dialog from looping for ever. The screen is taken before each key, while a message is
    // still up.
    for (int i = 0; i < 10 && !run.ended(); ++i) {
      if (screens) *screens += run.screen();
      run.type(i == 0 ? keys : "{Enter}");
    }
    EXPECT_TRUE(run.ended());
    return error;
  }
};

TEST_F(FormatExchangeRun, ExportTheBlockOfOneChannelAndImportItBack) {
  const struct {
    const char* item;  // the hot letter
    const char* file;
  } cases[] = {{"b", "ULOHA.CSV"}, {"l", "ULOHA.WAV"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    {
      plat::ScriptedRun run([] {
        formatExportDialog();
        return 0;
      });
      EXPECT_NE(run.screen().find("Csv vse dat"), std::string::npos);
      run.type(c.item);
      EXPECT_NE(run.screen().find("Vsechny kanaly? [a/n]"), std::string::npos);
      run.type("n");
      run.type("{Down}{Enter}");  // channel 2
      EXPECT_NE(run.screen().find(c.file), std::string::npos);  // the proposed name
      run.type("{Enter}");
      EXPECT_NE(run.screen().find(std::string("Zapsano do souboru ") + c.file), std::string::npos);
      run.type("{Wait-3000}");
      EXPECT_TRUE(run.ended());
    }
    ASSERT_TRUE(exists(dir_ + c.file));
    // Cleared so that the values found after the import must come from the file.
    for (int16_t& v : channelSamples(2)) v = 0;
    EXPECT_EQ(import(std::string(c.file) + "{Enter}"), 0);
    EXPECT_EQ(task.sampleCount, 10);
    // Block sample 10 of channel 2 comes back at index 0, so 210..219 are expected at 0..9.
    for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(channelSamples(2)[static_cast<size_t>(i)], 200 + 10 + i);
    // The import has cut the record to 10 samples; the next format needs the full channel and
    // block again.
    task.sampleCount = 50;
    for (int32_t i = 0; i < 50; ++i) channelSamples(2)[static_cast<size_t>(i)] = static_cast<int16_t>(200 + i);
    task.blockStart = 10;
    task.blockEnd = 19;
    rememberedDataFileName().clear();
  }
}

TEST_F(FormatExchangeRun, ADamagedFileSaysWhyAndLeavesTheTask) {
  writeFile(dir_ + "bad.csv", "time,a\r\n0,1\r\n0.1,x\r\n");
  std::string screens;
  EXPECT_EQ(import("bad.csv{Enter}", &screens), 106);
  EXPECT_NE(screens.find("Chybny format cisla v textu"), std::string::npos);
  // Lines count from 1 with the heading included. The good line before the bad one must not reach
  // the task either.
  EXPECT_NE(screens.find("radek 3"), std::string::npos);
  EXPECT_EQ(task.sampleCount, 50);
  EXPECT_EQ(channelSamples(1)[0], 100);
}

}  // namespace
}  // namespace merak::testing
