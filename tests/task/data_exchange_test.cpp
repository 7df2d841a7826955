// Export, import and merges of bare sample data: the binary layout, the ASCII groups, the room
// left in the pool, and damaged or missing files.
#include "task/data_exchange.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "task_files_fixture.h"

namespace merak::testing {
namespace {

// The fixture makes its empty directory the current one, so a bare name such as "blok.dat" given
// to the code under test and dir_ + "blok.dat" used by a check are the same file.
class DataExchange : public TaskFilesTest {
 protected:
  // channels measured channels holding n samples each; sample i of channel k is k * 1000 + i.
  static void fill(int channels, int32_t n) {
    // The count is set before the layout, so that the store is divided for these channels when
    // channelSamples(k) is asked for its span below.
    task.adChannelCount = static_cast<int16_t>(channels);
    layoutSampleStore();
    for (int k = 1; k <= channels; ++k)
      for (int32_t i = 0; i < n; ++i) channelSamples(k)[static_cast<size_t>(i)] = sample(k, i);
    task.sampleCount = n;
    task.dataValid = n > 0 ? 1 : 0;
    selectViewChannel(1);
  }
  // With up to 1000 samples per channel no value occurs twice: channel 1 runs from 1000 to 1999
  // and channel 2 starts at 2000, so a sample that lands in the wrong channel or place shows.
  static int16_t sample(int k, int32_t i) { return static_cast<int16_t>(k * 1000 + i); }

  // Bytes a data file should hold for these samples, low byte first. The cast to uint16_t comes
  // before the shift, so a negative value gives its two's complement bytes: -7 is 0xFFF9 and
  // becomes F9 FF.
  static std::string words(const std::vector<int16_t>& w) {
    std::string bytes;
    for (int16_t v : w) {
      bytes += static_cast<char>(static_cast<uint16_t>(v) & 0xFF);
      bytes += static_cast<char>(static_cast<uint16_t>(v) >> 8);
    }
    return bytes;
  }
  // A copy and not a span, so it stays as it was when a later call changes the pool. The length is
  // task.sampleCount, which counts measured samples, so k has to be a measured channel.
  static std::vector<int16_t> held(int k) {
    auto s = channelSamples(k);
    return {s.begin(), s.begin() + task.sampleCount};
  }
};

TEST_F(DataExchange, BlockExportReadsBackAtTheFront) {
  fill(3, 1000);
  task.blockStart = 100;
  task.blockEnd = 199;
  ASSERT_EQ(writeDataFile("blok.dat", 1), 0);
  const std::string bytes = fileText(dir_ + "blok.dat");
  // Both ends of the block belong to it: 199 - 100 + 1 = 100 samples for each of three channels,
  // two bytes each, 600 bytes in all.
  ASSERT_EQ(bytes.size(), 3u * 100u * 2u);
  // Channel after channel, little-endian.
  EXPECT_EQ(bytes.substr(0, 2), words({sample(1, 100)}));
  // Channel 2 follows the 100 samples of channel 1, at byte 200. Byte 598 starts the last sample
  // of the file, number 199 of channel 3, which is 3199.
  EXPECT_EQ(bytes.substr(200, 2), words({sample(2, 100)}));
  EXPECT_EQ(bytes.substr(598, 2), words({sample(3, 199)}));

  // With 0 as the second argument the block, still 100 to 199, does not count and the whole record
  // is written.
  ASSERT_EQ(writeDataFile("vse.dat", 0), 0);
  EXPECT_EQ(fileText(dir_ + "vse.dat").size(), 3u * 1000u * 2u);

  // Overwrites the record with a value sample() never gives, so samples left over from fill()
  // cannot pass for imported ones.
  for (int k = 1; k <= 3; ++k) std::fill_n(channelSamples(k).begin(), 1000, int16_t{-5});
  ASSERT_EQ(readBinaryDataFile("blok.dat", 0), 0);
  EXPECT_EQ(task.sampleCount, 100);
  for (int k = 1; k <= 3; ++k)
    for (int32_t i = 0; i < 100; ++i) ASSERT_EQ(channelSamples(k)[static_cast<size_t>(i)], sample(k, 100 + i));
}

TEST_F(DataExchange, ExportTakesTheMeasuredBlockWhileAnExcitationChannelIsViewed) {
  task.daChannelCount = 1;
  fill(1, 50);
  task.blockStart = 10;
  task.blockEnd = 19;
  selectViewChannel(1);
  selectViewChannel(0);  // the excitation buffer holds one sample: its block is 0..0
  task.currentChannel = 0;
  ASSERT_EQ(writeDataFile("blok.dat", 1), 0);
  const auto all = held(1);
  // The expected range ends at index 20, one past the inclusive blockEnd of 19: ten samples of the
  // measured channel, although channel 0 is viewed.
  EXPECT_EQ(fileText(dir_ + "blok.dat"), words(std::vector<int16_t>(all.begin() + 10, all.begin() + 20)));
  task.currentChannel = 1;
}

TEST_F(DataExchange, BinaryFilesSplitIntoEqualChannelsByTheIntegerQuotient) {
  // Channels get the whole quotient and the rest is dropped. Seven words and a stray byte for two
  // channels are 15 bytes; 15 / 4 gives 3 samples each, and the seventh word and the odd byte are
  // ignored without an error.
  struct Case {
    int channels;
    int words;
    int extraBytes;
    int32_t perChannel;
  };
  // The last row is a 2-channel file of 6 samples read by a 4-channel task.
  for (Case c : {Case{1, 5, 0, 5}, Case{2, 7, 1, 3}, Case{2, 1, 1, 0}, Case{3, 0, 0, 0},
                 Case{4, 12, 0, 3}}) {
    SCOPED_TRACE(c.channels * 100 + c.words);
    std::vector<int16_t> w;
    for (int i = 0; i < c.words; ++i) w.push_back(static_cast<int16_t>(-300 + 7 * i));
    writeFile(dir_ + "in.dat", words(w) + std::string(static_cast<size_t>(c.extraBytes), '\x55'));
    // The record starts with two samples per channel, so the rows that expect 0 show that the
    // import really emptied it.
    fill(c.channels, 2);
    ASSERT_EQ(readBinaryDataFile("in.dat", 0), 0);
    EXPECT_EQ(task.sampleCount, c.perChannel);
    for (int k = 1; k <= c.channels; ++k)
      for (int32_t i = 0; i < c.perChannel; ++i)
        ASSERT_EQ(channelSamples(k)[static_cast<size_t>(i)], w[static_cast<size_t>((k - 1) * c.perChannel + i)]);
  }
}

TEST_F(DataExchange, MergeAppendsAndReadsOnlyWhatFits) {
  // A small pool keeps the file that overfills it small too.
  ASSERT_TRUE(reserveSamplePool(64u << 10));
  fill(2, 10);
  const int32_t room = task.maxSamplesPerChannel - 10;
  ASSERT_GT(room, 100);
  std::vector<int16_t> w;
  // The file holds room + 5 samples per channel, five more than fit. The remainder keeps the
  // values inside int16_t.
  for (int32_t i = 0; i < 2 * (room + 5); ++i) w.push_back(static_cast<int16_t>(i % 30000));
  writeFile(dir_ + "big.dat", words(w));
  // Starts at -1 so that a callback that never ran differs from one that reported 0 samples.
  int32_t told = -1;
  ASSERT_EQ(readBinaryDataFile("big.dat", task.sampleCount, [&](int32_t n) { told = n; }), 0);
  EXPECT_EQ(told, room);
  EXPECT_EQ(task.sampleCount, task.maxSamplesPerChannel);
  for (int32_t i = 0; i < 10; ++i) ASSERT_EQ(channelSamples(2)[static_cast<size_t>(i)], sample(2, i));
  // Channel 2 starts in the file behind all of channel 1's samples, the unread ones included.
  EXPECT_EQ(channelSamples(1)[10], w[0]);
  EXPECT_EQ(channelSamples(2)[10], w[static_cast<size_t>(room + 5)]);

  // A full record takes nothing more and says so.
  told = -1;
  ASSERT_EQ(readBinaryDataFile("big.dat", task.sampleCount, [&](int32_t n) { told = n; }), 0);
  EXPECT_EQ(told, 0);
  EXPECT_EQ(task.sampleCount, task.maxSamplesPerChannel);
}

TEST_F(DataExchange, FailedReadsLeaveTheSamplesAsTheyWere) {
  std::filesystem::create_directory(dir_ + "adresar");
  struct Case {
    const char* name;
    int error;
  };
  for (Case c : {Case{"chybi.dat", 2}, Case{"adresar", 5}, Case{"", 1}}) {
    // Mode 0 is a binary read that replaces the record, mode 1 a binary read that appends and mode
    // 2 an ASCII merge. The record is filled again each time, so one failure cannot hide behind
    // another.
    for (int mode = 0; mode < 3; ++mode) {
      SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(mode));
      fill(2, 20);
      int error = mode == 2 ? readAsciiDataFile(c.name)
                            : readBinaryDataFile(c.name, mode == 0 ? 0 : task.sampleCount);
      EXPECT_EQ(error, c.error);
      EXPECT_EQ(task.sampleCount, 20);
      EXPECT_EQ(held(1)[19], sample(1, 19));
    }
  }
}

TEST_F(DataExchange, AsciiMergeAppendsCompleteGroupsOfPhysicalValues) {
  // Rounding shows in the row "2.5 -0.5E+0001": 2.5 becomes 2, and -5 / 2 + 10 = 7.5 becomes 8,
  // ties going to the even level. Values of a million either way end at 32767 and -32767.
  struct Case {
    std::string text;
    std::vector<int16_t> ch1, ch2;
    int error;
  };
  // Channel 1: level = value; channel 2: level = value / 2 + 10.
  const std::vector<Case> cases = {
      {"1 2 3", {1}, {11}, 0},  // the third number starts a group the end cuts off
      {"1\t2\r\n3 0", {1, 3}, {11, 10}, 0},  // a 0 that is the last number is a value
      {"  4\n\n 6  \n", {4}, {13}, 0},
      {"1 2 x 4", {1}, {11}, 106},
      {"1 2 5 0x10", {1}, {11}, 106},
      {"", {}, {}, 0},
      {"1 2\x1a" "3 4", {1}, {11}, 0},
      {"1e6 -1e6", {32767}, {-32767}, 0},
      {"2.5 -0.5E+0001", {2}, {8}, 0},
      // numbers of any length are read whole, never cut into another value
      {"1" + std::string(69, '0') + "e-67 1e-400", {100}, {10}, 0},
      {"4 " + std::string(300, '9') + "x", {}, {}, 106},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    fill(2, 3);
    task.channelTable[2].sensitivity = 2;
    task.channelTable[2].zeroLevel = 10;
    writeFile(dir_ + "in.txt", c.text);
    EXPECT_EQ(readAsciiDataFile("in.txt"), c.error);
    // Groups completed before an error stay: "1 2 x 4" returns 106 and still adds one sample to
    // the three already there, while a group the error interrupts adds nothing.
    ASSERT_EQ(task.sampleCount, 3 + static_cast<int32_t>(c.ch1.size()));
    const auto one = held(1), two = held(2);
    EXPECT_EQ(std::vector<int16_t>(one.begin() + 3, one.end()), c.ch1);
    EXPECT_EQ(std::vector<int16_t>(two.begin() + 3, two.end()), c.ch2);
    EXPECT_EQ(one[2], sample(1, 2));
  }
}

TEST_F(DataExchange, AsciiMergeStopsWhenTheChannelsAreFull) {
  ASSERT_TRUE(reserveSamplePool(64u << 10));
  fill(1, 0);
  std::string text;
  // One channel takes one number per sample, so the text has three numbers more than the channel
  // holds. Stopping at the limit is no error, and the last place holds the number with the same
  // index.
  for (int32_t i = 0; i < task.maxSamplesPerChannel + 3; ++i)
    text += std::to_string(i % 100) + "\n";
  writeFile(dir_ + "in.txt", text);
  EXPECT_EQ(readAsciiDataFile("in.txt"), 0);
  EXPECT_EQ(task.sampleCount, task.maxSamplesPerChannel);
  EXPECT_EQ(channelSamples(1)[static_cast<size_t>(task.maxSamplesPerChannel - 1)], (task.maxSamplesPerChannel - 1) % 100);
}

TEST_F(DataExchange, FinishingAnImportSelectsTheRecordAndScansItsExtremes) {
  fill(2, 0);
  writeFile(dir_ + "in.dat", words({5, -7, 9, 100, 200, 150}));
  ASSERT_EQ(readBinaryDataFile("in.dat", 0), 0);
  task.blockStart = 1;
  task.blockEnd = 1;
  finishDataImport();
  EXPECT_EQ(task.dataValid, 1);
  EXPECT_EQ(task.blockStart, 1);
  // Three samples per channel were read, so the end of the block moves from 1 to the last index,
  // 2, while its start stays.
  EXPECT_EQ(task.blockEnd, 2);
  EXPECT_EQ(task.channelTable[1].dataMax, 9);
  EXPECT_EQ(task.channelTable[1].dataMin, -7);
  EXPECT_EQ(task.channelTable[2].dataMax, 200);
  EXPECT_EQ(task.channelTable[2].dataMin, 100);

  // Importing an empty file replaces the samples by none: the task holds no data.
  writeFile(dir_ + "empty.dat", "");
  ASSERT_EQ(readBinaryDataFile("empty.dat", 0), 0);
  finishDataImport();
  EXPECT_EQ(task.sampleCount, 0);
  EXPECT_EQ(task.dataValid, 0);
}

TEST_F(DataExchange, ExportReplacesAFileOnlyWithACompleteOne) {
  fill(1, 4);
  writeFile(dir_ + "out.dat", "stary obsah souboru");
  // The old text has 19 bytes and the new content 8, so anything kept from the old file would show
  // in the comparison.
  ASSERT_EQ(writeDataFile("out.dat", 0), 0);
  EXPECT_EQ(fileText(dir_ + "out.dat"), words(held(1)));
  // Nothing else is left in the directory.
  int files = 0;
  // A temporary file left behind by the export would make the count 2.
  for (const auto& e : std::filesystem::directory_iterator(dir_)) files += e.is_regular_file();
  EXPECT_EQ(files, 1);

  std::filesystem::create_directory(dir_ + "adresar");
  EXPECT_EQ(writeDataFile("adresar", 0), 5);
  EXPECT_TRUE(std::filesystem::is_directory(dir_ + "adresar"));
  EXPECT_EQ(writeDataFile("neni/out.dat", 0), 3);

  // A device takes the data directly.
  EXPECT_EQ(writeDataFile("NUL", 0), 0);
  EXPECT_FALSE(exists(dir_ + "NUL"));
}

}  // namespace
}  // namespace merak::testing
