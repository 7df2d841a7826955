#include "graphs/printer_raster.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace merak {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes repeated(size_t n, uint8_t v) { return Bytes(n, v); }

// PCL method 2 decoding as a printer does it, written apart from the encoder.
Bytes unpack(const Bytes& in) {
  Bytes out;
  for (size_t i = 0; i < in.size();) {
    int h = static_cast<int8_t>(in[i++]);
    if (h >= 0) {
      for (int k = 0; k <= h && i < in.size(); ++k) out.push_back(in[i++]);
    } else if (h != -128 && i < in.size()) {
      out.insert(out.end(), static_cast<size_t>(1 - h), in[i++]);
    }
  }
  return out;
}

std::string hex(const Bytes& b) {
  std::string s;
  char buf[4];
  for (uint8_t v : b) {
    std::snprintf(buf, sizeof buf, "%02X ", v);
    s += buf;
  }
  return s;
}

TEST(PlaneRowCompression, KnownRows) {
  struct Case {
    const char* what;
    Bytes in;
    bool compressed;
    Bytes out;  // when compressed
  };
  const Case cases[] = {
      {"one byte", {0x55}, false, {}},
      {"two equal bytes", {7, 7}, false, {}},
      {"three equal bytes reach their own length", {9, 9, 9}, false, {}},
      {"four equal bytes", {9, 9, 9, 9}, true, {0xFD, 9}},
      {"a run in the middle is not shorter", {1, 2, 3, 3, 3, 3, 4}, false, {}},
      {"ten bytes FF", repeated(10, 0xFF), true, {0xF7, 0xFF}},
      {"a full plane row of one byte", repeated(128, 0xAA), true, {0x81, 0xAA}},
      {"a run longer than 128 copies", repeated(129, 0xAA), true, {0x81, 0xAA, 0x00, 0xAA}},
      {"a run that empties the literal", {5, 5, 5, 5, 6}, true, {0xFD, 5, 0x00, 6}},
      {"a run after a literal", {1, 2, 2, 2, 2, 2}, true, {0x00, 1, 0xFC, 2}},
      {"a whole 640-pixel plane row", repeated(80, 0xFF), true, {0xB1, 0xFF}},
      {"no repeats at all", {1, 2, 3, 4, 5, 6}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes out{0x99};
    bool packed = compressPlaneRow(c.in, out);
    EXPECT_EQ(packed, c.compressed) << hex(out);
    if (c.compressed) {
      EXPECT_EQ(hex(out), hex(c.out));
    }
  }
}

// Rows of every plausible shape: whenever the coding is used it is shorter and decodes back.
TEST(PlaneRowCompression, UsedOnlyWhenShorterAndAlwaysDecodesBack) {
  std::mt19937 rng(12345);
  int used = 0, kept = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    size_t n = 1 + rng() % kPclPlaneBytes;
    Bytes row;
    while (row.size() < n) {
      // Runs of 1..140 bytes from a small alphabet, so both run kinds and their limits occur.
      const bool longRun = rng() % 4 == 0;
      size_t len = 1 + rng() % (longRun ? 140 : 4);
      uint8_t v = static_cast<uint8_t>(rng() % (trial % 3 == 0 ? 2 : 256));
      for (size_t k = 0; k < len && row.size() < n; ++k) row.push_back(v);
    }
    Bytes out;
    if (compressPlaneRow(row, out)) {
      ++used;
      ASSERT_LT(out.size(), row.size()) << hex(row);
      ASSERT_EQ(unpack(out), row) << hex(row) << "-> " << hex(out);
    } else {
      ++kept;
    }
  }
  // both outcomes occur often enough to have been checked
  EXPECT_GT(used, 300);
  EXPECT_GT(kept, 30);
}

TEST(PlaneRowCompression, LongLiteralRunsSplitAt128Bytes) {
  Bytes row;
  for (int i = 0; i < 128; ++i) row.push_back(static_cast<uint8_t>(i));
  for (int i = 0; i < 60; ++i) row.push_back(0);  // makes the whole row worth compressing
  Bytes out;
  ASSERT_TRUE(compressPlaneRow(row, out));
  ASSERT_GE(out.size(), 130u);
  EXPECT_EQ(out[0], 127);  // 128 literal bytes, the longest literal run
  EXPECT_EQ(unpack(out), row);
}

TEST(PlaneRow, BitsTrailingZerosAndTheWidthLimit) {
  struct Case {
    const char* what;
    Bytes codes;
    uint8_t mask;
    int count;
    Bytes bytes;  // the first `count` bytes
  };
  Bytes wide(1100, 0);
  wide[1023] = 8;  // the last pixel taken
  wide[1024] = 8;  // beyond the row limit: not taken
  const Case cases[] = {
      {"no dot still sends one byte", Bytes(640, 0), 8, 1, {0}},
      {"first pixel is bit 7", {8, 0, 0}, 8, 1, {0x80}},
      {"a pixel of a partial last byte", {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 1, 2, {0, 0x40}},
      {"trailing zero bytes are dropped", {4, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       4, 1, {0x81}},
      {"only the plane's own bit counts", {6, 5, 3, 8}, 2, 1, {0xA0}},
      {"at most 1024 pixels", wide, 8, 128, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes plane(kPclPlaneBytes + 8, 0xEE);
    int count = buildPlaneRow(c.codes, c.mask, plane);
    EXPECT_EQ(count, c.count);
    for (size_t i = 0; i < c.bytes.size(); ++i) EXPECT_EQ(plane[i], c.bytes[i]) << i;
  }
  Bytes plane(kPclPlaneBytes + 8, 0xEE);
  buildPlaneRow(wide, 8, plane);
  EXPECT_EQ(plane[127], 0x01);
  EXPECT_EQ(plane[128], 0xEE);  // nothing written past the row
}

// The inks of each screen colour, as the colour ink-jet prints them.
TEST(ColourInks, EveryColourOnEveryBackground) {
  const char* inks[16] = {"K",  "CM", "CY", "C", "MY", "M", "Y", "K",
                          "K",  "CM", "CY", "C", "MY", "M", "Y", "K"};
  auto letters = [](uint8_t code) {
    std::string s;
    if (code & 8) s += 'K';
    if (code & 4) s += 'C';
    if (code & 2) s += 'M';
    if (code & 1) s += 'Y';
    return s;
  };
  for (int b = 0; b < 16; ++b)
    for (int p = 0; p < 16; ++p) {
      SCOPED_TRACE(testing::Message() << "colour " << p << " on " << b);
      EXPECT_EQ(letters(colourInkCode(p, b)), p == b ? "" : inks[p]);
      EXPECT_EQ(kInkCode[kInkIndex[b][p]], colourInkCode(p, b));
    }
  // A background that is no screen colour leaves every colour printing.
  EXPECT_EQ(letters(colourInkCode(0, 16)), "K");
  EXPECT_EQ(letters(colourInkCode(15, -1)), "K");
}

}  // namespace
}  // namespace merak
