// Whole channels moved between the pool and the files: long runs, the word order on disk, the
// extremes found while reading, and short files.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos/io_result.h"
#include "task_files_fixture.h"

namespace merak::testing {
namespace {

class SampleRunsTest : public TaskFilesTest {
 protected:
  // Little-endian words, as the data files hold them.
  static std::string wordBytes(const std::vector<int16_t>& v) {
    std::string out;
    for (int16_t s : v) {
      auto u = static_cast<uint16_t>(s);
      out += static_cast<char>(u & 0xFF);
      out += static_cast<char>(u >> 8);
    }
    return out;
  }
};

TEST_F(SampleRunsTest, LongChannelsRoundTripWithExtremesFromEveryPart) {
  insertChannel(1);
  ASSERT_EQ(task.adChannelCount, 2);
  layoutSampleStore();
  // Longer than a read piece and no multiple of one, so the last piece is partial.
  const int32_t n = std::min<int32_t>(task.maxSamplesPerChannel, 200003);
  ASSERT_GT(n, 140000);
  task.sampleCount = n;
  std::vector<std::vector<int16_t>> written(2);
  uint32_t x = 7;
  for (int k = 1; k <= 2; ++k) {
    auto s = channelSamples(k);
    for (int32_t i = 0; i < n; ++i) {
      x = x * 1664525u + 1013904223u;
      s[i] = static_cast<int16_t>((x >> 16) % 2001) - 1000;
    }
    // The extremes lie late in the run, in different pieces, one on the very last sample.
    s[k == 1 ? 140001 : n - 1] = static_cast<int16_t>(20000 + k);
    s[k == 1 ? n - 1 : 70000] = static_cast<int16_t>(-20000 - k);
    written[k - 1].assign(s.begin(), s.begin() + n);
  }
  task.dataValid = 1;
  ASSERT_EQ(saveTask(dir_ + "LONG"), 0);
  EXPECT_EQ(fileText(dir_ + "LONG.DAT"), wordBytes(written[0]) + wordBytes(written[1]));

  for (int k = 1; k <= 2; ++k) {
    std::fill_n(channelSamples(k).begin(), n, int16_t{0});
    task.channelTable[k].dataMax = task.channelTable[k].dataMin = 0;
  }
  ASSERT_EQ(readTask(dir_ + "LONG"), 0);
  ASSERT_EQ(task.sampleCount, n);
  EXPECT_EQ(task.viewSampleCount, n);
  for (int k = 1; k <= 2; ++k) {
    auto s = channelSamples(k);
    EXPECT_TRUE(std::equal(written[k - 1].begin(), written[k - 1].end(), s.begin())) << k;
    auto [lo, hi] = std::minmax_element(written[k - 1].begin(), written[k - 1].end());
    EXPECT_EQ(task.channelTable[k].dataMax, *hi) << k;
    EXPECT_EQ(task.channelTable[k].dataMin, *lo) << k;
  }
}

TEST_F(SampleRunsTest, RunsAreCutToThePoolAndAShortFileKeepsWhatCame) {
  std::vector<int16_t> pool(10);
  for (int i = 0; i < 10; ++i) pool[i] = static_cast<int16_t>(i * 1000 - 4000);
  plat::BlockFile f;
  ASSERT_EQ(f.rewrite(dir_ + "RUN.BIN", plat::Target::plainFile), 0);
  int error = -1;
  writeSamples(f, pool, 100, 6, error);  // only samples 6..9 exist
  EXPECT_EQ(error, 0);
  writeSamples(f, pool, 3, 10, error);  // nothing from beyond the end
  EXPECT_EQ(error, 0);
  ASSERT_EQ(f.close(), 0);
  EXPECT_EQ(fileText(dir_ + "RUN.BIN"),
            wordBytes(std::vector<int16_t>(pool.begin() + 6, pool.end())));

  std::vector<int16_t> back(10, 77);
  ASSERT_EQ(f.openRead(dir_ + "RUN.BIN", plat::Target::plainFile), 0);
  readSamples(f, back, 6, 2, error);  // the file holds 4 of the 6
  EXPECT_EQ(error, plat::io::kReadError);
  ASSERT_EQ(f.close(), 0);
  std::vector<int16_t> expected = {77, 77, pool[6], pool[7], pool[8], pool[9], 77, 77, 77, 77};
  EXPECT_EQ(back, expected);
}

}  // namespace
}  // namespace merak::testing
