/*
 * Checks that a fingerprint of samples depends on their values, order and number but not on the
 * pieces in which they are added, and that the stamp line carrying such sums at the end of a
 * configuration reads back. The stamp tests write a line with dataStampLine and search whole texts
 * for it with findDataStamp.
 */
#include "task/data_fingerprint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace merak {
namespace {

// The cuts must ascend; what follows the last one is added at the end. Equal cuts, as in {0, 0,
// 1000}, feed empty pieces, which must change nothing.
uint64_t fingerprintIn(const std::vector<int16_t>& samples, const std::vector<size_t>& cuts) {
  DataFingerprint f;
  size_t from = 0;
  for (size_t to : cuts) {
    f.add(std::span<const int16_t>(samples).subspan(from, to - from));
    from = to;
  }
  f.add(std::span<const int16_t>(samples).subspan(from));
  return f.value();
}

TEST(DataFingerprint, DependsOnEverySampleAndItsPlaceNotOnThePieces) {
  std::vector<int16_t> samples(1000);
  // 7919 is odd, so these 1000 values are all different and swapping two neighbours below really
  // changes the sequence.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(i * 7919 % 65536 - 32768);
  const uint64_t whole = fingerprintIn(samples, {});
  for (const std::vector<size_t>& cuts : std::vector<std::vector<size_t>>{
           {1}, {15, 16, 17}, {3, 500, 999}, {0, 0, 1000}, {31, 63, 64, 65, 127}}) {
    EXPECT_EQ(fingerprintIn(samples, cuts), whole);
  }
  for (size_t at : {size_t{0}, size_t{5}, size_t{16}, size_t{999}}) {
    SCOPED_TRACE(at);
    std::vector<int16_t> other = samples;
    other[at] ^= 1;
    EXPECT_NE(fingerprintIn(other, {}), whole);
    other = samples;
    std::swap(other[at], other[at == 999 ? 998 : at + 1]);
    EXPECT_NE(fingerprintIn(other, {}), whole);
  }
  // Trailing zeros still count.
  std::vector<int16_t> longer = samples;
  longer.push_back(0);
  EXPECT_NE(fingerprintIn(longer, {}), whole);
  EXPECT_NE(fingerprintIn({}, {}), fingerprintIn({0}, {}));
}

TEST(DataStamp, TheLineAfterTheClosingEndReadsBack) {
  const DataStamp s{true, true, 4096, 0x0123456789abcdefu, 24, 0xfedcba9876543210u};
  const std::string line = dataStampLine(s);
  // Sums have sixteen hexadecimal digits with leading zeros, sizes are decimal.
  EXPECT_EQ(line, "#SUM DAT 4096 0123456789abcdef DBT 24 fedcba9876543210\r\n");
  const DataStamp back = findDataStamp("#DRV\r\nx\r\n#END\r\n#END\r\n" + line);
  EXPECT_TRUE(back.hasDat && back.hasDbt);
  EXPECT_EQ(back.datBytes, 4096u);
  EXPECT_EQ(back.datValue, 0x0123456789abcdefu);
  EXPECT_EQ(back.dbtBytes, 24u);
  EXPECT_EQ(back.dbtValue, 0xfedcba9876543210u);
  const DataStamp dbtOnly = findDataStamp("#END\n" + dataStampLine({false, true, 0, 0, 6, 9}));
  EXPECT_FALSE(dbtOnly.hasDat);
  EXPECT_TRUE(dbtOnly.hasDbt);
  // Only as the last line, after an "#END".
  for (const std::string& text : std::vector<std::string>{"#END\r\n#END\r\n", "#END\r\n" + line + "#END\r\n", "Task : x\r\n" + line,
                                 line}) {
    const DataStamp none = findDataStamp(text);
    EXPECT_FALSE(none.hasDat || none.hasDbt) << text;
  }
}

}  // namespace
}  // namespace merak
