// Block files: little-endian 32-bit reals of the physical values, read back through the combine
// modes, and what damaged, foreign or oversized files may (not) do to the samples.
#include "excitation/block_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <vector>

#include "excitation_fixture.h"
#include "platform/dos/io_result.h"

namespace merak {
namespace {

class ExcitationBlockFile : public ExcitationTest {
 protected:
  void SetUp() override {
    ExcitationTest::SetUp();
    char tmpl[] = "/tmp/merak-block-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    ExcitationTest::TearDown();
  }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  std::vector<uint8_t> bytes(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  void writeBytes(const std::string& name, const std::vector<uint8_t>& b) const {
    std::ofstream out(path(name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  static std::vector<uint8_t> floats(const std::vector<float>& values) {
    std::vector<uint8_t> b;
    for (float v : values) {
      uint32_t bits;
      std::memcpy(&bits, &v, 4);
      for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    }
    return b;
  }
  std::string dir_;
};

TEST_F(ExcitationBlockFile, WritesThePhysicalValuesOfTheBlockWithoutAHeader) {
  ChannelRecord& rec = task.channelTable[1];
  rec.zeroLevel = 100;
  rec.sensitivity = 0.5;
  rec.decibels = 1;  // the file holds linear values all the same
  measured(10, 0);
  for (int i = 0; i < 10; ++i) samples(1)[static_cast<size_t>(i)] = static_cast<int16_t>(100 + 3 * i);
  ASSERT_EQ(writeBlockFile(path("a.blk"), 1, 2, 4), 0);
  EXPECT_EQ(bytes("a.blk"), floats({3.0f, 4.5f, 6.0f}));
  // 1.5 as the bytes a little-endian machine and any other reader expect.
  ASSERT_EQ(writeBlockFile(path("one.blk"), 1, 1, 1), 0);
  EXPECT_EQ(bytes("one.blk"), (std::vector<uint8_t>{0x00, 0x00, 0xC0, 0x3F}));
  // The temporary file is gone, only the block files are there.
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir_)) files += e.is_regular_file();
  EXPECT_EQ(files, 2);
}

TEST_F(ExcitationBlockFile, RoundTripIntoAnotherChannelAndCombined) {
  task.channelTable[0].sensitivity = 0.25;
  for (int i = 0; i < 8; ++i) samples(0)[static_cast<size_t>(i)] = static_cast<int16_t>(i * 40 - 100);
  task.channelTable[0].definedCount = 8;
  ASSERT_EQ(writeBlockFile(path("b.blk"), 0, 0, 7), 0);
  task.channelTable[-1].sensitivity = 0.25;
  BlockFileRead r = readBlockFile(path("b.blk"), -1, 3, 61);
  EXPECT_EQ(r.error, 0);
  EXPECT_EQ(r.valuesRead, 8);
  EXPECT_FALSE(r.truncated);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(at(-1, 3 + i), i * 40 - 100) << i;
  generator.combineMode = kAdd;
  r = readBlockFile(path("b.blk"), -1, 3, 61);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(at(-1, 3 + i), 2 * (i * 40 - 100)) << i;
}

TEST_F(ExcitationBlockFile, ALongFileIsCutToTheRoomAndNothingBeyondIsTouched) {
  writeBytes("long.blk", floats(std::vector<float>(100, 2.0f)));
  for (auto& v : samples(-1)) v = -5;
  for (auto& v : samples(0)) v = -6;
  BlockFileRead r = readBlockFile(path("long.blk"), -1, 60, 4);
  EXPECT_EQ(r.error, 0);
  EXPECT_TRUE(r.truncated);
  EXPECT_EQ(r.valuesRead, 4);
  for (int i = 60; i < 64; ++i) EXPECT_EQ(at(-1, i), 2);
  EXPECT_EQ(at(-1, 59), -5);
  for (auto v : samples(0)) ASSERT_EQ(v, -6);
  // A caller's room larger than the channel is still held to the channel.
  r = readBlockFile(path("long.blk"), -1, 62, 1000);
  EXPECT_TRUE(r.truncated);
  EXPECT_EQ(r.valuesRead, 2);
  for (auto v : samples(0)) ASSERT_EQ(v, -6);
  // A start outside the channel reads nothing.
  r = readBlockFile(path("long.blk"), -1, 64, 10);
  EXPECT_EQ(r.valuesRead, 0);
  r = readBlockFile(path("long.blk"), -1, -3, 10);
  EXPECT_EQ(r.valuesRead, 0);
  for (auto v : samples(0)) ASSERT_EQ(v, -6);
}

TEST_F(ExcitationBlockFile, DamagedFiles) {
  // A trailing fragment is no value.
  std::vector<uint8_t> b = floats({1.0f, 2.0f});
  b.push_back(0x7F);
  b.push_back(0x7F);
  b.push_back(0x7F);
  writeBytes("frag.blk", b);
  BlockFileRead r = readBlockFile(path("frag.blk"), 0, 0, 64);
  EXPECT_EQ(r.error, 0);
  EXPECT_EQ(r.valuesRead, 2);
  EXPECT_FALSE(r.truncated);
  // A value that is no number stops the read after what came before it.
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity()}) {
    for (auto& v : samples(0)) v = 9;
    writeBytes("nan.blk", floats({3.0f, 4.0f, bad, 5.0f}));
    r = readBlockFile(path("nan.blk"), 0, 0, 64);
    EXPECT_EQ(r.error, plat::io::kBadNumber);
    EXPECT_EQ(r.valuesRead, 2);
    EXPECT_EQ(at(0, 1), 4);
    EXPECT_EQ(at(0, 2), 9);
  }
  // Huge values saturate.
  writeBytes("big.blk", floats({3e38f, -3e38f}));
  r = readBlockFile(path("big.blk"), 0, 0, 64);
  EXPECT_EQ(at(0, 0), 32767);
  EXPECT_EQ(at(0, 1), -32767);
  // Missing file, directory.
  EXPECT_EQ(readBlockFile(path("none.blk"), 0, 0, 64).error, plat::io::kFileNotFound);
  EXPECT_NE(readBlockFile(dir_, 0, 0, 64).error, 0);
}

TEST_F(ExcitationBlockFile, AFailedWriteKeepsTheOldFile) {
  writeBytes("keep.blk", floats({1.0f}));
  measured(4, 0);
  // Only a regular file is replaced.
  std::filesystem::create_directory(path("sub"));
  EXPECT_NE(writeBlockFile(path("sub"), 1, 0, 3), 0);
  EXPECT_TRUE(std::filesystem::is_directory(path("sub")));
  ASSERT_EQ(::symlink(path("keep.blk").c_str(), path("link.blk").c_str()), 0);
  EXPECT_NE(writeBlockFile(path("link.blk"), 1, 0, 3), 0);
  EXPECT_EQ(bytes("keep.blk"), floats({1.0f}));
  EXPECT_NE(writeBlockFile(path("nodir/x.blk"), 1, 0, 3), 0);
}

}  // namespace
}  // namespace merak
