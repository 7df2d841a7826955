/*
 * Checks the digital meter at two levels: its accumulate and average steps called directly, and
 * the whole screen driven by keys in a scripted run. A replaced sample service supplies rising
 * readings and counts conversions, so an expected mean shows exactly which readings went into it.
 * Settings and means live in task and meterState, which a test may prepare before openMeter and
 * inspect after Esc. Screen rows are read only after the program has had time to measure.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "acquisition/live_view_fixture.h"
#include "shell/channel_table.h"
#include "task_dialogs/output_device.h"
#include "text/number_text.h"
#include "support/temp_dir.h"
#include "ui/channel_list.h"

namespace merak {
namespace {

class DigitalMeter : public LiveViewTest {
 protected:
  void SetUp() override {
    LiveViewTest::SetUp();
    task.daChannelCount = 0;
    task.adChannelCount = 2;
    layoutSampleStore();
    for (int ch = 1; ch <= 2; ++ch) {
      task.channelTable[ch].name = "mer " + std::to_string(ch);
      task.channelTable[ch].zeroLevel = 0;
      task.channelTable[ch].sensitivity = 2;
      task.channelTable[ch].unit = "mV";
    }
    // Channel ch reads level[ch] + k at its k-th conversion.
    acquisitionServices().readChannelSample = [this](int ch) {
      ++conversions_;
      // Every conversion of a channel raises its next reading by 1, so channel 1 gives 1000, 1001,
      // 1002 and a skipped or repeated reading shifts the mean.
      return static_cast<int16_t>(level_[ch] + counts_[ch]++);
    };
  }
  // The channel and the last key are members because the program goes on running after this
  // function returns, and the meter writes its final values back into them.
  void openMeter(int ch) {
    channel_ = ch;
    start([this] {
      runDigitalMeter(channel_, lastKey_, std::string(1, static_cast<char>(key::esc)));
      return 0;
    });
  }
  // The value text of channel row y as the meter writes it.
  static std::string valueText(double v) { return numTextPadded(roundToDigits(v, 5), 10); }
  // The added space keeps a value from matching the beginning of a longer one, such as 1000 in
  // 1000.5.
  bool rowShows(int y, double v) { return run().row(y).find(valueText(v) + " ") != std::string::npos; }

  std::array<int, 33> level_{0, 1000, 2000};
  std::array<int, 33> counts_{};
  int conversions_ = 0;
  int channel_ = 1;
  uint8_t lastKey_ = 0;
};

TEST_F(DigitalMeter, AveragesTheChosenNumberOfReadingsAndThenConvertsNoMore) {
  task.meterAveraging = 4;
  meterResetSums();
  // Only the first four calls convert; the other two find the count complete. Channel 1 therefore
  // averages 1000 to 1003, which is 1001.5.
  for (int i = 0; i < 6; ++i) meterAccumulate();
  EXPECT_EQ(conversions_, 8);  // 4 readings of both channels
  EXPECT_EQ(meterState.meterReadings, 4);
  meterAverage();
  EXPECT_TRUE(meterState.meterAverageReady);
  EXPECT_DOUBLE_EQ(meterState.meterValues[1], 1001.5);
  EXPECT_DOUBLE_EQ(meterState.meterValues[2], 2001.5);
  EXPECT_EQ(meterState.meterReadings, 4);

  meterResetSums();
  meterAccumulate();
  meterAverage();  // 1 of 4: no mean yet
  EXPECT_FALSE(meterState.meterAverageReady);
  EXPECT_DOUBLE_EQ(meterState.meterValues[1], 1001.5);

  // The mean is limited to the 16-bit range but keeps its fraction: 160000 / 4 = 40000 becomes
  // 32767, while -6 / 4 stays -1.5. The sums are set directly because 16-bit readings could not
  // produce such means.
  struct Case {
    double sum, value;
  } cases[] = {{4.0 * 40000, 32767}, {4.0 * 32767, 32767}, {4.0 * -32768, -32768}, {-4.0 * 50000, -32768}, {-6, -1.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sum);
    meterState.meterSums[1] = c.sum;
    meterState.meterReadings = 4;
    meterAverage();
    EXPECT_DOUBLE_EQ(meterState.meterValues[1], c.value);
  }
}

TEST_F(DigitalMeter, TheAveragingCountStepsThroughThePowersOfTwo) {
  openMeter(1);
  EXPECT_NE(run().row(1).find("Vyhlazeni 1x"), std::string::npos);
  // Nine presses cover the full cycle, with 256 going back to 1.
  for (int expected : {2, 4, 8, 16, 32, 64, 128, 256, 1}) {
    run().type("V");
    EXPECT_EQ(task.meterAveraging, expected);
    EXPECT_NE(run().row(1).find("Vyhlazeni " + std::to_string(expected) + "x"), std::string::npos);
    EXPECT_LT(meterState.meterReadings, 2) << "the accumulation starts again";
  }
  EXPECT_NE(run().row(25).find("Vyhlazeni=zobrazovat vazeny prumer z n mereni"), std::string::npos);
  run().type("{Esc}");
  ASSERT_TRUE(run().ended());
  EXPECT_EQ(lastKey_, key::esc);
}

TEST_F(DigitalMeter, OneChannelShowsSevenBlankRowsBelowIt) {
  task.adChannelCount = 1;
  openMeter(1);
  EXPECT_NE(run().row(13).find("mer 1"), std::string::npos);
  for (int y = 14; y <= 20; ++y) {
    std::string r = run().row(y);
    EXPECT_NE(r.find(std::string(78, ' ')), std::string::npos) << y;
  }
  EXPECT_NE(run().row(11).find("Hodnota          Analogovy kanal"), std::string::npos);
  run().type("{Esc}");
}

TEST_F(DigitalMeter, UpFromTheFirstChannelMovesOntoTheExcitationChannels) {
  task.daChannelCount = 2;
  layoutSampleStore();
  task.channelTable[0].name = "budic";
  openMeter(1);
  run().advance(20);
  // Rows from channel -1: B1, B2, then the measured channels with their values.
  EXPECT_NE(run().row(13).find(channelRowText(-1).substr(0, 30)), std::string::npos);
  EXPECT_NE(run().row(15).find("mer 1"), std::string::npos);
  // The attributes are taken from the screen before the move, so the test depends on the highlight
  // changing rows and not on particular colours.
  const char normal = run().rowAttributes(14)[5], highlighted = run().rowAttributes(15)[5];
  ASSERT_NE(normal, highlighted);
  run().type("{Up}");
  EXPECT_EQ(run().rowAttributes(14)[5], highlighted);
  EXPECT_EQ(run().rowAttributes(15)[5], normal);
  run().type("C");  // cyclic: the measured values keep updating while a DA channel is chosen
  const int before = conversions_;
  run().advance(50);
  EXPECT_GT(conversions_, before);
  EXPECT_NE(run().row(14).find(padRight(channelRowText(0), 78).substr(0, 40)), std::string::npos);
  // Home goes to the first row, channel -1, since two outputs occupy channels -1 and 0 ahead of
  // the measured ones.
  run().type("{Home}{Esc}");
  ASSERT_TRUE(run().ended());
  EXPECT_EQ(channel_, -1);
}

TEST_F(DigitalMeter, ASingleMeanStaysUntilAskedForAgain) {
  task.meterAveraging = 2;
  meterState.meterPhysical = false;
  openMeter(1);
  run().advance(20);
  EXPECT_TRUE(rowShows(13, 1000.5));
  const int converted = conversions_;
  run().advance(200);
  EXPECT_EQ(conversions_, converted) << "single mode stops converting";
  EXPECT_TRUE(rowShows(13, 1000.5));
  run().type("V");  // the count changes, the mean does not
  run().advance(100);
  EXPECT_EQ(task.meterAveraging, 4);
  EXPECT_TRUE(rowShows(13, 1000.5));
  // The zero level is 0 and the sensitivity 2, so the mean 1000.5 becomes 2001 without a new
  // conversion.
  run().type("H");  // the same mean as a physical value
  EXPECT_TRUE(rowShows(13, 2001));
  EXPECT_NE(run().row(13).find("mV"), std::string::npos);
  run().type("H");
  EXPECT_NE(run().row(13).find("hl. AD"), std::string::npos);
  run().type("J");
  run().advance(20);
  // V took four readings (1002..1005) without showing them; J takes four fresh ones.
  EXPECT_TRUE(rowShows(13, 1007.5));
  run().type("{Esc}");
}

TEST_F(DigitalMeter, EnterPerformsTheHighlightedItemAndTheBarDoesNotWrap) {
  openMeter(1);
  run().type("{Left}");
  EXPECT_EQ(meterState.meterItem, 1);
  run().type("{Enter}");
  EXPECT_FALSE(meterState.meterPhysical);
  // Six steps from item 1 would lead to 7, but the bar stops at 5. Enter there acts like V, just
  // as it acted like H on item 1.
  for (int i = 0; i < 6; ++i) run().type("{Right}");
  EXPECT_EQ(meterState.meterItem, 5);
  run().type("{Enter}");
  EXPECT_EQ(task.meterAveraging, 2);
  run().type("C");
  EXPECT_EQ(meterState.meterItem, 2);
  EXPECT_TRUE(meterState.meterCyclic);
  EXPECT_NE(run().row(25).find("Prepina na cyklicke mereni a zobrazovani hodnot"), std::string::npos);
  run().type("{Esc}");
  ASSERT_TRUE(run().ended());
  EXPECT_FALSE(meterState.meterPhysical);  // the settings outlive the meter
  EXPECT_EQ(meterState.meterItem, 2);
}

TEST_F(DigitalMeter, OnEntryTheKeptMeansShowUntilTheFirstNewOne) {
  meterState.meterValues[1] = 1234;
  // A long average leaves time to see the kept 1234 first. The new mean covers readings 1000 to
  // 1255, hence 1000 + 255 / 2.
  task.meterAveraging = 256;
  meterState.meterPhysical = false;
  openMeter(1);
  EXPECT_TRUE(rowShows(13, 1234));
  run().advance(100);
  EXPECT_TRUE(rowShows(13, 1000 + 255 / 2.0));
  run().type("{Esc}");
}

TEST_F(DigitalMeter, TheProtocolListsTheMeansOnTheScreen) {
  namespace fs = std::filesystem;
  const merak_test::TempDir tmp;
  const fs::path dir = tmp.path();
  task.protocolDevice = (dir / "METER.TXT").string();
  protocolDeviceFromUser();
  task.taskName = "zkouska";
  task.taskRemarks[1] = "druha";
  meterState.meterPhysical = false;
  openMeter(1);
  run().advance(20);
  const int converted = conversions_;
  run().type("P{Esc}");  // the dialog cancelled: nothing written, no message
  EXPECT_FALSE(fs::exists(dir / "METER.TXT"));
  EXPECT_EQ(run().row(12).find("IO Error"), std::string::npos);
  run().type("P{Enter}");
  EXPECT_EQ(conversions_, converted) << "the protocol converts nothing";
  run().type("{Esc}");
  // Binary mode keeps the carriage returns, which are part of the expected text.
  std::ifstream in(dir / "METER.TXT", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // The rows are built again after the meter has closed. They still match because single mode left
  // the means in meterState unchanged.
  const std::string expected = "\r\nProtokol namerenych hodnot:  \r\n\r\nzkouska\r\ndruha\r\n" + kMeterHeading +
                               "\r\n" + padRight(meterRowText(1), 78) + "\r\n" + padRight(meterRowText(2), 78) +
                               "\r\n";
  EXPECT_EQ(text.str(), expected);
  // The comparison above uses the meter's own row text on both sides, so the value 1000, the first
  // reading with averaging 1, is checked separately.
  EXPECT_NE(expected.find(valueText(1000)), std::string::npos);
}

}  // namespace
}  // namespace merak
