// CSV and WAV exchange: what independent readers (Python's csv, wave and struct modules) find in
// the files against the task's .DAT, the way back into the task, and damaged files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "task/csv_exchange.h"
#include "task/csv_table.h"
#include "task/wav_exchange.h"
#include "task_files_fixture.h"

namespace merak::testing {
namespace {

// Reads NAME.DAT, out.csv and out.wav; prints "ok" or what differs. Arguments: the channel count,
// then zero level and sensitivity of each channel (repr of the double).
constexpr const char* kCheckScript = R"PY(
import csv, struct, sys, wave
channels = int(sys.argv[1])
cal = [(int(sys.argv[2 + 2 * k]), float(sys.argv[3 + 2 * k])) for k in range(channels)]
dat = open('T.DAT', 'rb').read()
n = len(dat) // channels // 2
levels = [struct.unpack_from('<%dh' % n, dat, k * n * 2) for k in range(channels)]
rows = list(csv.reader(open('out.csv', newline='')))
start = next(i for i, r in enumerate(rows) if r and r[0] == 'time')
data = rows[start + 2:]
assert len(data) == n, ('csv rows', len(data), n)
for i, r in enumerate(data):
    assert float(r[0]) == i / 500.0, ('time', i, r[0])
    for k in range(channels):
        want = (levels[k][i] - cal[k][0]) * cal[k][1]
        assert float(r[k + 1]) == want, ('value', i, k, r[k + 1], want)
w = wave.open('out.wav', 'rb')
assert (w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes()) == (channels, 2, 500, n)
frames = w.readframes(n)
for i in range(n):
    for k in range(channels):
        got = struct.unpack_from('<h', frames, (i * channels + k) * 2)[0]
        assert got == levels[k][i], ('level', i, k, got, levels[k][i])
print('ok')
)PY";

// Writes the script to the current directory and returns its output, so a test passes only when
// that text is exactly "ok\n". The exit status is not looked at.
std::string runPython(const std::string& script, const std::string& args) {
  {
    std::FILE* f = std::fopen("check.py", "w");
    std::fputs(script.c_str(), f);
    // Closing flushes the buffered text; the interpreter started below would otherwise find an
    // empty or partial script.
    std::fclose(f);
  }
  std::string out;
  // With stderr joined to stdout, the traceback of a failed assert lands in the returned text and
  // shows up in the test's message.
  std::FILE* p = ::popen(("/usr/bin/python3 check.py " + args + " 2>&1").c_str(), "r");
  if (!p) return "no python";
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
  ::pclose(p);
  return out;
}

// Fills a small task with known levels and gives tests the means to copy them, spoil them and
// describe their calibration to the checking script. The tests write by bare name and read back
// through dir_, so both must mean the same directory.
class CsvWavExchange : public TaskFilesTest {
 protected:
  // Three channels with calibrations whose physical values are no short decimals.
  void fillTask(int32_t n) {
    task.adChannelCount = 3;
    // The layout depends on the channel count, so it follows the assignment above and precedes any
    // writing through channelSamples.
    layoutSampleStore();
    task.sampleRate = 500;
    task.taskName = "T";
    // One tiny, one negative and one without a finite binary or decimal form: a reader that rounds
    // the text or drops the sign gives other values.
    const double sensitivities[] = {0.001234567, -3.3, 1.0 / 3.0};
    // The comma and the quotes in the first name force the CSV writer to quote and double them.
    const char* names[] = {"sila, \"F\"", "tlak", "teplota"};
    // The literal is split because a hex escape takes as many hex digits as follow; unsplit, the C
    // would become part of it.
    const char* units[] = {"kN", "bar", "\xF8" "C"};
    for (int k = 1; k <= 3; ++k) {
      ChannelRecord& r = task.channelTable[k];
      // Gives -13, 4 and 21, so zero levels of both signs occur.
      r.zeroLevel = 17 * k - 30;
      r.sensitivity = sensitivities[k - 1];
      r.name = names[k - 1];
      r.unit = units[k - 1];
      // Spreads the levels over -32767 to 32767, differently for each channel: sample 1 of channel
      // 1 is 7919 - 32767 = -24848. The value -32768 does not occur here.
      for (int32_t i = 0; i < n; ++i)
        channelSamples(k)[static_cast<size_t>(i)] = static_cast<int16_t>((i * 7919 * k) % 65535 - 32767);
    }
    task.sampleCount = n;
    task.dataValid = 1;
    selectViewChannel(1);
    task.blockStart = 0;
    // The block's end is inclusive: 0 to n - 1 covers the whole record.
    task.blockEnd = n - 1;
  }
  // A copy of the first sampleCount levels, which therefore stays valid as a reference after the
  // store is overwritten. The result depends on the current sampleCount, so tests check or set
  // that first.
  static std::vector<int16_t> held(int k) {
    auto s = channelSamples(k);
    return {s.begin(), s.begin() + task.sampleCount};
  }
  // The mask is not zero, so each level changes; a sample the import fails to write cannot match
  // by chance of being left over.
  static void scramble() {
    for (int k = 1; k <= task.adChannelCount; ++k)
      for (int16_t& v : channelSamples(k)) v = static_cast<int16_t>(v ^ 0x5555);
  }
  // Builds the arguments in the order the script indexes them: the count, then zero level and
  // sensitivity in pairs, here "3 -13 0.001234567 4 -3.3 21 ...". The script compares doubles for
  // equality, so the number text must read back to the same double.
  static std::string calibrationArgs() {
    std::string args = std::to_string(task.adChannelCount);
    for (int k = 1; k <= task.adChannelCount; ++k)
      args += " " + std::to_string(task.channelTable[k].zeroLevel) + " " + csvNumber(task.channelTable[k].sensitivity);
    return args;
  }
};

TEST_F(CsvWavExchange, IndependentReadersFindTheDatFileAndTheTaskReadsBothBack) {
  fillTask(600);
  ASSERT_EQ(saveTask(dir_ + "T"), 0);
  ASSERT_EQ(writeCsvExport({}, "out.csv"), 0);
  ASSERT_EQ(writeWavExport({}, "out.wav"), 0);
  // The script compares three layouts: the .DAT holds one channel after another, the WAV
  // interleaves them, and the CSV holds physical values (level - zero) * sensitivity with time i /
  // 500.
  EXPECT_EQ(runPython(kCheckScript, calibrationArgs()), "ok\n");

  std::vector<std::vector<int16_t>> before;
  for (int k = 1; k <= 3; ++k) before.push_back(held(k));
  for (const char* file : {"out.csv", "out.wav"}) {
    SCOPED_TRACE(file);
    scramble();
    // A wrong count, so the 600 found afterwards can only come from the file.
    task.sampleCount = 10;
    // Starts non-empty to show that a successful import clears it.
    std::string detail = "x";
    int e = std::string(file).ends_with(".csv") ? readCsvImport(file, &detail) : readWavImport(file, nullptr, &detail);
    ASSERT_EQ(e, 0) << detail;
    EXPECT_EQ(detail, "");
    ASSERT_EQ(task.sampleCount, 600);
    EXPECT_EQ(task.blockEnd, 599);
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(held(k), before[k - 1]) << "channel " << k;
  }
}

// Samples 20 to 29 of channel 2 come back as its samples 0 to 9. The record shrinks to ten
// samples, and channel 1 keeps its own first ten.
TEST_F(CsvWavExchange, OneChannelOfTheBlockGoesBackIntoThatChannel) {
  fillTask(100);
  task.blockStart = 20;
  task.blockEnd = 29;
  const auto channel2 = held(2);
  const auto channel1 = held(1);
  for (const char* file : {"b.csv", "b.wav"}) {
    SCOPED_TRACE(file);
    const bool csv = std::string(file).ends_with(".csv");
    ASSERT_EQ(csv ? writeCsvExport({true, 2}, file) : writeWavExport({true, 2}, file), 0);
    ASSERT_EQ(csv ? readCsvImport(file) : readWavImport(file), 0);
    EXPECT_EQ(task.sampleCount, 10);
    EXPECT_EQ(held(2), std::vector<int16_t>(channel2.begin() + 20, channel2.begin() + 30));
    EXPECT_EQ(held(1), std::vector<int16_t>(channel1.begin(), channel1.begin() + 10));
    // Back to the whole record for the next form.
    task.sampleCount = 100;
    // The import overwrote the start of channel 2; the second form must begin from the same levels
    // and the same block.
    for (int32_t i = 0; i < 100; ++i) channelSamples(2)[static_cast<size_t>(i)] = channel2[static_cast<size_t>(i)];
    task.blockStart = 20;
    task.blockEnd = 29;
  }
  const std::string text = fileText(dir_ + "b.csv");
  // This header line names the channel the column came from, which is how a lone column finds its
  // way back to channel 2.
  EXPECT_NE(text.find("\r\nchannels,2\r\n"), std::string::npos);
  // Times count from the start of the record, not of the block: sample 20 at 500 Hz is 0.04 s.
  EXPECT_NE(text.find("\r\ntime,tlak\r\ns,bar\r\n0.04,"), std::string::npos);
}

TEST_F(CsvWavExchange, WavCarriesTheCalibrationNamesAndUnits) {
  fillTask(50);
  ASSERT_EQ(writeWavExport({}, "c.wav"), 0);
  const ChannelRecord kept = task.channelTable[3];
  task.channelTable[3].sensitivity = 99;
  task.channelTable[3].zeroLevel = 0;
  task.channelTable[3].name = "jiny";
  task.channelTable[3].unit = "V";
  // Cleared so that the check below proves the import itself marks the task as changed.
  task.taskModified = false;
  WavImportInfo info;
  ASSERT_EQ(readWavImport("c.wav", &info), 0);
  EXPECT_TRUE(info.calibrated);
  EXPECT_TRUE(task.taskModified);
  EXPECT_EQ(info.channels, 3);
  EXPECT_EQ(task.channelTable[3].sensitivity, kept.sensitivity);
  EXPECT_EQ(task.channelTable[3].zeroLevel, kept.zeroLevel);
  EXPECT_EQ(task.channelTable[3].name, kept.name);
  EXPECT_EQ(task.channelTable[3].unit, kept.unit);  // a CP437 byte included

  // Every channel with the longest names still fits the comment.
  task.adChannelCount = kMaxAdChannels;
  layoutSampleStore();
  task.sampleCount = 5;
  for (int k = 1; k <= kMaxAdChannels; ++k) {
    // Letters differ between neighbouring channels; channel 32 gets 'A' + 32 % 26 = 'G', the
    // letter expected below.
    task.channelTable[k].name = std::string(kNameLength, static_cast<char>('A' + k % 26));
    task.channelTable[k].unit = std::string(kUnitLength, '\xF8');
    task.channelTable[k].sensitivity = 1.0 / (k + 0.1);
  }
  ASSERT_EQ(writeWavExport({}, "32.wav"), 0);
  // Default records, so names, units and sensitivities can only come back from the file.
  for (int k = 1; k <= kMaxAdChannels; ++k) task.channelTable[k] = ChannelRecord{};
  ASSERT_EQ(readWavImport("32.wav", &info), 0);
  EXPECT_TRUE(info.calibrated);
  EXPECT_EQ(task.channelTable[32].name, std::string(kNameLength, 'G'));
  EXPECT_EQ(task.channelTable[32].unit, std::string(kUnitLength, '\xF8'));
  EXPECT_EQ(task.channelTable[32].sensitivity, 1.0 / 32.1);
}

// Sound files of other tools: 16-bit PCM level for level, other widths scaled to 16 bits, and the
// channel records left alone.
TEST_F(CsvWavExchange, ForeignWavFilesBecomeLevels) {
  fillTask(10);
  const ChannelRecord kept = task.channelTable[1];
  struct Case {
    // Bytes per sample.
    int width;
    const char* values;  // Python list of sample values
    // Wider samples lose their low byte: 383 / 256 gives 1. Eight-bit samples are unsigned around
    // 128, so 129 becomes 256 and 255 becomes 32512. Scaled values stop at -32767, while 16-bit
    // input keeps -32768.
    std::vector<int16_t> levels;
    const char* scalingWord;
  } cases[] = {
      {2, "[0, 1, -1, 32767, -32768, 1234]", {0, 1, -1, 32767, -32768, 1234}, "16 bit"},
      {3, "[0, 256, -256, 8388607, -8388608, 383]", {0, 1, -1, 32767, -32767, 1}, "32768"},
      {1, "[128, 129, 0, 255]", {0, 256, -32767, 32512}, "32768"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    // Python's wave module takes raw little-endian frames, so the script packs the values itself;
    // the 24-bit form is the low three bytes of a 32-bit integer.
    const std::string script = std::string("import struct, wave\nw = wave.open('f.wav', 'wb')\n") +
                               "w.setnchannels(1); w.setsampwidth(" + std::to_string(c.width) +
                               "); w.setframerate(8000)\nvals = " + c.values + "\n" +
                               "fmt = {1: lambda v: bytes([v]), 2: lambda v: struct.pack('<h', v),"
                               " 3: lambda v: struct.pack('<i', v)[:3]}[" + std::to_string(c.width) + "]\n" +
                               "w.writeframes(b''.join(fmt(v) for v in vals)); w.close(); print('ok')\n";
    ASSERT_EQ(runPython(script, ""), "ok\n");
    WavImportInfo info;
    ASSERT_EQ(readWavImport("f.wav", &info), 0);
    EXPECT_FALSE(info.calibrated);
    EXPECT_EQ(info.sampleRate, 8000);
    EXPECT_NE(info.scaling.find(c.scalingWord), std::string::npos) << info.scaling;
    EXPECT_NE(info.scaling.find("8000 Hz"), std::string::npos) << info.scaling;
    EXPECT_EQ(held(1), c.levels);
    EXPECT_EQ(task.channelTable[1].sensitivity, kept.sensitivity);
    EXPECT_EQ(task.channelTable[1].name, kept.name);
  }
}

TEST_F(CsvWavExchange, ForeignCsvColumnsFillTheChannelsInOrder) {
  fillTask(10);
  // Mixes line ends, a leading line that is no data, a quoted number with blanks around it and an
  // empty last line; two data rows remain.
  writeFile("f.csv", "t;x\r\nzeit,a,b\n0,0.5,0\n0.1,\" -1.5 \",3.3\n\n");
  ASSERT_EQ(readCsvImport("f.csv"), 0);
  EXPECT_EQ(task.sampleCount, 2);
  EXPECT_EQ(held(1), (std::vector<int16_t>{physicalToLevel(1, 0.5), physicalToLevel(1, -1.5)}));
  // The time column is skipped, so b lands in channel 2. With zero level 4 and sensitivity -3.3,
  // the value 0 is level 4 and 3.3 is level 3.
  EXPECT_EQ(held(2), (std::vector<int16_t>{physicalToLevel(2, 0), physicalToLevel(2, 3.3)}));
}

TEST_F(CsvWavExchange, BadFilesSayWhyAndLeaveTheTask) {
  fillTask(40);
  const std::string header = "merak data,1\r\nchannels,1,2\r\n\r\ntime,a,b\r\ns,V,V\r\n";
  struct Case {
    const char* file;
    std::string bytes;
    int error;
    const char* detailWord;
  } cases[] = {
      {"q.csv", header + "0,1,2\r\n0.1,\"3,4\r\n", 100, "uvozovky"},
      {"n.csv", header + "0,1,2\r\n0.1,x,4\r\n", 106, "radek 7"},
      {"w.csv", header + "0,1,2\r\n0.1,3\r\n", 106, "3 cisel"},
      {"c.csv", "0,1,2,3,4\r\n", 100, "mimo ulohu"},
      {"d.csv", "merak data,1\r\nchannels,2,2\r\n\r\n0,1,2\r\n", 100, "dvakrat"},
      {"e.csv", "time,a\r\ns,V\r\n", 100, "zadna data"},
      {"x.wav", "RIFF\x10\0\0\0WAVEfmt garbage", 100, "nelze cist"},
      {"e.wav", "", 100, "nelze cist"},
  };
  const auto channel1 = held(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    writeFile(c.file, c.bytes);
    std::string detail;
    int e = std::string(c.file).ends_with(".csv") ? readCsvImport(c.file, &detail)
                                                  : readWavImport(c.file, nullptr, &detail);
    EXPECT_EQ(e, c.error);
    EXPECT_NE(detail.find(c.detailWord), std::string::npos) << detail;
    // A refused file must leave the record as it was, even when a good row came before the bad
    // one.
    EXPECT_EQ(task.sampleCount, 40);
    EXPECT_EQ(held(1), channel1);
  }
  // A calibration chunk that claims more bytes than the file holds is no calibration.
  {
    ASSERT_EQ(writeWavExport({}, "big.wav"), 0);
    std::string bytes = fileText(dir_ + "big.wav");
    const auto at = bytes.find("mrak");
    ASSERT_NE(at, std::string::npos);
    // The four bytes after a RIFF chunk's name are its size; this makes it 0xBFBFBFBF, over three
    // thousand million bytes.
    bytes.replace(at + 4, 4, "\xBF\xBF\xBF\xBF");
    writeFile("big.wav", bytes);
    // Differs from the exported 0.001234567, so a calibration wrongly taken from the file would
    // show.
    task.channelTable[1].sensitivity = 5;
    WavImportInfo info;
    std::string detail;
    const int e = readWavImport("big.wav", &info, &detail);
    EXPECT_FALSE(info.calibrated);
    EXPECT_EQ(task.channelTable[1].sensitivity, 5);
    // Either outcome is accepted: the levels are imported without calibration, or the file is
    // refused with a reason and channel 1 untouched.
    if (e != 0) {
      EXPECT_NE(detail, "");
      EXPECT_EQ(held(1), channel1);
    }
  }
  EXPECT_EQ(readCsvImport("missing.csv"), 2);
  EXPECT_EQ(readWavImport("missing.wav"), 2);
}

TEST_F(CsvWavExchange, NothingToExportIsRefused) {
  fillTask(10);
  // The task has three channels, so 4 and -1 name none.
  for (ExportRequest r : {ExportRequest{false, 4}, ExportRequest{false, -1}}) {
    EXPECT_EQ(writeCsvExport(r, "n.csv"), 100);
    EXPECT_EQ(writeWavExport(r, "n.wav"), 100);
  }
  task.sampleCount = 0;
  EXPECT_EQ(writeCsvExport({}, "n.csv"), 100);
  // The refusal must not leave an empty file behind.
  EXPECT_FALSE(exists("n.csv"));
}

}  // namespace
}  // namespace merak::testing
