// merak eval gives the numbers the screens and their protocols show: a task saved to disk is
// read as the disk menu reads it, the analysis screens write their protocols from it, and the
// merak binary evaluates the same file. Every protocol number must be the eval value in the
// screen's own format.
#include <gtest/gtest.h>

#include <map>

#include "cli_fixture.h"
#include "evaluation/fatigue_life.h"
#include "evaluation/histogram.h"
#include "evaluation/level_grid.h"
#include "evaluation/rainflow.h"
#include "evaluation/rainflow_screen.h"
#include "evaluation/histogram_screen.h"
#include "platform/graphics/graphics.h"
#include "platform/scripted_run.h"
#include "processing/spectrum_listing.h"
#include "processing/spectrum_screen.h"
#include "processing/stationarity_screen.h"
#include "processing/statistics_screen.h"
#include "task/output_device.h"
#include "task/task_files.h"
#include "ui/keys.h"
#include "ui/number_text.h"
#include "ui/screen.h"

namespace merak::testing {
namespace {

// Compares two routes from one saved task to the same numbers. The fixture saves a task with its
// own settings, clears them in memory and reads the file back; a test then drives an analysis
// screen with scripted keys, which write a protocol file, and runs merak eval on the same file.
// The CSV values are put through the screen's own rounding and formatting and must match the
// protocol text. Screens and settings work on globals, so the set-up order matters and TearDown
// restores them.
class ScreenAgreement : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    plat::resetPlatformForScript();
    resetScreenState();
    resetKeyState();
    // Taken before the task is written and read, as the device is part of the global task and is
    // replaced below.
    oldProtocol_ = task.protocolDevice;
    // Two channels, the second one evaluated, with settings of its own stored in the task.
    writeTask({.name = "MERENI", .channels = 2, .samples = 6000, .rate = 800, .seed = 4});
    spectrumSettings.segmentLengthChoice = 3;  // N = 512
    task.spectrumWindow = 2;                        // Hanning
    task.stationarityDivisions = 6;
    histogramSettings.histBarCount = 40;
    ChannelRecord& r = task.channelTable[2];
    r.fatigueLimit = 150;
    r.woehlerExponent = 4;
    r.ignoredRange = 20;
    int error = 0;
    saveTaskComplete(dir_ + "MERENI", -1, error);
    ASSERT_EQ(error, 0);
    // The settings are in the file now. Resetting them in memory before the read means that N =
    // 512, 6 divisions and 40 bars can come back from the file alone; without these resets the
    // screens could show leftovers and the tests would still pass.
    initSpectrumSettings();
    resetHistogramSettings();
    initialiseTask();
    // As the disk menu reads it, with channel 2 chosen for the screens.
    readTaskComplete(dir_ + "MERENI", error);
    ASSERT_EQ(error, 0);
    // Set after the read, so that values from the task file cannot replace the channel and the
    // protocol path.
    task.currentChannel = 2;
    task.protocolDevice = dir_ + "PROT.TXT";
    protocolDeviceFromUser();
  }
  void TearDown() override {
    // A script that stopped inside a screen can leave the graphics open, which would carry over
    // into the next test.
    if (plat::graphicsOpen()) plat::closeGraph();
    task.protocolDevice = oldProtocol_;
    // The screens leave their choices in globals, so the settings, level grid, rainflow tables and
    // last hypothesis go back to a known state before the next test in this process.
    resetHistogramSettings();
    initSpectrumScreenSettings();
    resetLevelGrid();
    rainflowTables = RainflowTables{};
    lastHypothesis = 1;
    CliTest::TearDown();
  }

  // The protocol the keys write from the screen.
  std::string protocolOf(const std::function<void()>& screen, const std::string& keys) {
    // Removes the protocol of an earlier run, so the text returned can come from these keys alone.
    std::filesystem::remove(dir_ + "PROT.TXT");
    plat::ScriptedRun run([&] {
      screen();
      return 0;
    });
    run.type(keys);
    // The keys must lead all the way out of the screen, hence the trailing {Esc} keys in the
    // callers. If the script has not ended, the message shows the screen it stopped at.
    EXPECT_TRUE(run.ended()) << keys << "\n" << run.screen();
    return fileText(dir_ + "PROT.TXT");
  }
  // The CSV table of one analysis of channel 2, as rows of named fields.
  std::vector<std::map<std::string, std::string>> evalRows(const std::string& what) {
    // The task was saved as MERENI and is asked for in lower case, so this also passes through the
    // lookup that ignores case. Channel 2 is the one the screens have chosen.
    ProcessResult r = merak("eval --format csv --channel 2 --what " + what + " mereni.cfg");
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> all = lines(r.out);
    std::vector<std::map<std::string, std::string>> rows;
    if (all.empty()) return rows;
    const std::vector<std::string> header = fields(all[0]);
    for (std::size_t i = 1; i < all.size(); ++i) {
      const std::vector<std::string> f = fields(all[i]);
      std::map<std::string, std::string> row;
      // Stops at the shorter of header and row. A column left out this way reads as an empty
      // string later, so a row without its channel fails the check below.
      for (std::size_t k = 0; k < header.size() && k < f.size(); ++k) row[header[k]] = f[k];
      EXPECT_EQ(row["channel"], "2");
      EXPECT_EQ(row["error"], "");
      rows.push_back(row);
    }
    return rows;
  }
  // The protocol lines after the line `heading`, up to the next empty one.
  static std::vector<std::string> linesAfter(const std::string& text, const std::string& heading, bool skipEmpty = false) {
    std::vector<std::string> all = lines(text), out;
    auto at = std::find(all.begin(), all.end(), heading);
    // A heading that is not found gives an empty list, which the callers catch by checking the
    // number of lines.
    if (at == all.end()) return out;
    ++at;
    // Some listings have an empty line between heading and rows. Without this step the loop would
    // stop there at once and return nothing.
    if (skipEmpty && at != all.end() && at->empty()) ++at;
    for (; at != all.end() && !at->empty(); ++at) out.push_back(*at);
    return out;
  }
  static double number(const std::string& s) { return std::stod(s); }

  BoundedText<kProtocolDeviceLength> oldProtocol_;
};

TEST_F(ScreenAgreement, Statistics) {
  const std::string text = protocolOf([] { showStatistics(); }, "p{Enter}n{Esc}");
  const auto rows = evalRows("statistics");
  ASSERT_EQ(rows.size(), 1u);
  // A copy, because operator[] of std::map needs a map that is not const. The array below hides
  // the helper lines() for the rest of this test.
  auto row = rows[0];
  const std::pair<const char*, const char*> lines[] = {
      {"Stredni hodnota         : ", "mean"},     {"Smerodatna odchylka     : ", "std"},
      {"Rozptyl                 : ", "variance"}, {"Efektivni hodnota       : ", "rms"},
      {"Maximum                 : ", "max"},      {"Minimum                 : ", "min"},
      {"Maximalni rozkmit       : ", "range"},    {"Koeficient asymetrie    : ", "skewness"},
      {"Koeficient spicatosti   : ", "kurtosis"}};
  for (const auto& [label, key] : lines) {
    const std::size_t at = text.find(label);
    // An ASSERT, since the position is used in substr right after it.
    ASSERT_NE(at, std::string::npos) << label << text;
    // The value stands in the 12 characters after the label. The CSV number is formatted by the
    // screen's own function, so the CSV needs enough digits to round to the same text.
    EXPECT_EQ(text.substr(at + std::string(label).size(), 12), numTextPadded(number(row[key]), 12)) << key;
  }
  EXPECT_EQ(row["sample_count"], "6000");
}

TEST_F(ScreenAgreement, SpectrumLines) {
  const std::string text = protocolOf([] { openSpectrum(task.blockStart, task.blockEnd); }, "{Ctrl-P}p{Enter}{Esc}{Esc}");
  const std::vector<std::string> listing = linesAfter(text, "Cislo,Frekvence[Hz],Hodnota[MPa]", true);
  const auto rows = evalRows("spectrum");
  // 512 / 2 = 256 lines. Another count would mean that the screen did not take the segment length
  // from the task file.
  ASSERT_EQ(listing.size(), 256u) << "N = 512 from the task's settings";
  ASSERT_EQ(rows.size(), listing.size());
  for (std::size_t k = 0; k < rows.size(); ++k) {
    auto row = rows[k];
    // Rounding to 5 digits comes before the formatting to a width, as two roundings in another
    // order can differ in the last digit.
    EXPECT_EQ(listing[k], row["line"] + "," + autoTextTrimmed(roundToDigits(number(row["frequency"]), 5), 10) + "," +
                              autoTextTrimmed(roundToDigits(number(row["value"]), 5), 11));
  }
}

TEST_F(ScreenAgreement, RainflowCyclesAndFatigueLife) {
  // The two-parameter table, then the Palmgren-Miner estimate, from the rainflow menu.
  const std::string text = protocolOf([] { rainflowMenu(2, task.blockStart, task.blockEnd); },
                                      "rp{Enter}n{Esc}o{Enter}p{Enter}n{Esc}{Esc}{Esc}");
  // The list runs on to the next empty line and so takes in part of the life protocol. Table rows
  // have a blank, a digit or a sign at index 1, while a line such as " Hypoteza" has a letter
  // there and is dropped. The cast is needed because isalpha must not get a negative char.
  std::vector<std::string> table = linesAfter(text, " Str.hodnota   Amplituda           Cetnost");
  // The life protocol follows the table at once: its lines start with a word.
  std::erase_if(table, [](const std::string& l) { return l.size() < 2 || std::isalpha(static_cast<unsigned char>(l[1])); });
  // Two empty lists would agree below, so a minimum of rows is asked for first.
  ASSERT_GT(table.size(), 20u) << text;
  std::vector<std::string> fromEval;
  for (auto row : evalRows("rainflow")) {
    auto level = [&](const char* key) { return autoText(roundToDigits(number(row[key]), 5), 10); };
    fromEval.push_back(" " + level("mean") + "   " + level("amplitude") + padRight("MPa", 12) +
                       intText(std::stoll(row["count"]), 6));
  }
  // set_difference needs sorted input, and sorting also makes the order of the rows irrelevant. It
  // counts duplicates: a row that stands twice in one list and once in the other is left over
  // once. Both directions are taken, so extra rows show on either side.
  std::sort(table.begin(), table.end());
  std::sort(fromEval.begin(), fromEval.end());
  std::vector<std::string> onlyProtocol, onlyEval;
  std::set_difference(table.begin(), table.end(), fromEval.begin(), fromEval.end(), std::back_inserter(onlyProtocol));
  std::set_difference(fromEval.begin(), fromEval.end(), table.begin(), table.end(), std::back_inserter(onlyEval));
  EXPECT_EQ(onlyProtocol, std::vector<std::string>{});
  EXPECT_EQ(onlyEval, std::vector<std::string>{});

  const auto fatigue = evalRows("fatigue");
  ASSERT_EQ(fatigue.size(), 4u);
  auto pm = fatigue[0];
  EXPECT_EQ(pm["hypothesis"], "palmgren_miner");
  EXPECT_NE(text.find(" Hypoteza Palmgren-Miner:  dilci unavove poskozeni = " + realText(number(pm["damage"]), 23, -1)),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(" Predpokladana zivotnost dilce je " + lifeText(number(pm["life"]))), std::string::npos);
  // SetUp stored the exponent 4 for channel 2 and then initialised the task, so this line shows
  // that the material data came back from the file.
  EXPECT_NE(text.find(" Exponent Wohlerovy krivky :      4.000"), std::string::npos) << "the task's own material";
}

TEST_F(ScreenAgreement, HistogramClasses) {
  const std::string text = protocolOf([] { runHistogram(task.blockStart, task.blockEnd); }, "{Ctrl-P}p{Enter}{Esc}{Esc}");
  const std::vector<std::string> listing = linesAfter(text, "Cislo,Hodnota,Cetnost", true);
  const auto rows = evalRows("histogram");
  // 40 bars give 41 classes, one more than the bars.
  ASSERT_EQ(listing.size(), 41u) << "40 bars from the task's settings";
  ASSERT_EQ(rows.size(), listing.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    auto row = rows[i];
    EXPECT_EQ(listing[i], row["class"] + "," + autoTextTrimmed(roundToDigits(number(row["centre"]), 5), 10) + "," +
                              autoTextTrimmed(roundToDigits(number(row["count"]), 5), 11));
  }
}

TEST_F(ScreenAgreement, StationaritySubintervals) {
  // The 6000 samples split into 6 subintervals of 1000.
  const std::string text =
      protocolOf([] { runStationarityTest(2, task.blockStart, task.blockEnd); }, "{Enter}p{Enter}n{Esc}{Esc}");
  const auto rows = evalRows("stationarity");
  ASSERT_EQ(rows.size(), 6u) << "6 divisions from the task's settings";
  for (auto row : rows) {
    // Builds the start of a protocol row from the CSV in the screen's column widths: number, range
    // and mean with 3 decimals.
    const std::string start = intText(std::stoll(row["interval"]), 3) + "  " + intText(std::stoll(row["from"]), 6) +
                              ".." + intText(std::stoll(row["to"]), 6) + "   " + fixedText(number(row["mean"]), 10, 3);
    // The line break in front ties the match to the start of a line, so the text cannot be found
    // inside another row.
    const std::size_t at = text.find("\r\n" + start);
    ASSERT_NE(at, std::string::npos) << start << "\n" << text;
    // The 2 skips that line break, and the standard deviation starts 15 characters after the end
    // of the mean.
    EXPECT_EQ(text.substr(at + 2 + start.size() + 15, 10), fixedText(number(row["std"]), 10, 3));
  }
}

}  // namespace
}  // namespace merak::testing
