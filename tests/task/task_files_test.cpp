/*
 * Saves tasks to their configuration and data files, reads them back and compares, then damages,
 * swaps or interrupts those files and checks what the reader makes of them. Most tests set up the
 * global task, save it, wipe it with freshTask() and read it again, so that values can only come
 * from the files. The field descriptions from configFields() and channelFields() drive the general
 * checks, while a golden text fixes the exact layout. The later tests replace the rename call or
 * plant files in the directory to imitate saves that were cut short.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>

#include "platform/dos/file_replace.h"
#include "platform/dos/io_result.h"
#include "task/output_device.h"
#include "task/task_config_file.h"
#include "ui/number_text.h"
#include "task_files_fixture.h"

namespace merak::testing {
namespace {

// An integer field of a number line: right-aligned in 18 columns.
std::string I(long v) {
  char b[32];
  std::snprintf(b, sizeof b, "%18ld", v);
  return b;
}

// The small task of the golden file: one measured channel, no excitation channels, no data.
void setGoldenTask() {
  task.bandHalfWidth = 0.0;  // a new task keeps the last band width, so it is set here
  task.taskName = "Zkouska";
  task.taskRemarks[0] = "R1";
  task.protocolDevice = "PRN";
  task.spectrumWindow = 2;
  task.spectrumEqualize = 1;
  spectrumSettings.segmentStep = 256;
  task.butterworthOrder = 4;
  task.summationWidth = 8;
  task.frequencyAxisLog = 1;
  spectrumSettings.centreSegments = 2;
  spectrumSettings.smoothingPasses = 3;
  spectrumSettings.segmentLengthChoice = 5;
  spectrumSettings.spectrumKind = 1;
  task.resetBeforeStart = 0;
  task.amplitudeAxis = 2;
  task.rmsSpectrum = 1;
  task.windowGainCorrection = 1;
  task.timeStampOption = 1;
  task.stationarityDivisions = 12;
  task.remarkDisplay = 3;
  task.meterAveraging = 4;
  task.weightingFilter = 1;
  task.preStartDelay = 0.25;
  task.excitationRate = 250.0;  // the Normalni model writes sampleRate in its place
  task.seriesMode = 3;
  task.seriesRepetitions = 10;
  task.seriesIndex = 7;
  histogramSettings.histSmoothing = 2;
  histogramSettings.histAxesUser = 1;
  // The two margins are written as one number, 5 and 7 as 5007.
  task.graphTopMargin = 5;
  task.graphLeftMargin = 7;
  task.keepGraphCursor = 1;
  // Starts from a default record, so the golden text also fixes the defaults of the fields not set
  // here.
  ChannelRecord r;
  r.name = "Sila";
  r.remark1 = "a";
  r.unit = "[kN]";
  r.sensitivity = -0.5;
  r.ignoredRange = -1.0;
  task.channelTable[1] = r;
}

TEST_F(TaskFilesTest, WritesTheGoldenConfigurationByteForByte) {
  // The expected text is written out by hand rather than built from the field descriptions, so a
  // field moved or widened there fails here.
  setGoldenTask();
  ASSERT_EQ(saveTask(dir_ + "GOLD"), 0);
  const std::string expected = std::string() +
      "#CFG\r\n"
      "Task : Zkouska\r\n"
      "REM 1: R1\r\n"
      "REM 2: \r\n"
      "REM 3: \r\n"
      "Proto: PRN\r\n" +
      I(1) + I(1) + I(0) + "\r\n" +
      I(2) + I(1) + I(256) + "\r\n" +
      I(4) + I(8) + I(0) + "\r\n" +
      I(0) + I(0) + I(1) + "\r\n" +
      I(2) + I(3) + I(5) + "\r\n" +
      I(1) + I(0) + I(26) + "\r\n" +
      I(1) + I(12) + I(3) + "\r\n" +
      I(0) + I(4) + I(1) + "\r\n" +
      "  5.00000000E+0002  1.00000000E+0002  0.00000000E+0000\r\n"
      "  0.00000000E+0000  5.00000000E+0002  2.50000000E-0001\r\n"
      "        3       10        7\r\n"
      "AUTO\r\n"
      " 3.000000000E+0000" + I(10100) + " -1.00000000E+0002\r\n"
      "  1.00000000E+0002" + I(5007) + I(1) + "\r\n"
      "#END\r\n"
      "#ADC\r\n"
      "Chnl.: Sila\r\n"
      "REM 1: a\r\n"
      "REM 2: \r\n"
      "REM 3: \r\n"
      "Unit : [kN]\r\n" +
      I(1024) + I(1) + I(0) + "\r\n" +
      I(0) + I(2048) + I(4096) + "\r\n" +
      I(2048) + I(4096) + " -5.00000000E-0001\r\n"
      "  0.00000000E+0000  1.00000000E+0000" + I(2048) + "\r\n" +
      I(0) + I(4096) + I(0) + "\r\n" +
      I(4096) + I(0) + I(0) + "\r\n" +
      I(255) + I(40) + "-1.000000000E+0000\r\n"
      "  2.00000000E+0002  2.00000000E+0006" + I(15) + "\r\n"
      "  3.45000000E+0000  8.00000000E-0001" + I(0) + "\r\n"
      " -1.00000000E+0000  1.00000000E+0000" + I(0) + "\r\n"
      "#END\r\n"
      "#DRV\r\n"
      "RERIREZU\r\n"
      "       1       0    1024\r\n"
      "       0       0       0\r\n"
      "#END\r\n"
      "#END\r\n";
  EXPECT_EQ(fileText(dir_ + "GOLD.CFG"), expected);
  EXPECT_FALSE(exists(dir_ + "GOLD.DAT"));  // no samples, no data file
  EXPECT_FALSE(exists(dir_ + "GOLD.DBT"));
  // A save also makes the saved path the task's own name and directory, without the extension.
  EXPECT_EQ(std::string(task.taskFileName), "GOLD");
  EXPECT_EQ(std::string(task.taskDir), dir_);
}

// Every field different from its default and from the others, so a field written to the wrong
// place or not read cannot pass.
ChannelRecord distinctRecord(int seed) {
  // The seeds used are 1 to 5. Most values shift with the seed, so records swapped between
  // channels show as well as fields swapped inside one.
  ChannelRecord r;
  r.controlWord = static_cast<uint16_t>(0xF000 + seed);  // above 32767: written unsigned
  r.digitalOut = static_cast<uint16_t>(0x8001 + seed);
  r.bufferCapacity = 100 + seed;
  r.definedCount = 50 + seed;
  r.zeroLevel = -300 - seed;
  r.cal1Level = 1000 + seed;
  r.cal2Level = 3000 + seed;
  r.trigger0Level = static_cast<int16_t>(-1200 - seed);
  r.trigger1Level = static_cast<int16_t>(1300 + seed);
  r.sensitivity = 1.0 / (3.0 + seed);  // not exact in 8 decimals: the file's rounding shows
  // Like most reals here this one is exact in the file's eight decimals, so it is compared without
  // rounding. Only sensitivity and dbReference need fileRounded.
  r.dbAtReference = 20.5 + seed;
  r.dbReference = 2e-5 * (1 + seed);
  r.unit = "[u" + std::to_string(seed) + "]";
  r.name = "Kanal cislo " + std::to_string(seed);
  r.remark1 = "prvni " + std::to_string(seed);
  r.remark2 = "druha";
  r.remark3 = std::string(63, 'x');
  r.viewLow = -10 - seed;
  r.viewHigh = 4000 + seed;
  r.scopeLow = 7 + seed;
  r.scopeHigh = 3900 + seed;
  r.reserved1 = static_cast<int16_t>(11 + seed);
  r.reserved2 = static_cast<int16_t>(-12 - seed);
  r.reserved3 = static_cast<int16_t>(13 + seed);
  r.reserved4 = static_cast<int16_t>(14 + seed);
  r.ignoredRange = -2.25 - seed;
  r.fatigueLimit = 150.0 + seed;
  r.cyclesToFatigueLimit = 1e7 + seed;
  r.woehlerExponent = 5.5 + seed;
  r.cortenDolanConstant = 0.75;
  r.rainflowLowLevel = -7.5 - seed;
  r.rainflowHighLevel = 8.5 + seed;
  r.rainflowLevelCount = static_cast<int16_t>(64 + seed);
  r.colour = static_cast<int16_t>(9 + seed % 7);
  // Alternates between 0 and 1, so both states of the flag are saved.
  r.decibels = static_cast<int16_t>(seed % 2);
  return r;
}

// Writes x as the file does and parses the text again, which gives the value a read can return at
// best. With seed 4 the sensitivity 1 / 7 is written as 1.42857143E-0001 and comes back as
// 0.142857143.
double fileRounded(double x) {
  double v = 0;
  std::sscanf(standardSciText(x, 17).c_str(), "%lf", &v);
  return v;
}

// a is the record read and b the one that was saved. Rounding is applied to b only, since a has
// already been through the file.
void expectSameRecord(const ChannelRecord& a, const ChannelRecord& b, bool reals18 = false) {
  (void)reals18;
  EXPECT_EQ(a.controlWord, b.controlWord);
  EXPECT_EQ(a.digitalOut, b.digitalOut);
  EXPECT_EQ(a.bufferCapacity, b.bufferCapacity);
  EXPECT_EQ(a.definedCount, b.definedCount);
  EXPECT_EQ(a.zeroLevel, b.zeroLevel);
  EXPECT_EQ(a.cal1Level, b.cal1Level);
  EXPECT_EQ(a.cal2Level, b.cal2Level);
  EXPECT_EQ(a.trigger0Level, b.trigger0Level);
  EXPECT_EQ(a.trigger1Level, b.trigger1Level);
  EXPECT_DOUBLE_EQ(a.sensitivity, fileRounded(b.sensitivity));
  EXPECT_DOUBLE_EQ(a.dbAtReference, b.dbAtReference);
  EXPECT_DOUBLE_EQ(a.dbReference, fileRounded(b.dbReference));
  EXPECT_EQ(a.unit, b.unit);
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.remark1, b.remark1);
  EXPECT_EQ(a.remark2, b.remark2);
  EXPECT_EQ(a.remark3, b.remark3);
  EXPECT_EQ(a.viewLow, b.viewLow);
  EXPECT_EQ(a.viewHigh, b.viewHigh);
  EXPECT_EQ(a.scopeLow, b.scopeLow);
  EXPECT_EQ(a.scopeHigh, b.scopeHigh);
  EXPECT_EQ(a.reserved1, b.reserved1);
  EXPECT_EQ(a.reserved2, b.reserved2);
  EXPECT_EQ(a.reserved3, b.reserved3);
  EXPECT_EQ(a.reserved4, b.reserved4);
  EXPECT_DOUBLE_EQ(a.ignoredRange, b.ignoredRange);
  EXPECT_DOUBLE_EQ(a.fatigueLimit, b.fatigueLimit);
  EXPECT_DOUBLE_EQ(a.cyclesToFatigueLimit, b.cyclesToFatigueLimit);
  EXPECT_DOUBLE_EQ(a.woehlerExponent, b.woehlerExponent);
  EXPECT_DOUBLE_EQ(a.cortenDolanConstant, b.cortenDolanConstant);
  EXPECT_DOUBLE_EQ(a.rainflowLowLevel, b.rainflowLowLevel);
  EXPECT_DOUBLE_EQ(a.rainflowHighLevel, b.rainflowHighLevel);
  EXPECT_EQ(a.rainflowLevelCount, b.rainflowLevelCount);
  EXPECT_EQ(a.colour, b.colour);
  EXPECT_EQ(a.decibels, b.decibels);
}

// The value a real field has after the file has rounded it.
double fileRounded(double x, NumberFormat format) {
  double v = 0;
  std::string text = format == NumberFormat::realWide ? configRealWide(x) : configReal(x);
  std::sscanf(text.c_str(), "%lf", &v);
  return v;
}

// Every field a configuration gives back to the task, as its description names it.
void expectSameFields(const TaskConfiguration& read, const TaskConfiguration& saved) {
  const SectionFields<TaskConfiguration> fields = configFields();
  for (const auto& t : fields.texts) EXPECT_EQ(t.field.get(read), t.field.get(saved)) << t.field.name;
  for (const auto& f : fields.numbers) {
    if (!f.applied) continue;
    for (const auto& p : f.fieldParts()) {
      const double v = p.field.get(saved);
      EXPECT_EQ(p.field.get(read), isIntegerFormat(f.format) ? v : fileRounded(v, f.format))
          << p.field.name;
    }
  }
}

TEST_F(TaskFilesTest, SaveThenReadGivesTheSameTask) {
  // Set before freshTask(), which carries this count over resetTask() and lays out the store for
  // it.
  task.daChannelCount = 2;
  freshTask();
  // A new task has one measured channel; two inserted ones make three.
  for (int k = 0; k < 2; ++k) insertChannel(1);
  ASSERT_EQ(task.adChannelCount, 3);
  setGoldenTask();
  std::vector<ChannelRecord> records;
  // Entries -1 and 0 are the two excitation channels and 1 to 3 the measured ones. records[0]
  // therefore belongs to entry -1, and the comparison at the end subtracts 1 from its index again.
  for (int i = -1; i <= 3; ++i) {
    task.channelTable[i] = distinctRecord(i + 2);
    records.push_back(task.channelTable[i]);
  }
  // Laid out again because the new records bring other buffer capacities, and before any sample is
  // written, since the spans depend on the layout.
  layoutSampleStore();
  task.sampleCount = 1000;
  // Channel 1 falls from 10000 to 3007, channel 2 from 20000 to 13007 and channel 3 from 30000 to
  // 23007. The ranges do not overlap and fit in int16_t.
  for (int k = 1; k <= 3; ++k)
    for (int n = 0; n < task.sampleCount; ++n) channelSamples(k)[n] = static_cast<int16_t>(k * 10000 - n * 7);
  for (int i = -1; i <= 0; ++i)
    for (int n = 0; n < task.channelTable[i].definedCount; ++n)
      channelSamples(i)[n] = static_cast<int16_t>(-i * 300 + n);
  // Copies, because the pool itself is laid out anew and overwritten by the read.
  std::vector<std::vector<int16_t>> samples;
  for (int i = -1; i <= 3; ++i) {
    auto s = channelSamples(i);
    // Measured channels share task.sampleCount, while each excitation channel has its own
    // definedCount, 51 and 52 here.
    samples.emplace_back(s.begin(), s.begin() + (i >= 1 ? task.sampleCount : task.channelTable[i].definedCount));
  }
  task.dataValid = 1;
  task.blockStart = 100;
  task.blockEnd = 899;
  task.triggerChannel = 3;
  task.triggerMode = 2;
  task.sampleRate = 1234.5;
  task.filterFrequency = 300.0;
  task.bandHalfWidth = 12.5;
  task.outlierWidth = 2.5;
  task.delayBetweenStarts = 10.0;
  histogramSettings.histBarCount = 999;
  histogramSettings.histLowerLimit = -3.5;
  histogramSettings.histUpperLimit = 4.5;
  task.seriesFileName = "serie/A";
  // Taken before the save, so that a save which changed the task would not change the expected
  // values too.
  const TaskConfiguration saved = captureTaskConfiguration();
  // Set by hand to show that a successful save clears it.
  task.taskModified = true;
  ASSERT_EQ(saveTask(dir_ + "ROUND"), 0);
  EXPECT_FALSE(task.taskModified);

  // Wipes the task, so a field the read misses is left at its default and fails the comparison.
  freshTask();
  std::string screens;
  ASSERT_EQ(readTask(dir_ + "ROUND", &screens), 0);
  // Neither word may show up in a box: the task must load completely and without a complaint.
  EXPECT_EQ(screens.find("Nelze"), std::string::npos);
  EXPECT_EQ(screens.find("Nesouhlasi"), std::string::npos);
  const TaskConfiguration read = captureTaskConfiguration();
  expectSameFields(read, saved);
  EXPECT_EQ(task.adChannelCount, 3);
  EXPECT_EQ(task.triggerChannel, 3);
  EXPECT_EQ(task.triggerMode, 2);
  EXPECT_EQ(task.amplitudeAxis, 2);
  EXPECT_EQ(task.rmsSpectrum, 1);
  EXPECT_EQ(task.windowGainCorrection, 1);
  EXPECT_DOUBLE_EQ(task.sampleRate, 1234.5);
  EXPECT_DOUBLE_EQ(task.filterFrequency, 300.0);
  EXPECT_DOUBLE_EQ(task.bandHalfWidth, 12.5);
  EXPECT_DOUBLE_EQ(task.delayBetweenStarts, 10.0);
  EXPECT_DOUBLE_EQ(task.excitationRate, 1234.5);  // the middle number of line 16, as written
  EXPECT_DOUBLE_EQ(task.preStartDelay, 0.25);
  EXPECT_EQ(task.seriesMode, 3);
  EXPECT_EQ(task.seriesRepetitions, 10);
  EXPECT_EQ(task.seriesIndex, 7);
  EXPECT_EQ(std::string(task.seriesFileName), "serie/A");
  EXPECT_DOUBLE_EQ(task.outlierWidth, 2.5);
  EXPECT_EQ(histogramSettings.histSmoothing, 2);
  EXPECT_EQ(histogramSettings.histAxesUser, 1);
  EXPECT_EQ(histogramSettings.histBarCount, 999);
  EXPECT_DOUBLE_EQ(histogramSettings.histLowerLimit, -3.5);
  EXPECT_DOUBLE_EQ(histogramSettings.histUpperLimit, 4.5);
  // Margins and the cursor choice are not taken from the file.
  EXPECT_EQ(task.graphTopMargin, 0);
  EXPECT_EQ(task.graphLeftMargin, 0);
  EXPECT_EQ(task.keepGraphCursor, 0);
  for (size_t j = 0; j < records.size(); ++j) {
    SCOPED_TRACE(j);
    int i = static_cast<int>(j) - 1;
    expectSameRecord(task.channelTable[i], records[j]);
    auto s = channelSamples(i);
    // The span may be longer than the saved samples, as an excitation buffer has more room than
    // defined samples, so the length is only a lower bound.
    ASSERT_GE(s.size(), samples[j].size());
    EXPECT_TRUE(std::equal(samples[j].begin(), samples[j].end(), s.begin()));
  }
  EXPECT_EQ(task.sampleCount, 1000);
  EXPECT_EQ(task.dataValid, 1);
  EXPECT_EQ(task.blockStart, 100);
  EXPECT_EQ(task.blockEnd, 899);
  EXPECT_FALSE(task.taskModified);
  EXPECT_EQ(std::string(task.taskFileName), "ROUND");
  // The data file: channel k at (k - 1) * N * 2, little-endian.
  std::string dat = fileText(dir_ + "ROUND.DAT");
  ASSERT_EQ(dat.size(), 3u * 1000 * 2);
  // Byte 2000 starts channel 2, whose first sample is 20000 or 0x4E20: 0x20 comes first, then
  // 0x4E.
  EXPECT_EQ(static_cast<uint8_t>(dat[2000]), 20000 & 0xFF);
  EXPECT_EQ(static_cast<uint8_t>(dat[2001]), 20000 >> 8);
  EXPECT_EQ(fileText(dir_ + "ROUND.DBT").size(),
            2u * static_cast<size_t>(records[0].definedCount + records[1].definedCount));
}

// Each line after a section's key holds one text or three numbers, each described exactly once:
// a new field cannot take a place another one has, nor leave a gap in a line.
TEST(TaskFileFields, EveryPlaceOfASectionIsDescribedOnce) {
  // A generic lambda, because the two sections describe fields of different types.
  auto check = [](const auto& fields, const char* section) {
    SCOPED_TRACE(section);
    for (int line = 2; line <= fields.lastLine; ++line) {
      int texts = 0;
      std::array<int, 3> columns{};
      for (const auto& t : fields.texts) texts += t.line == line;
      // at() throws for a column outside 0 to 2 instead of counting it somewhere else.
      for (const auto& f : fields.numbers)
        if (f.line == line) ++columns.at(static_cast<size_t>(f.column));
      const bool numbers = columns == std::array<int, 3>{1, 1, 1};
      const bool none = columns == std::array<int, 3>{};
      // A text and numbers on one line, two texts, a doubled column or a missing one all fail.
      EXPECT_TRUE((texts == 1 && none) || (texts == 0 && numbers)) << "line " << line;
    }
  };
  check(configFields(), "#CFG");
  check(channelFields(), "#ADC");
}

// Every field given back to the task set to a value of its range other than a new task's: a
// field added to the descriptions is saved and read back without a test of its own.
TEST_F(TaskFilesTest, EveryDescribedFieldIsReadBackAsSaved) {
  const TaskConfiguration fresh = captureTaskConfiguration();
  // Starts from the values of a new task; each described field is then moved away from them.
  TaskConfiguration c = fresh;
  const SectionFields<TaskConfiguration> fields = configFields();
  // The fields a read leaves to others: the sections count the channels, the trigger is
  // checked against them, the data file takes the samples and the block, the settings file
  // the margins.
  std::set<std::string> leftToOthers;
  for (const auto& f : fields.numbers)
    for (const auto& p : f.fieldParts())
      if (!f.applied) leftToOthers.insert(p.field.name);
  // The list is fixed, so a field that stops being handed to the task, or starts to be, has to be
  // changed here on purpose.
  EXPECT_EQ(leftToOthers,
            (std::set<std::string>{"task.adChannelCount", "task.triggerChannel", "task.triggerMode",
                                   "task.sampleCount", "task.blockStart", "task.blockEnd",
                                   "task.daChannelCount", "task.graphLeftMargin",
                                   "task.graphTopMargin", "task.keepGraphCursor"}));
  int n = 0;
  for (const auto& f : fields.numbers) {
    if (!f.applied) continue;
    for (const auto& p : f.fieldParts()) {
      const double now = p.field.get(c);
      // An integer takes its upper limit, or its lower one if it already stands at the upper.
      // Reals take 2.5, 3.5, 4.5 and so on, all different, so two that changed places would show.
      p.field.set(c, isIntegerFormat(f.format) ? (now == p.hi ? p.lo : p.hi) : 2.5 + n++);
    }
  }
  c.task.sampleRate = 10000;  // the filter frequency is at most half of it
  for (const auto& t : fields.texts)  // the protocol device is a path the user confirms
    if (t.line != 6) t.field.set(c, "text" + std::to_string(n++));
  applyTaskConfiguration(c);
  // Captured again because applying may bring values into range; this and not c is what the file
  // must give back.
  const TaskConfiguration saved = captureTaskConfiguration();
  for (const auto& f : fields.numbers) {
    if (!f.applied) continue;
    for (const auto& p : f.fieldParts())
      EXPECT_NE(p.field.get(saved), p.field.get(fresh)) << p.field.name << " kept its value";
  }
  ASSERT_EQ(saveTask(dir_ + "ALL"), 0);
  freshTask();
  ASSERT_EQ(readTask(dir_ + "ALL"), 0);
  expectSameFields(captureTaskConfiguration(), saved);
}

// A configuration with the lines given, the rest from a saved default task.
class ConfigurationText : public TaskFilesTest {
 protected:
  void SetUp() override {
    TaskFilesTest::SetUp();
    int e = 0;
    runShowingBoxes([&] { saveTaskComplete(dir_ + "BASE", -1, e); });
    ASSERT_EQ(e, 0);
    base_ = fileText(dir_ + "BASE.CFG");
  }
  // The saved text with line `n` (1-based) replaced.
  std::string withLine(int n, const std::string& text) const {
    std::string s = base_;
    size_t pos = 0;
    for (int i = 1; i < n; ++i) pos = s.find("\r\n", pos) + 2;
    size_t end = s.find("\r\n", pos);
    return s.replace(pos, end - pos, text);
  }
  std::string base_;
};

TEST_F(ConfigurationText, FortyChannelSectionsLoadThirtyTwoAndSayNotAll) {
  // The saved default task has one channel, so everything from "#ADC" up to "#DRV" is one complete
  // channel section, to be repeated forty times.
  std::string adc = base_.substr(base_.find("#ADC"), base_.find("#DRV") - base_.find("#ADC"));
  std::string text = withLine(7, I(40) + I(1) + I(0));
  size_t at = text.find("#ADC");
  text.erase(at, adc.size());
  std::string many;
  for (int k = 1; k <= 40; ++k) {
    std::string s = adc;
    // Replacing no characters inserts "N1" to "N40" in front of the default name, which tells
    // later which section went to which channel.
    s.replace(s.find("Chnl.: ") + 7, 0, "N" + std::to_string(k));
    many += s;
  }
  text.insert(at, many);
  writeFile(dir_ + "MANY.CFG", text);
  std::string screens;
  EXPECT_EQ(readTask(dir_ + "MANY", &screens), 0);
  EXPECT_NE(screens.find("Nelze nacist vsechny AD kanaly zdrojove konfigurace"), std::string::npos);
  EXPECT_EQ(task.adChannelCount, 32);
  // The first 32 sections are kept in their order, and the rest is dropped with a message but no
  // error.
  EXPECT_EQ(task.channelTable[32].name.substr(0, 3), "N32");
}

TEST_F(ConfigurationText, OlderFilesWithoutLines19And20KeepTheCurrentSettings) {
  std::string text = withLine(19, "#END");
  text = text.erase(text.find("\r\n", text.find("#END")) + 2, base_.find("#ADC") - base_.find("#END") - 6);
  // Only one "#END" closes the section now, and the next line is the first channel.
  ASSERT_NE(text.find("#END\r\n#ADC"), std::string::npos);
  writeFile(dir_ + "OLD.CFG", text);
  // None of these three values is a default, so finding them after the read shows that they were
  // kept and not set anew.
  histogramSettings.histBarCount = 333;
  histogramSettings.histUpperLimit = 77.0;
  task.outlierWidth = 4.5;
  std::string screens;
  EXPECT_EQ(readTask(dir_ + "OLD", &screens), 0);
  EXPECT_EQ(histogramSettings.histBarCount, 333);
  EXPECT_DOUBLE_EQ(histogramSettings.histUpperLimit, 77.0);
  EXPECT_DOUBLE_EQ(task.outlierWidth, 4.5);
  EXPECT_EQ(screens.find("Nelze"), std::string::npos);
}

TEST_F(ConfigurationText, ValuesAreReadAsRealsInAnyNotationAndBroughtIntoRange) {
  // Each case replaces one line of a valid file and then asks the task what became of it.
  struct Case {
    int line;
    std::string text;
    std::function<bool()> holds;
  };
  const Case cases[] = {
      {8, "  10.6  -3  0",
       [] {
         // 10.6 rounds to 11 and is brought down to the limit 10, -3 rises to 0, and the 0 for the
         // segment step rises to 1.
         return task.spectrumWindow == 10 && task.spectrumEqualize == 0 &&
                spectrumSettings.segmentStep == 1;
       }},
      {9, "2.5 3.5e0 0",
       [] { return task.butterworthOrder == 2 && task.summationWidth == 4; }},  // ties to even
      {12, "7 1 31",
       [] {
         return spectrumSettings.spectrumKind == 2 && task.amplitudeAxis == 2 &&
                task.rmsSpectrum == 1 && task.windowGainCorrection == 1;
       }},
      {14, "0 -5 9", [] { return task.meterAveraging == 1 && task.weightingFilter == 3; }},
      {16, "-1 +2.5E+0001 1",
       [] {
         // The negative delay becomes 0. A plus sign and a four-digit exponent are accepted, so
         // +2.5E+0001 is 25.
         return task.delayBetweenStarts == 0.0 && task.excitationRate == 25.0 &&
                task.preStartDelay == 1.0;
       }},
      {17, "0 5000 -3",
       [] {
         // All three are out of range: the mode rises from 0 to 1, the repetitions drop from 5000
         // to 999, and the index rises from -3 to 0.
         return task.seriesMode == 1 && task.seriesRepetitions == 999 && task.seriesIndex == 0;
       }},
      {15, "1e3 900 0", [] { return task.filterFrequency == 500.0; }},  // at most half the rate
      {7, "1 9 1",
       [] { return task.triggerChannel == 1 && task.triggerMode == 0; }},  // no channel 9
      {19, "-2.5 1100-3.0E+0000",
       [] {
         // No blank stands between 1100 and -3.0: the minus sign alone starts the third number.
         // The 1100 bars are cut to 1024.
         return task.outlierWidth == -2.5 && histogramSettings.histLowerLimit == -3.0 &&
                histogramSettings.histBarCount == 1024 && histogramSettings.histSmoothing == 0;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Starts each case from defaults, so a value left by the case before cannot satisfy this one.
    freshTask();
    writeFile(dir_ + "V.CFG", withLine(c.line, c.text));
    // A value out of range is corrected silently and is no error.
    EXPECT_EQ(readTask(dir_ + "V"), 0);
    EXPECT_TRUE(c.holds());
  }
}

TEST_F(ConfigurationText, TextsAreCutAndUnsafeSeriesNamesRefused) {
  std::string text = withLine(23, "Chnl.: " + std::string(40, 'n'));  // the first channel's name
  text = text.replace(text.find("Task : "), 7, "XXXXXXX");               // the key is not checked
  // Names that climb out of the directory, directly or from inside a subdirectory, an absolute
  // path, and one that looks like a section key. The rest of the file loads, and the series name
  // stays "AUTO".
  for (const std::string name : {"../../etc/x", "/tmp/x", "#ADC", "a/../../b"}) {
    SCOPED_TRACE(name);
    freshTask();
    std::string t = text;
    // Searching with the line ends on both sides matches only a line that is exactly AUTO; adding
    // 2 steps over the first CR LF to its A.
    size_t at = t.find("\r\nAUTO\r\n") + 2;
    t.replace(at, 4, name);
    writeFile(dir_ + "T.CFG", t);
    EXPECT_EQ(readTask(dir_ + "T"), 0);
    EXPECT_EQ(task.channelTable[1].name, std::string(31, 'n'));
    EXPECT_EQ(std::string(task.seriesFileName), "AUTO");
    EXPECT_EQ(std::string(task.taskName), "Initial set");
  }
}

TEST_F(ConfigurationText, DamagedFilesAreRefusedAndLeaveTheTask) {
  const std::string cfgEnd = "#END\r\n#ADC";
  struct Case {
    const char* what;
    std::string text;
    int error;
  };
  // A line that does not hold what it should gives 106, be it a word, a missing number, a negative
  // count or a value too large for a double. A file that ends inside a section gives 100. The
  // binary case states its length because its text begins with a zero byte.
  const Case cases[] = {
      {"garbage number", withLine(9, "6 6 zwei"), 106},
      {"negative sample count", withLine(9, "6 6 -5"), 106},
      {"two numbers only", withLine(8, "1 2"), 106},
      {"infinite", withLine(15, "1e999 1 1"), 106},
      {"truncated in the task section", base_.substr(0, base_.find("Proto")), 100},
      {"truncated in a channel", base_.substr(0, base_.find("Unit :")), 100},
      {"binary garbage", std::string("\x00\xff\x13#\x01\x02garbage\r\n\x7f", 16), 106},
      {"empty", "", 106},
      {"only #CFG", "#CFG\r\n", 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    freshTask();
    // Not the default name, so it tells a task left alone from one that was reset.
    task.taskName = "kept";
    writeFile(dir_ + "D.CFG", c.text);
    EXPECT_EQ(readTask(dir_ + "D"), c.error);
    EXPECT_EQ(std::string(task.taskName), "kept");
    EXPECT_EQ(std::string(task.taskFileName), "BASICKON");
  }
  EXPECT_EQ(readTask(dir_ + "NOSUCH"), 2);
  // The directory alone, without a file name, is refused with 1, while a missing file gives 2.
  EXPECT_EQ(readTask(dir_), 1);
}

TEST_F(TaskFilesTest, ShortDataFilesGiveTheInitialTask) {
  task.daChannelCount = 1;
  freshTask();
  layoutSampleStore();
  task.sampleCount = 500;
  task.dataValid = 1;
  task.taskName = "plny";
  ASSERT_EQ(saveTask(dir_ + "S"), 0);
  std::string dat = fileText(dir_ + "S.DAT");
  std::string dbt = fileText(dir_ + "S.DBT");
  ASSERT_EQ(dat.size(), 1000u);
  // 500 samples are 1000 bytes; a single missing byte is enough to refuse the file. The
  // configuration was fine, but the user gets the initial task and not one with part of its data.
  writeFile(dir_ + "S.DAT", dat.substr(0, 999));
  freshTask();
  EXPECT_EQ(readTask(dir_ + "S"), 100);
  EXPECT_EQ(std::string(task.taskName), "Initial set");
  EXPECT_EQ(task.sampleCount, 0);
  EXPECT_EQ(task.dataValid, 0);

  // The measured data are whole again, so the next failure can only come from the shortened DBT
  // file.
  writeFile(dir_ + "S.DAT", dat);
  writeFile(dir_ + "S.DBT", dbt.substr(0, 1));
  std::string screens;
  EXPECT_EQ(readTask(dir_ + "S", &screens), 100);
  EXPECT_NE(screens.find("Kriticka chyba v souboru dat pro budici kanaly"), std::string::npos);
  EXPECT_EQ(std::string(task.taskName), "Initial set");
  EXPECT_EQ(task.dataValid, 0);

  // Missing data files are no error: the configuration stays and a note says what is missing.
  std::filesystem::remove(dir_ + "S.DAT");
  std::filesystem::remove(dir_ + "S.DBT");
  EXPECT_EQ(readTask(dir_ + "S", &screens), 0);
  EXPECT_NE(screens.find("Neni dostupny soubor DAT pro merene kanaly."), std::string::npos);
  EXPECT_NE(screens.find("Neni dostupny soubor DBT pro budici kanaly."), std::string::npos);
  EXPECT_EQ(std::string(task.taskName), "plny");
  EXPECT_EQ(task.dataValid, 0);
}

TEST_F(TaskFilesTest, MoreSamplesThanThePoolHoldsReadsTheFirstOnes) {
  // 64 KiB hold 32768 samples of two bytes, all for the single channel of a new task.
  ASSERT_TRUE(reserveSamplePool(64 * 1024));
  freshTask();
  ASSERT_EQ(task.maxSamplesPerChannel, 32768);
  // Saved without samples, so the configuration ends without a line of sums that the data file
  // written below would have to match.
  ASSERT_EQ(saveTask(dir_ + "BIG"), 0);
  const int n = 40000;
  std::string cfg = fileText(dir_ + "BIG.CFG");
  size_t line9 = 0;
  for (int i = 1; i < 9; ++i) line9 = cfg.find("\r\n", line9) + 2;
  cfg.replace(line9, 54, I(6) + I(6) + I(n));
  writeFile(dir_ + "BIG.CFG", cfg);
  std::string dat(n * 2, '\0');
  // Only the low byte is set and the high one stays 0, so sample i is i & 0x7F and the last one
  // that fits, 32767, is 127.
  for (int i = 0; i < n; ++i) dat[2 * i] = static_cast<char>(i & 0x7F);
  writeFile(dir_ + "BIG.DAT", dat);
  std::string screens;
  EXPECT_EQ(readTask(dir_ + "BIG", &screens), 0);
  EXPECT_NE(screens.find("Neni dostatek pameti, cte se pouze 32768 vz/kan"), std::string::npos);
  EXPECT_EQ(task.sampleCount, 32768);
  EXPECT_EQ(channelSamples(1)[32767], 32767 & 0x7F);
  EXPECT_EQ(task.blockEnd, 32767);
}

TEST_F(TaskFilesTest, SeriesSaveRenamesTheTaskAndSaysSo) {
  task.daChannelCount = 1;
  freshTask();
  layoutSampleStore();
  task.sampleCount = 10;
  task.dataValid = 1;
  plat::ScriptedRun run([&] {
    int e = 0;
    // The series number takes the last three of the eight characters: MEASURE1 with 7 becomes
    // MEASU007. The task then carries the new name, and nothing is written under the old one.
    saveTaskComplete(dir_ + "MEASURE1", 7, e);
    // Waits for a key so that the message is still on the screen when it is checked; the "x" below
    // ends the wait.
    readRawKey();
    return e;
  });
  EXPECT_NE(run.screen().find("KOMPLET: " + dir_ + "MEASU007"), std::string::npos);
  run.type("x");
  EXPECT_EQ(run.exitCode(), 0);
  for (const char* ext : {".CFG", ".DAT", ".DBT"}) EXPECT_TRUE(exists(dir_ + "MEASU007" + ext)) << ext;
  EXPECT_FALSE(exists(dir_ + "MEASURE1.CFG"));
  EXPECT_EQ(std::string(task.taskFileName), "MEASU007");
}

TEST_F(TaskFilesTest, NoSamplesWritesNoDataFileAndReadsWithoutANote) {
  ASSERT_EQ(saveTask(dir_ + "EMPTY"), 0);
  EXPECT_FALSE(exists(dir_ + "EMPTY.DAT"));
  std::string screens;
  EXPECT_EQ(readTask(dir_ + "EMPTY", &screens), 0);
  // The configuration says there are 0 samples, so a missing data file is expected and not worth a
  // note.
  EXPECT_EQ(screens.find("Neni dostupny"), std::string::npos);
}

TEST_F(TaskFilesTest, AProtocolFileNamedByATaskFileIsConfirmedBeforeUse) {
  task.protocolDevice = "PROTOKOL.TXT";
  ASSERT_EQ(saveTask(dir_ + "PROTO"), 0);
  // Clears the mark first, so the need for confirmation seen at the end can only come from the
  // read.
  protocolDeviceFromUser();
  freshTask();
  ASSERT_EQ(readTask(dir_ + "PROTO"), 0);
  EXPECT_EQ(std::string(task.protocolDevice), "PROTOKOL.TXT");
  EXPECT_TRUE(protocolDeviceNeedsConfirmation());
}

TEST_F(TaskFilesTest, AFailedSaveLeavesTheOldFilesAndNoTemporaries) {
  task.daChannelCount = 1;
  freshTask();
  layoutSampleStore();
  task.sampleCount = 20;
  task.dataValid = 1;
  task.taskName = "stary";
  ASSERT_EQ(saveTask(dir_ + "KEEP"), 0);
  const std::string oldCfg = fileText(dir_ + "KEEP.CFG");
  const std::string oldDat = fileText(dir_ + "KEEP.DAT");
  std::filesystem::remove(dir_ + "KEEP.DBT");
  std::filesystem::create_directory(dir_ + "KEEP.DBT");  // the last file cannot be written
  task.taskName = "novy";
  // Another length than the saved 20 samples, so a DAT file replaced too early would differ from
  // the old one.
  task.sampleCount = 30;
  task.taskModified = true;
  EXPECT_NE(saveTask(dir_ + "KEEP"), 0);
  EXPECT_EQ(fileText(dir_ + "KEEP.CFG"), oldCfg);
  EXPECT_EQ(fileText(dir_ + "KEEP.DAT"), oldDat);
  // The changes are still unsaved, so the mark must survive the failure.
  EXPECT_TRUE(task.taskModified);
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir_)) files += e.is_regular_file();
  // The old CFG and DAT files. KEEP.DBT is a directory now and not counted, and a temporary file
  // would raise the number.
  EXPECT_EQ(files, 2);
}

TEST_F(TaskFilesTest, SeriesDataFilesLieInTheTaskDirectory) {
  layoutSampleStore();
  task.sampleCount = 3;
  // The samples -1, -2 and -3 give the bytes FF FF FE FF FD FF in the file.
  for (int n = 0; n < 3; ++n) channelSamples(1)[n] = static_cast<int16_t>(-1 - n);
  task.taskDir = dir_;
  // With another current directory the file can only reach dir_ by way of task.taskDir.
  std::filesystem::current_path("/");
  std::string screens = runShowingBoxes([&] {
    int e = 0;
    saveSeriesData("RUN", 42, e);
    EXPECT_EQ(e, 0);
    // The number becomes an extension of three digits, as in RUN.042. 1000 does not fit, so it is
    // refused with -1 and no file appears.
    saveSeriesData("RUN", 1000, e);
    EXPECT_EQ(e, -1);
    readRawKey();
  });
  EXPECT_NE(screens.find("DATA: " + dir_ + "RUN.042 - O.K."), std::string::npos);
  EXPECT_EQ(fileText(dir_ + "RUN.042"), std::string("\xff\xff\xfe\xff\xfd\xff", 6));
  EXPECT_FALSE(exists(dir_ + "RUN.1000"));
}

}  // namespace
}  // namespace merak::testing

namespace merak::testing {
namespace {

// Renames numbered from 1; those from failFrom on fail with EIO.
struct FailingRenames {
  // Static because the replaced call is a plain function pointer and carries no object. Two
  // instances alive at once would therefore share the count.
  static inline int calls = 0, failFrom = 0;
  static int rename(const char* from, const char* to) {
    // Counts before comparing: with failFrom 3 the first two renames are real, and the third and
    // all later ones fail.
    if (++calls >= failFrom) {
      errno = EIO;
      return -1;
    }
    return ::rename(from, to);
  }
  // Keeps the call that was in force, and the destructor puts it back, also when a failed
  // assertion leaves the scope early. The counters are set before the test makes its first rename.
  explicit FailingRenames(int from) : previous(plat::setRenameCall(&rename)) {
    calls = 0;
    failFrom = from;
  }
  ~FailingRenames() { plat::setRenameCall(previous); }
  plat::RenameCall previous;
};

class TaskSaveTest : public TaskFilesTest {
 protected:
  // A task of `channels` measured channels, `n` samples and one excitation channel, every
  // sample telling its task by `seed`.
  void makeTask(int channels, int n, int seed) {
    // The count has to stand before freshTask(), and the channels have to be complete before the
    // store is laid out and filled.
    task.daChannelCount = 1;
    freshTask();
    while (task.adChannelCount < channels) insertChannel(1);
    layoutSampleStore();
    // Depends on the seed, so tasks with different seeds also differ in the size of their DBT
    // files: seed 1 gives 11 samples, seed 2 gives 12.
    task.channelTable[0].definedCount = 10 + seed;
    task.taskName = "uloha " + std::to_string(seed);
    task.sampleCount = n;
    // Fills each buffer to its full length, beyond the samples that are saved. The remainder of 97
    // stays below the step of 100 between channels, so the values of two channels never meet.
    for (int k = 0; k <= channels; ++k)
      for (size_t i = 0; i < channelSamples(k).size(); ++i)
        channelSamples(k)[i] = static_cast<int16_t>(seed * 1000 + k * 100 + static_cast<int>(i % 97));
    task.dataValid = 1;
  }
  // The task in memory as far as its files carry it.
  std::string image() {
    std::string s = std::string(task.taskName) + "/" + std::to_string(task.adChannelCount) + "/" +
                    std::to_string(task.sampleCount) + "/" + std::to_string(task.channelTable[0].definedCount) + ":";
    for (int k = 0; k <= task.adChannelCount; ++k) {
      // Channel 0 is the excitation channel and counts by its own definedCount.
      const int32_t count = k == 0 ? task.channelTable[0].definedCount : task.sampleCount;
      for (int32_t i = 0; i < count; ++i) s += std::to_string(channelSamples(k)[static_cast<size_t>(i)]) + ",";
    }
    return s;
  }
  // Sorted, because a directory is listed in no particular order. Subdirectories and hidden names
  // are included.
  std::vector<std::string> names() {
    std::vector<std::string> n;
    for (auto& e : std::filesystem::directory_iterator(dir_)) n.push_back(e.path().filename().string());
    std::sort(n.begin(), n.end());
    return n;
  }
};

TEST_F(TaskSaveTest, ASaveCutShortAtAnyRenameReadsBackWhollyOldOrWhollyNew) {
  makeTask(3, 80, 2);
  // Both images are taken from memory before anything is saved, as the measure for what the reads
  // return.
  const std::string newTask = image();
  makeTask(2, 50, 1);
  const std::string oldTask = image();
  // The renames of a save: its commit record, then .CFG, .DAT and .DBT.
  for (int failing = 1; failing <= 5; ++failing) {
    SCOPED_TRACE("rename " + std::to_string(failing));
    makeTask(2, 50, 1);
    ASSERT_EQ(saveTask(dir_ + "MIX"), 0);
    makeTask(3, 80, 2);
    {
      FailingRenames renames(failing);
      EXPECT_EQ(saveTask(dir_ + "MIX"), failing <= 4 ? plat::io::kWriteFault : 0);
      // While the disk fails, a save cut short inside its renames refuses the read.
      freshTask();
      std::string screens;
      // The read tries to complete the save, but its renames fail as well because the count runs
      // on. It must refuse rather than load a mixture of old and new files.
      if (failing >= 2 && failing <= 4) {
        EXPECT_NE(readTask(dir_ + "MIX", &screens), 0);
        EXPECT_NE(screens.find("Prerusene ukladani ulohy nelze dokoncit"), std::string::npos);
        EXPECT_EQ(std::string(task.taskName), "Initial set");
      }
    }
    // The scope has ended and renames work again, so this read finishes the interrupted save
    // before it loads the task.
    freshTask();
    ASSERT_EQ(readTask(dir_ + "MIX"), 0);
    EXPECT_EQ(image(), failing == 1 ? oldTask : newTask);
    // Neither the commit record nor a temporary file may remain.
    EXPECT_EQ(names(), (std::vector<std::string>{"MIX.CFG", "MIX.DAT", "MIX.DBT"}));
  }
}

TEST_F(TaskSaveTest, DataFilesOfAnotherSaveAreRefused) {
  makeTask(3, 80, 2);
  ASSERT_EQ(saveTask(dir_ + "B"), 0);
  // C has the shape of A, other samples.
  makeTask(2, 50, 3);
  // Seed 3 gave 13 defined samples; 11 is the number task A has, which makes the DBT files equally
  // long. Only their content can then tell them apart.
  task.channelTable[0].definedCount = 11;
  ASSERT_EQ(saveTask(dir_ + "C"), 0);
  makeTask(2, 50, 1);
  ASSERT_EQ(saveTask(dir_ + "A"), 0);
  const std::string dat = fileText(dir_ + "A.DAT"), dbt = fileText(dir_ + "A.DBT");
  ASSERT_EQ(fileText(dir_ + "C.DAT").size(), dat.size());
  ASSERT_EQ(fileText(dir_ + "C.DBT").size(), dbt.size());
  std::string changed = dat;
  // One changed bit, with the size unchanged, must be enough to refuse the file.
  changed[77] ^= 1;
  struct Case {
    const char* file;
    std::string bytes;
    const char* box;
  };
  const std::vector<Case> cases = {
      {"A.DAT", fileText(dir_ + "B.DAT"), "Soubor DAT nepatri k teto konfiguraci"},
      {"A.DAT", dat + dat.substr(0, 2), "Soubor DAT nepatri k teto konfiguraci"},
      {"A.DAT", dat.substr(0, dat.size() - 2), "Soubor DAT nepatri k teto konfiguraci"},
      {"A.DBT", fileText(dir_ + "B.DBT"), "Soubor DBT nepatri k teto konfiguraci"},
      {"A.DAT", fileText(dir_ + "C.DAT"), "Soubor DAT nepatri k teto konfiguraci (nesouhlasi obsah)"},
      {"A.DAT", changed, "Soubor DAT nepatri k teto konfiguraci (nesouhlasi obsah)"},
      {"A.DBT", fileText(dir_ + "C.DBT"), "Soubor DBT nepatri k teto konfiguraci (nesouhlasi obsah)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " of " + std::to_string(c.bytes.size()) + " bytes");
    // Both files are put back before each case, so only the one named in it is wrong.
    writeFile(dir_ + "A.DAT", dat);
    writeFile(dir_ + "A.DBT", dbt);
    writeFile(dir_ + c.file, c.bytes);
    freshTask();
    std::string screens;
    EXPECT_EQ(readTask(dir_ + "A", &screens), plat::io::kReadError);
    EXPECT_NE(screens.find(c.box), std::string::npos);
    EXPECT_EQ(std::string(task.taskName), "Initial set");
    EXPECT_EQ(task.dataValid, 0);
  }
}

TEST_F(TaskSaveTest, TemporariesOfAKilledSaveGoAtTheNextSaveOrRead) {
  // The child ends at once and is waited for, which yields the number of a process that no longer
  // runs. It leaves through _exit so that it does not run the exit handlers of the test program.
  pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  const std::string dead = std::to_string(gone);
  makeTask(1, 20, 1);
  for (bool bySave : {true, false}) {
    SCOPED_TRACE(bySave ? "save" : "read");
    ASSERT_EQ(saveTask(dir_ + "K"), 0);
    // The name holds the number of the process that made the file. Since that process is gone, the
    // file is a leftover that nobody will finish.
    for (const char* ext : {".CFG", ".DAT", ".DBT"}) writeFile(dir_ + ".~K" + ext + "." + dead + ".3", "x");
    // A file of the user's with a similar name, which the cleaning must not touch.
    writeFile(dir_ + "K.DAT.bak", "mine");
    if (bySave) {
      ASSERT_EQ(saveTask(dir_ + "K"), 0);
    } else {
      ASSERT_EQ(readTask(dir_ + "K"), 0);
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"K.CFG", "K.DAT", "K.DAT.bak", "K.DBT"}));
  }
}

TEST_F(TaskSaveTest, ExcitationChannelsGoOnlyWithTheUsersYes) {
  task.daChannelCount = 3;
  freshTask();
  task.taskName = "tri budice";
  ASSERT_EQ(saveTask(dir_ + "DA3"), 0);
  const std::string cfg = fileText(dir_ + "DA3.CFG");
  // The converter now has one channel fewer than the saved task. freshTask() keeps this count in
  // each round.
  task.daChannelCount = 2;
  for (const char* answer : {"n", "{Esc}", "a"}) {
    SCOPED_TRACE(answer);
    freshTask();
    int error = 12345;
    plat::ScriptedRun run([&] {
      readTaskComplete(dir_ + "DA3", error);
      return 0;
    });
    run.type("{Enter}");  // the box about the count
    EXPECT_NE(run.screen().find("Prevodnik ma mene budicich kanalu nez uloha. Nacist ulohu bez nich? [a/n]"),
              std::string::npos);
    run.type(answer);
    ASSERT_TRUE(run.ended());
    const bool yes = std::string(answer) == "a";
    // Esc counts as no: the read is cancelled with -1 and the initial task remains.
    EXPECT_EQ(error, yes ? 0 : -1);
    EXPECT_EQ(std::string(task.taskName), yes ? "tri budice" : "Initial set");
    // Whatever the answer, reading must not write the reduced task back to its file.
    EXPECT_EQ(fileText(dir_ + "DA3.CFG"), cfg);
  }
}

TEST_F(TaskSaveTest, ASaveKeepsTheModeOfEachFile) {
  makeTask(1, 20, 1);
  ASSERT_EQ(saveTask(dir_ + "M"), 0);
  // A mode that a newly created file would not usually get, so finding it after the next save
  // means it was carried over from the replaced file.
  for (const char* ext : {".CFG", ".DAT", ".DBT"}) ::chmod((dir_ + "M" + ext).c_str(), 0600);
  ASSERT_EQ(saveTask(dir_ + "M"), 0);
  for (const char* ext : {".CFG", ".DAT", ".DBT"}) {
    struct stat st {};
    ASSERT_EQ(::stat((dir_ + "M" + ext).c_str(), &st), 0);
    // The mask removes the bits for the kind of file and leaves the permissions.
    EXPECT_EQ(st.st_mode & 07777, 0600u) << ext;
  }
}

}  // namespace
}  // namespace merak::testing
