// The disk menu's export, import and merge dialogs, driven by keys in virtual time.
#include <gtest/gtest.h>

#include <string>

#include "task/data_exchange.h"
#include "../task/task_files_fixture.h"

namespace merak::testing {
namespace {

// Runs the export and import dialogs on a small sample store and compares the files, the samples
// and the error code afterwards. The dialogs share one remembered file name that outlives them, so
// it is cleared on both sides of a test. Samples are made by fill, whose values tell channel and
// position apart, which lets a test see where imported data landed. The error variable starts at
// 12345, a value no test expects, so a dialog that fails to set it is noticed.
class DataExchangeRun : public TaskFilesTest {
 protected:
  void SetUp() override {
    TaskFilesTest::SetUp();
    rememberedDataFileName().clear();
  }
  void TearDown() override {
    rememberedDataFileName().clear();
    TaskFilesTest::TearDown();
  }
  static void fill(int channels, int32_t n) {
    task.adChannelCount = static_cast<int16_t>(channels);
    // The store is divided by the channel count, so the count is set before this call and the
    // samples are written after it.
    layoutSampleStore();
    for (int k = 1; k <= channels; ++k)
      for (int32_t i = 0; i < n; ++i) channelSamples(k)[static_cast<size_t>(i)] = static_cast<int16_t>(k * 100 + i);
    // Sample i of channel k is k * 100 + i, so with ten samples channel 2 holds 200 to 209.
    task.sampleCount = n;
    task.dataValid = n > 0 ? 1 : 0;
    selectViewChannel(1);
  }
};

TEST_F(DataExchangeRun, ExportRefusesAnEmptyNameAndAsksBeforeOverwriting) {
  fill(2, 10);
  int error = 12345;
  {
    plat::ScriptedRun run([&] {
      exportData(0, error);
      return 0;
    });
    EXPECT_NE(run.row(5).find(" Adresar a jmeno souboru dat "), std::string::npos);
    EXPECT_NE(run.row(25).find("Zapisuje soucasny blok dat do diskoveho souboru ..."), std::string::npos);
    run.type("{Enter}");
    EXPECT_NE(run.screen().find(" ... chybne jmeno"), std::string::npos);
    run.type("{Enter}");
    EXPECT_TRUE(run.ended());
  }
  // An empty name and a refused overwrite both report -1, the same as an import that was given up.
  EXPECT_EQ(error, -1);

  writeFile(dir_ + "data.bin", "stare");
  // The refusal goes first, because the accepted export replaces the old five-byte file that the
  // refusal must leave alone.
  for (const char* answer : {"n", "a"}) {
    SCOPED_TRACE(answer);
    plat::ScriptedRun run([&] {
      exportData(0, error);
      return 0;
    });
    run.type("data.bin{Enter}");
    EXPECT_NE(run.screen().find("Soubor jiz existuje. Prepsat? [a/n]"), std::string::npos);
    run.type(answer);
    EXPECT_TRUE(run.ended());
    const bool yes = std::string(answer) == "a";
    EXPECT_EQ(error, yes ? 0 : -1);
    // Two channels of ten samples at two bytes each make 40 bytes; the untouched text has 5.
    EXPECT_EQ(fileText(dir_ + "data.bin").size(), yes ? 2u * 10u * 2u : 5u);
    // The name stays for the next dialog.
    EXPECT_EQ(rememberedDataFileName(), "data.bin");
  }
}

TEST_F(DataExchangeRun, ImportBrowsesForAMaskAndMergesAppendBehindTheSamples) {
  fill(2, 10);
  ASSERT_EQ(writeDataFile(dir_ + "ALFA.DAT", 0), 0);
  writeFile(dir_ + "beta.txt", "1 2\n3 4\n");
  int error = 12345;
  {
    plat::ScriptedRun run([&] {
      importData(1, error);
      return 0;
    });
    EXPECT_NE(run.row(9).find(" ve jmene lze pouzit i znaky *, ? "), std::string::npos);
    EXPECT_NE(run.row(25).find("Cteni dat z diskoveho souboru ..."), std::string::npos);
    EXPECT_NE(run.row(7).find("\u2502 *.*   "), std::string::npos);
    run.type(dir_ + "*.DAT{Enter}");
    EXPECT_NE(run.screen().find("ALFA.DAT"), std::string::npos);
    EXPECT_EQ(run.screen().find("beta.txt"), std::string::npos);
    run.type("{Enter}");
    EXPECT_TRUE(run.ended());
  }
  EXPECT_EQ(error, 0);
  EXPECT_EQ(task.sampleCount, 20);
  // Index 10 is the first place behind the old samples, and 200 is channel 2's first sample again.
  EXPECT_EQ(channelSamples(2)[10], 200);
  EXPECT_EQ(task.blockEnd, 19);
  EXPECT_TRUE(task.taskModified);
  // What is remembered is the mask as typed, not the file picked from the list.
  EXPECT_EQ(rememberedDataFileName(), dir_ + "*.DAT");

  {
    plat::ScriptedRun run([&] {
      importData(2, error);
      return 0;
    });
    EXPECT_NE(run.row(7).find("\u2502 " + dir_ + "*.DAT"), std::string::npos);
    run.type("beta.txt{Enter}");
    EXPECT_TRUE(run.ended());
  }
  EXPECT_EQ(error, 0);
  EXPECT_EQ(task.sampleCount, 22);
  // The text file adds two rows, at 20 and 21; the first column of the second row is 3.
  EXPECT_EQ(channelSamples(1)[21], 3);
  // The added 2 and 4 lie below the old maximum, so 209 has to survive the merge.
  EXPECT_EQ(task.channelTable[2].dataMax, 209);
}

TEST_F(DataExchangeRun, ImportOfAMissingNameThatMatchesNothingChangesNothing) {
  fill(1, 5);
  int error = 12345;
  plat::ScriptedRun run([&] {
    importData(0, error);
    return 0;
  });
  run.type("nic*.dat{Enter}");
  // Closes however many windows the empty search left open, with a limit so that a dialog that
  // never ends fails the test instead of hanging it.
  for (int i = 0; i < 5 && !run.ended(); ++i) run.type("{Esc}");
  EXPECT_TRUE(run.ended());
  EXPECT_EQ(error, -1);
  EXPECT_EQ(task.sampleCount, 5);
}

TEST_F(DataExchangeRun, AMergeTooLargeForTheRoomSaysHowMuchIsRead) {
  // A small pool keeps the room per channel low, so a file ten samples too long stays small as
  // well.
  ASSERT_TRUE(reserveSamplePool(64u << 10));
  fill(1, 0);
  const int32_t room = task.maxSamplesPerChannel;
  writeFile(dir_ + "big.dat", std::string(static_cast<size_t>(room + 10) * 2u, '\x01'));
  int error = 12345;
  plat::ScriptedRun run([&] {
    importData(1, error);
    return 0;
  });
  run.type("big.dat{Enter}");
  EXPECT_NE(run.screen().find("Neni dostatek pameti, cte se pouze " + std::to_string(room) + " vz/kan"),
            std::string::npos);
  // No key is typed here: the message goes away by itself once enough virtual time has passed.
  run.advance(3100);
  EXPECT_TRUE(run.ended());
  // A shortened read counts as success; the sample count alone tells that the rest was left out.
  EXPECT_EQ(error, 0);
  EXPECT_EQ(task.sampleCount, room);
  EXPECT_EQ(channelSamples(1)[0], 0x0101);
}

}  // namespace
}  // namespace merak::testing
