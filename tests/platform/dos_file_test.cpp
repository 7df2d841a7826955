/*
 * Checks text files, block files and number parsing by comparing returned codes, where 0 means
 * success, and raw bytes on disk. Each file test works in its own temporary current directory and
 * uses writeBytes and readBytes to go around the class under test, so a reader and a writer cannot
 * hide each other's mistakes. A handle passes through open, transfer and close, and may then be
 * opened again. parseReal judges one whole token, while readReal looks for tokens in a stream.
 */
#include "platform/dos/dos_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/dos/io_result.h"
#include "platform/dos_temp_dir.h"

namespace plat {
namespace {

using testing_dos::TempDirTest;

class TextFileTest : public TempDirTest {};
class BlockFileTest : public TempDirTest {};

TEST_F(TextFileTest, LinesAreWrittenWithCrLf) {
  TextFile f;
  ASSERT_EQ(f.rewrite("OUT.TXT"), 0);
  EXPECT_EQ(f.writeLine("#CFG"), 0);
  EXPECT_EQ(f.write("Task : "), 0);
  EXPECT_EQ(f.writeLine("demo"), 0);
  EXPECT_EQ(f.writeLine(), 0);
  EXPECT_EQ(f.close(), 0);
  EXPECT_EQ(readBytes("OUT.TXT"), "#CFG\r\nTask : demo\r\n\r\n");
  EXPECT_EQ(f.close(), io::kNotOpen);
}

TEST_F(TextFileTest, ReadsCrLfLfAndCrAndStopsAtCtrlZ) {
  // CR LF counts as one line end, so the doubled pair after "four" gives just one empty line.
  // "last" has no line end but still counts as a line, and nothing behind the 0x1A byte may show
  // up.
  writeBytes("IN.TXT", std::string("one\r\ntwo\nthree\rfour\r\n\r\nlast\x1A" "hidden\r\n"));
  TextFile f;
  ASSERT_EQ(f.openRead("in.txt"), 0);  // case fallback
  std::vector<std::string> lines;
  std::string line;
  while (!f.eof()) {
    ASSERT_EQ(f.readLine(&line), 0);
    lines.push_back(line);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three", "four", "", "last"}));
  EXPECT_EQ(f.readLine(&line), 0);  // past the end: empty, as ReadLn
  EXPECT_EQ(line, "");
  EXPECT_EQ(f.close(), 0);
}

TEST_F(TextFileTest, OverlongLinesAreCutAndTheRestSkipped) {
  // Ten bytes over the limit. The first read keeps kMaxLine bytes and returns 0, so the cut is not
  // reported; the ten left over must go with the line end, or the second read would return them
  // instead of "next".
  writeBytes("LONG.TXT", std::string(TextFile::kMaxLine + 10, 'x') + "\nnext\n");
  TextFile f;
  ASSERT_EQ(f.openRead("LONG.TXT"), 0);
  std::string line;
  ASSERT_EQ(f.readLine(&line), 0);
  EXPECT_EQ(line.size(), TextFile::kMaxLine);
  ASSERT_EQ(f.readLine(&line), 0);
  EXPECT_EQ(line, "next");
}

TEST_F(TextFileTest, NumbersAreReadLikePascalReals) {
  struct Read {
    double value;
    int code;
    bool eofAfter;
  };
  struct Case {
    std::string text;
    std::vector<Read> reads;
  };
  // In the first case eof stays false after -500 because 544 follows; the third read skips the
  // line end and five blanks to reach it. In the second, the line end after 3 keeps eof false, so
  // a loop on eof makes one more read, which gets 0. Ctrl-Z ends the input for numbers too: the 3
  // behind it is not reached.
  const std::vector<Case> cases = {
      {" 5.00000000E+0002 -5.000000000E+0002\r\n     544",
       {{500, 0, false}, {-500, 0, false}, {544, 0, true}}},
      {"1\t2\r\n\r\n3\r\n", {{1, 0, false}, {2, 0, false}, {3, 0, false}, {0, 0, true}}},
      // a missing number at the end reads 0 and leaves the end of the file
      {"7 ", {{7, 0, false}, {0, 0, true}, {0, 0, true}}},
      {"", {{0, 0, true}}},
      {"1 2\x1A 3", {{1, 0, false}, {2, 0, true}, {0, 0, true}}},
      {"+.5 5. 1e-3 -0", {{0.5, 0, false}, {5, 0, false}, {0.001, 0, false}, {0, 0, true}}},
      {"1" + std::string(69, '0') + "e-67 1e-400 7", {{100, 0, false}, {0, 0, false}, {7, 0, true}}},
      // garbage is 106 and reads 0; the reader carries on after it
      {"#END 4", {{0, io::kBadNumber, false}, {4, 0, true}}},
      {"1,5", {{0, io::kBadNumber, true}}},
      {"0x10 inf nan 1e999 +-1 12abc",
       {{0, 106, false}, {0, 106, false}, {0, 106, false}, {0, 106, false}, {0, 106, false},
        {0, 106, true}}},
  };
  for (const auto& c : cases) {
    writeBytes("NUM.TXT", c.text);
    TextFile f;
    ASSERT_EQ(f.openRead("NUM.TXT"), 0);
    for (size_t i = 0; i < c.reads.size(); ++i) {
      // No case expects -1, so a call that leaves v untouched fails, even where the code is 106
      // and v must be 0.
      double v = -1;
      EXPECT_EQ(f.readReal(&v), c.reads[i].code) << c.text << " read " << i;
      EXPECT_EQ(v, c.reads[i].value) << c.text << " read " << i;
      EXPECT_EQ(f.eof(), c.reads[i].eofAfter) << c.text << " read " << i;
    }
  }
}

TEST_F(TextFileTest, NumbersWithinOneLineStopAtItsEnd) {
  writeBytes("LINE.TXT", "  1  2\r\n3 4 5\r\n");
  TextFile f;
  ASSERT_EQ(f.openRead("LINE.TXT"), 0);
  double a, b, c;
  // Unlike readReal, this call does not cross a line end: with 1 and 2 taken, the third call gives
  // 0 and stays there. It takes skipLine to get to the 3 on the next line.
  EXPECT_EQ(f.readRealInLine(&a), 0);
  EXPECT_EQ(f.readRealInLine(&b), 0);
  EXPECT_EQ(f.readRealInLine(&c), 0);  // missing third: 0, still on the line end
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(c, 0);
  EXPECT_TRUE(f.eoln());
  EXPECT_EQ(f.skipLine(), 0);
  EXPECT_EQ(f.readRealInLine(&a), 0);
  EXPECT_EQ(a, 3);
  EXPECT_EQ(f.skipLine(), 0);  // the rest of the line goes
  EXPECT_TRUE(f.eof());
}

TEST(ParseReal, TakesOnlyWholeFiniteNumbers) {
  double v;
  EXPECT_TRUE(parseReal("30000", &v));
  EXPECT_EQ(v, 30000);
  EXPECT_TRUE(parseReal("0.00000000E+0000", &v));
  EXPECT_EQ(v, 0);
  // Blanks around the number are refused here, although readReal skips them in a file. "NaN" and
  // "-inf" are refused too, which strtod would accept.
  for (const char* bad : {"", "+", "-", ".", "e5", "1e", "1.2.3", " 1", "1 ", "NaN", "-inf"})
    EXPECT_FALSE(parseReal(bad, &v)) << bad;
}

TEST(ParseReal, ReadsTokensOfAnyLengthExactly) {
  const std::string zeros600(600, '0');
  struct Case {
    std::string token;
    bool ok;
    double value;
  };
  // Length alone must not change a result: 1 with 69 zeros is 10^69, and e-67 brings it to 100. In
  // the negative case the digits stand for 9007199254740993 * 10^601 + 1, so after e-601 a tiny
  // rest lies past the halfway point and the magnitude rounds up to 9007199254740994. The
  // 500-digit tokens with a bad tail show that checking may not stop after a fixed number of
  // digits.
  const std::vector<Case> cases = {
      {"1" + std::string(69, '0') + "e-67", true, 100},
      {"0." + std::string(498, '0') + "1e500", true, 10},
      {"000000" + std::string(3000, '0') + "12.5", true, 12.5},
      // 2^53 + 1 lies halfway between two doubles: ties to even, any digit past it rounds up
      {"9007199254740993." + zeros600, true, 9007199254740992.0},
      {"9007199254740993." + zeros600 + "1", true, 9007199254740994.0},
      {"-9007199254740993" + zeros600 + "1e-601", true, -9007199254740994.0},
      {"4.9406564584124654e-324", true, std::numeric_limits<double>::denorm_min()},
      {"1.7976931348623157e308", true, std::numeric_limits<double>::max()},
      // too small for a double is 0, too large is no number
      {"1e-400", true, 0},
      {"-1e-400", true, 0},
      {"0." + zeros600 + "1", true, 0},
      {"1e-99999999999999999999999999", true, 0},
      {"0e99999999999999999999999999", true, 0},
      {"1e400", false, 0},
      {"1.8e308", false, 0},
      {"1" + zeros600, false, 0},
      {"1e99999999999999999999999999", false, 0},
      {std::string(500, '7') + "x", false, 0},
      {std::string(500, '7') + "e", false, 0},
      {std::string(500, '7') + ".5.", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token.size() > 40 ? c.token.substr(0, 20) + "..." + c.token.substr(c.token.size() - 20)
                                     : c.token);
    // A refused token must also set v to 0; the -1 exposes a parser that leaves it alone.
    double v = -1;
    EXPECT_EQ(parseReal(c.token, &v), c.ok);
    EXPECT_EQ(v, c.value);
  }
}

TEST_F(TextFileTest, AppendNeedsTheFileAndDropsTheClosingCtrlZ) {
  TextFile f;
  EXPECT_EQ(f.append("LOG.TXT"), io::kFileNotFound);
  EXPECT_FALSE(f.isOpen());
  ASSERT_EQ(f.appendOrCreate("LOG.TXT"), 0);
  EXPECT_EQ(f.writeLine("first"), 0);
  EXPECT_EQ(f.close(), 0);
  // The old end mark has to go before text is added. If it stayed, "new" would lie behind it and a
  // later read would stop short of it.
  writeBytes("OLD.TXT", "dos\r\n\x1A");
  ASSERT_EQ(f.append("old.txt"), 0);
  EXPECT_EQ(f.writeLine("new"), 0);
  EXPECT_EQ(f.close(), 0);
  EXPECT_EQ(readBytes("OLD.TXT"), "dos\r\nnew\r\n");
  ASSERT_EQ(f.appendOrCreate("LOG.TXT"), 0);
  EXPECT_EQ(f.writeLine("second"), 0);
  EXPECT_EQ(f.close(), 0);
  EXPECT_EQ(readBytes("LOG.TXT"), "first\r\nsecond\r\n");
}

TEST_F(TextFileTest, RealFailuresGiveTheirCodes) {
  TextFile f;
  EXPECT_EQ(f.openRead("MISSING.TXT"), io::kFileNotFound);
  EXPECT_EQ(f.openRead("nodir/X.TXT"), io::kPathNotFound);
  EXPECT_EQ(f.rewrite("nodir/X.TXT"), io::kPathNotFound);
  EXPECT_EQ(f.openRead(""), io::kBadFileName);
  EXPECT_EQ(f.openRead("A:\\X.TXT"), io::kInvalidDrive);
  std::filesystem::create_directory("DIR");
  EXPECT_EQ(f.openRead("DIR"), io::kAccessDenied);
  EXPECT_EQ(f.rewrite("DIR"), io::kAccessDenied);
  EXPECT_EQ(f.openRead("/" + std::string(5000, 'a')), io::kPathNotFound);
}

TEST_F(TextFileTest, WrongDirectionAndClosedFilesAreRefused) {
  TextFile f;
  std::string line;
  double v;
  EXPECT_EQ(f.write("x"), io::kNotOpen);
  EXPECT_EQ(f.readLine(&line), io::kNotOpen);
  EXPECT_EQ(f.readReal(&v), io::kNotOpen);
  ASSERT_EQ(f.rewrite("W.TXT"), 0);
  EXPECT_EQ(f.readLine(&line), io::kNotOpenForInput);
  EXPECT_EQ(f.readReal(&v), io::kNotOpenForInput);
  EXPECT_EQ(f.close(), 0);
  ASSERT_EQ(f.openRead("W.TXT"), 0);
  EXPECT_EQ(f.write("x"), io::kNotOpenForOutput);
  EXPECT_EQ(f.writeLine("x"), io::kNotOpenForOutput);
  EXPECT_EQ(f.close(), 0);
}

TEST_F(TextFileTest, AFullDeviceIsReportedAndStaysReported) {
  TextFile f;
  ASSERT_EQ(f.rewrite("/dev/full"), 0);
  EXPECT_EQ(f.writeLine("buffered"), 0);
  std::string big(100000, 'x');
  // The short line before this only went into the buffer, so it returned 0. 100000 bytes force a
  // real write to the device, and from then on the failure sticks: a line that would fit in the
  // buffer reports it, and so does the close.
  EXPECT_EQ(f.write(big), io::kDiskFull);
  EXPECT_EQ(f.writeLine("more"), io::kDiskFull);
  EXPECT_EQ(f.close(), io::kDiskFull);
  // a small text fails at the close, never silently
  ASSERT_EQ(f.rewrite("/dev/full"), 0);
  EXPECT_EQ(f.writeLine("short"), 0);
  EXPECT_EQ(f.close(), io::kDiskFull);
}

TEST_F(TextFileTest, ReadOnlyDirectoryAndFileRefuseWriting) {
  std::filesystem::create_directory("ro");
  writeBytes("ro/OLD.TXT", "old\r\n");
  ::chmod("ro/OLD.TXT", 0444);
  ::chmod("ro", 0555);
  // The lambda may run in a forked child, where a failed expectation would be lost to the test. So
  // it makes its own TextFile and hands back only the code, which the parent checks.
  EXPECT_EQ(asUnprivileged([] {
              TextFile f;
              return f.rewrite("ro/NEW.TXT");
            }),
            io::kAccessDenied);
  EXPECT_EQ(asUnprivileged([] {
              TextFile f;
              return f.append("ro/OLD.TXT");
            }),
            io::kAccessDenied);
  EXPECT_EQ(asUnprivileged([] {
              TextFile f;
              return f.openRead("ro/OLD.TXT");
            }),
            0);
  EXPECT_FALSE(std::filesystem::exists("ro/NEW.TXT"));
}

TEST_F(TextFileTest, OutsideNamesCanBeHeldToPlainFiles) {
  writeBytes("REAL.TXT", "");
  std::filesystem::create_symlink("REAL.TXT", "LINK.TXT");
  ::mkfifo("FIFO", 0644);
  TextFile f;
  // plainFile refuses a symlink even when it leads to an ordinary file; the default target, used
  // further down, follows the same link.
  EXPECT_EQ(f.appendOrCreate("LINK.TXT", Target::plainFile), io::kAccessDenied);
  EXPECT_EQ(f.appendOrCreate("/dev/null", Target::plainFile), io::kAccessDenied);
  // a FIFO without a reader never hangs the program: it is a device that is not ready
  EXPECT_EQ(f.appendOrCreate("FIFO", Target::plainFile), io::kNotReady);
  EXPECT_EQ(f.rewrite("FIFO"), io::kNotReady);
  EXPECT_EQ(f.openRead("FIFO"), io::kAccessDenied);
  ASSERT_EQ(f.appendOrCreate("LINK.TXT"), 0);
  EXPECT_EQ(f.close(), 0);
  ASSERT_EQ(f.appendOrCreate("PRN", Target::plainFile), 0);  // devices stay devices
  EXPECT_EQ(f.close(), 0);
}

TEST_F(TextFileTest, RandomBytesNeverCrashOrLoop) {
  std::mt19937 rng(42);
  for (int round = 0; round < 50; ++round) {
    std::string bytes(rng() % 3000, '\0');
    // The index runs from 0 to 22, so besides the 22 written characters the literal's closing NUL
    // is drawn too.
    for (char& c : bytes) c = static_cast<char>("0123456789.+-eE \t\r\n\x1A#x"[rng() % 23]);
    writeBytes("FUZZ.TXT", bytes);
    TextFile f;
    ASSERT_EQ(f.openRead("FUZZ.TXT"), 0);
    // A text has at most 2999 bytes, so a reader that takes at least one byte per call ends far
    // below 10000 steps; reaching the limit means calls made no progress.
    size_t steps = 0;
    while (!f.eof() && steps < 10000) {
      double v;
      std::string line;
      int code = (steps % 3 == 2) ? f.readLine(&line) : f.readReal(&v);
      ASSERT_TRUE(code == 0 || code == io::kBadNumber) << code;
      if (code == io::kBadNumber) {
        EXPECT_EQ(v, 0);
      } else if (steps % 3 != 2) {
        EXPECT_TRUE(std::isfinite(v));
      }
      ++steps;
    }
    EXPECT_LT(steps, 10000u);
    EXPECT_EQ(f.close(), 0);
  }
}

// --- block files ---

TEST_F(BlockFileTest, ReadWriteSeekAndSize) {
  BlockFile f;
  ASSERT_EQ(f.rewrite("DATA.DAT"), 0);
  std::vector<int16_t> samples = {1, -2, 300, -32768, 32767};
  // Counts and offsets are in bytes: five samples make 10. seek(4) lands on the third sample, 300;
  // reading its two bytes moves the position to 6, and truncate cuts there.
  EXPECT_EQ(f.write(samples.data(), samples.size() * 2), 0);
  uint64_t size = 0, pos = 0;
  EXPECT_EQ(f.size(&size), 0);
  EXPECT_EQ(size, 10u);
  EXPECT_EQ(f.seek(4), 0);
  int16_t v = 0;
  EXPECT_EQ(f.read(&v, 2), 0);
  EXPECT_EQ(v, 300);
  EXPECT_EQ(f.position(&pos), 0);
  EXPECT_EQ(pos, 6u);
  EXPECT_EQ(f.truncate(), 0);
  EXPECT_EQ(f.size(&size), 0);
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(f.close(), 0);
  // Samples lie low byte first: -2 is fe ff, 300 is 2c 01. The explicit length keeps the NUL in
  // the second byte from ending the string.
  EXPECT_EQ(readBytes("DATA.DAT"), std::string("\x01\x00\xfe\xff\x2c\x01", 6));
}

TEST_F(BlockFileTest, ShortReadIs100UnlessTheCountIsAsked) {
  writeBytes("S.DAT", "abc");
  BlockFile f;
  ASSERT_EQ(f.openRead("s.dat"), 0);
  char buf[8] = {};
  // Without a count, asking for more than is left is an error, yet the three bytes that exist are
  // still delivered.
  EXPECT_EQ(f.read(buf, 8), io::kReadError);
  EXPECT_EQ(std::string(buf, 3), "abc");
  EXPECT_EQ(f.seek(1), 0);
  size_t got = 0;
  EXPECT_EQ(f.read(buf, 8, &got), 0);
  EXPECT_EQ(got, 2u);
  // With a count, the end of the file is no error: the code is 0 and got is 0, so a reading loop
  // has to test got.
  EXPECT_EQ(f.read(buf, 8, &got), 0);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(f.write("x", 1), io::kNotOpenForOutput);
  EXPECT_EQ(f.close(), 0);
  EXPECT_EQ(f.read(buf, 1), io::kNotOpen);
  EXPECT_EQ(f.write("x", 1), io::kNotOpen);
  EXPECT_EQ(f.seek(0), io::kNotOpen);
}

TEST_F(BlockFileTest, RealFailuresGiveTheirCodes) {
  BlockFile f;
  EXPECT_EQ(f.openRead("NONE.DAT"), io::kFileNotFound);
  EXPECT_EQ(f.openReadWrite("no/NONE.DAT"), io::kPathNotFound);
  EXPECT_EQ(f.rewrite("no/NONE.DAT"), io::kPathNotFound);
  ASSERT_EQ(f.rewrite("/dev/full"), 0);
  char block[512] = {};
  // Unlike the short text lines above, a block write meets the full device at once, so the error
  // comes here and the close returns 0.
  EXPECT_EQ(f.write(block, sizeof block), io::kDiskFull);
  EXPECT_EQ(f.close(), 0);
  writeBytes("RO.DAT", "x");
  ::chmod("RO.DAT", 0444);
  EXPECT_EQ(asUnprivileged([] {
              BlockFile b;
              return b.openReadWrite("RO.DAT");
            }),
            io::kAccessDenied);
  EXPECT_EQ(asUnprivileged([] {
              BlockFile b;
              return b.openRead("RO.DAT");
            }),
            0);
}

TEST_F(BlockFileTest, RewriteReplacesTheFileOfAnyCase) {
  writeBytes("task.dat", "old contents");
  BlockFile f;
  // Linux would let task.dat and TASK.DAT stand side by side. rewrite takes over the existing name
  // instead, so no stale twin is left.
  ASSERT_EQ(f.rewrite("TASK.DAT"), 0);
  EXPECT_EQ(f.write("new", 3), 0);
  EXPECT_EQ(f.close(), 0);
  EXPECT_EQ(readBytes("task.dat"), "new");
  EXPECT_FALSE(std::filesystem::exists("TASK.DAT"));
}

}  // namespace
}  // namespace plat
