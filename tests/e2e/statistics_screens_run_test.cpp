// The statistics window and its protocol, the statistics log line, and the stationarity test,
// driven by keys.
#include <gtest/gtest.h>
#include <unistd.h>

#include "evaluation_run_fixture.h"
#include "processing/stationarity_screen.h"
#include "processing/statistics_log.h"
#include "processing/statistics_screen.h"
#include "text/number_text.h"

namespace merak::testing {
namespace {

// Checks the statistics window, its text and CSV protocols, the statistics log line and the
// stationarity test on sample sets small enough to work out by hand. The fixtures build on one
// another: StatisticsRun resets the log settings, StatisticsLog adds a second channel, and
// StationarityRun loads a signal of alternating subintervals. Screen tests run the screen inside a
// ScriptedRun, type keys, and read rows while it waits or the protocol after it ends. The log
// tests call their functions directly, without keys.
class StatisticsRun : public EvaluationRun {
 protected:
  void SetUp() override {
    EvaluationRun::SetUp();
    initStatisticsLogSettings();
  }
  std::string screenText(const plat::ScriptedRun& run) const { return run.screen(); }
};

TEST_F(StatisticsRun, ResultWindowShowsTheLinesAndPWritesTheProtocolWithItsHeader) {
  // The mean is 2.5 and the variance (2.25 + 0.25 + 0.25 + 2.25) / 4 = 1.25, divided by n and not
  // n - 1. The fourth moment is 2.5625, so the excess kurtosis is 2.5625 / 1.5625 - 3 = -1.36.
  setSamples({1, 2, 3, 4});
  task.taskName = "zkouska";
  task.taskRemarks[1] = "druha";
  task.channelTable[1].remark2 = "osa x";
  plat::ScriptedRun run([] {
    showStatistics();
    return 0;
  });
  ASSERT_FALSE(run.ended());
  const std::string screen = run.screen();
  EXPECT_TRUE(contains(screen, "Stredni hodnota         :          2.5 MPa")) << screen;
  EXPECT_TRUE(contains(screen, "Rozptyl                 :         1.25 (MPa)^2")) << screen;
  EXPECT_TRUE(contains(screen, "Koeficient spicatosti   :        -1.36")) << screen;
  EXPECT_TRUE(contains(screen, "  Usek :  vzorky c. 0 az 3")) << screen;
  EXPECT_TRUE(contains(run.row(1), " Protokol"));
  EXPECT_TRUE(contains(run.row(25), "P = Protokol"));
  // The standard device, then the header.
  run.type("p{Enter}");
  EXPECT_TRUE(contains(run.screen(), "Vypsat take zahlavi protokolu? [a/n] [A]"));
  // Enter accepts the default shown in the last brackets, A, so the header is written.
  run.type("{Enter}");
  ASSERT_FALSE(run.ended());
  run.type("x{Esc}");
  ASSERT_TRUE(run.ended());
  const std::string text = protocol();
  EXPECT_TRUE(contains(text, "Uloha:  " + std::string(task.taskDir) + std::string(task.taskFileName) + "  >  zkouska\r\n"));
  EXPECT_TRUE(contains(text, "\r\n        druha\r\n")) << text;
  EXPECT_TRUE(contains(text, "\r\n        osa x\r\n")) << text;
  // The indented lines are the two remarks set above. An empty remark that was printed would raise
  // the count.
  EXPECT_EQ(countOf(text, "\r\n        "), 2) << "empty remarks are left out: " << text;
  EXPECT_TRUE(contains(text, "Kanal " + padRight(channelLabel(1), 37) + "\r\n"));
  // The time is the last index over the rate, 3 / 100 = 0.03, although the block holds four
  // samples.
  EXPECT_TRUE(contains(text, "Usek :  vzorky c. 0 az 3 = 0.03 sec.\r\n")) << text;
  EXPECT_TRUE(contains(text, "Frekvence : 100 Hz\r\n")) << text;
  EXPECT_TRUE(contains(text, "\r\nStatisticke parametry: \r\n\r\nStredni hodnota")) << text;
  EXPECT_FALSE(contains(text, "Delka intervalu")) << "the length line stays on the screen";
  EXPECT_TRUE(contains(text, "Koeficient spicatosti   :        -1.36\r\n\r\n")) << text;
}

TEST_F(StatisticsRun, ProtocolWithoutHeaderOrCancelledAtTheQuestion) {
  setSamples({5, 1, 5, 1, 5});
  // Answering n drops just the header, while Esc gives up the whole protocol. The English y counts
  // as yes too, next to the a of the prompt.
  struct Case {
    const char* answer;
    bool written;
    bool header;
  } cases[] = {{"n", true, false}, {"{Esc}", false, false}, {"y", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // Each case must see its own output, and without this the Esc case would find the text the n
    // case wrote.
    std::filesystem::remove(dir_ + "PROT.TXT");
    plat::ScriptedRun run([] {
      showStatistics();
      return 0;
    });
    run.type(std::string("p{Enter}") + c.answer + "{Esc}");
    ASSERT_TRUE(run.ended());
    const std::string text = protocol();
    EXPECT_EQ(contains(text, "Statisticke parametry: "), c.written) << text;
    EXPECT_EQ(contains(text, "Uloha:  "), c.header) << text;
  }
}

TEST_F(StatisticsRun, AProtocolToACsvFileIsTheTableOfTheResults) {
  setSamples({1, 2, 3, 4});
  // The .csv ending of the device name selects the table form. The header question still comes,
  // and is answered with n below.
  task.protocolDevice = dir_ + "stat.csv";
  plat::ScriptedRun run([] {
    showStatistics();
    return 0;
  });
  run.type("p{Enter}n{Esc}");
  ASSERT_TRUE(run.ended());
  // Binary mode keeps the CR LF pairs on platforms that would translate them, so the line ends can
  // be compared.
  std::ifstream in(dir_ + "stat.csv", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_TRUE(text.starts_with("merak statistics,1\r\n")) << text;
  EXPECT_TRUE(contains(text, "\r\nmean,2.5,MPa\r\n")) << text;
  // Kurtosis has no unit, so its last field stays empty but its comma remains.
  EXPECT_TRUE(contains(text, "\r\nexcess kurtosis,-1.36,\r\n")) << text;
  EXPECT_FALSE(contains(text, "Statisticke parametry")) << text;
}

TEST_F(StatisticsRun, BlocksOfFewerThanThreeSamplesShowNothing) {
  setSamples({1, 2, 3, 4, 5});
  // The block end is inclusive: 0..1 is two samples and opens nothing, 0..2 is three and opens the
  // window.
  for (int32_t end : {1, 2}) {
    SCOPED_TRACE(end);
    task.blockStart = 0;
    task.blockEnd = end;
    plat::ScriptedRun run([] {
      showStatistics();
      return 0;
    });
    EXPECT_EQ(run.ended(), end < 2);
    if (!run.ended()) {
      EXPECT_TRUE(contains(run.screen(), "Delka intervalu         : 3 vzorku"));
      run.type("{Esc}");
    }
  }
}

class StatisticsLog : public StatisticsRun {
 protected:
  void SetUp() override {
    StatisticsRun::SetUp();
    // The channel count is set before the store is laid out, and the samples are written after
    // that, so both channels have their place when they are filled.
    task.adChannelCount = 2;
    layoutSampleStore();
    setSamples({1, 2, 3, 10});
    std::span<int16_t> s2 = channelSamples(2);
    // Channel 2 holds 0, -100, -200 and -300. With zero level 0 and sensitivity 1 its values equal
    // its levels, giving a mean of -150 and a range of 300.
    for (int i = 0; i < 4; ++i) s2[static_cast<std::size_t>(i)] = static_cast<int16_t>(-100 * i);
    task.channelTable[2].zeroLevel = 0;
    task.channelTable[2].sensitivity = 1;
    task.taskRemarks[0] = "2024.01.02-03:04:05 zkouska";
  }
};

TEST_F(StatisticsLog, LineHoldsTheStampAndTheChosenValueOfEveryChannel) {
  // The choices are mean, minimum, maximum and range, for channel 1 thus 4, 1, 10 and 9. The
  // remark fills 20 columns and a blank follows. Fields then stand side by side at their width:
  // with width 2, 9 becomes " 9", while 300 is too wide and gets a blank before it.
  struct Case {
    int16_t value, width, decimals;
    const char* expected;
  } cases[] = {
      {0, 8, 3, "2024.01.02-03:04:05     4.000 -150.000"},
      {1, 8, 1, "2024.01.02-03:04:05       1.0  -300.0"},
      {2, 6, 0, "2024.01.02-03:04:05      10     0"},
      {3, 2, 0, "2024.01.02-03:04:05   9 300"},  // a value as wide as its field keeps a blank
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    statLogSettings.statLogValue = c.value;
    statLogSettings.statLogWidth = c.width;
    statLogSettings.statLogDecimals = c.decimals;
    task.currentChannel = 2;
    // A block of 0..0 stands for the whole record, and the call widens it to 0..3, as the check of
    // blockEnd shows.
    task.blockStart = task.blockEnd = 0;  // the whole record
    EXPECT_EQ(statisticsLogLine(), c.expected);
    // The line covers both channels, yet the channel the user had chosen must be unchanged
    // afterwards.
    EXPECT_EQ(task.currentChannel, 2);
    EXPECT_EQ(task.blockEnd, 3);
  }
}

TEST_F(StatisticsLog, ShortRemarkIsPaddedAndTooFewSamplesSayNoData) {
  task.taskRemarks[0] = "kratka";
  // The block 1..2 has two samples, one short of the three that statistics need. Further down the
  // whole record has two, with the same result.
  task.blockStart = 1;
  task.blockEnd = 2;
  EXPECT_EQ(statisticsLogLine(), padRight("kratka", 20) + "  ...nejsou data");
  task.sampleCount = 2;
  task.blockStart = task.blockEnd = 0;
  EXPECT_EQ(statisticsLogLine(), padRight("kratka", 20) + "  ...nejsou data");
}

TEST_F(StatisticsLog, PrinterLogCopyGoesToARegularFileOnly) {
  task.protocolDevice = "prn";
  statLogSettings.statLogCopyToFile = 1;
  writeStatisticsLog();
  // The second call must append, so that the copy holds the line twice.
  writeStatisticsLog();
  EXPECT_EQ(task.protocolDevice, "prn") << "the stored name keeps its case";
  const std::string copy = fileText(dir_ + kPrinterLogFile);
  EXPECT_EQ(countOf(copy, "2024.01.02-03:04:05     4.000 -150.000\r\n"), 2) << copy;

  // A symbolic link in its place is not followed.
  std::filesystem::remove(dir_ + kPrinterLogFile);
  // The target does not exist, so a write through the link would create it and show up in the
  // check below.
  ASSERT_EQ(::symlink((dir_ + "target.txt").c_str(), (dir_ + kPrinterLogFile).c_str()), 0);
  writeStatisticsLog();
  EXPECT_FALSE(std::filesystem::exists(dir_ + "target.txt"));

  // Only the printer's lines are copied.
  std::filesystem::remove(dir_ + kPrinterLogFile);
  // The copy setting is still on. Only the device has changed, so the line goes to the protocol
  // file and no copy appears.
  task.protocolDevice = dir_ + "PROT.TXT";
  writeStatisticsLog();
  EXPECT_TRUE(contains(protocol(), "2024.01.02-03:04:05"));
  EXPECT_FALSE(std::filesystem::exists(dir_ + kPrinterLogFile));
}

class StationarityRun : public StatisticsRun {
 protected:
  void SetUp() override {
    StatisticsRun::SetUp();
    // 105 samples: ten subintervals of ten alternate around the mean; the last five are high.
    std::vector<int16_t> levels;
    // Even subintervals alternate 0 and 1 with mean 0.5, odd ones 10 and 11 with mean 10.5.
    for (int t = 0; t < 10; ++t)
      for (int i = 0; i < 10; ++i) levels.push_back(static_cast<int16_t>((t % 2 ? 10 : 0) + i % 2));
    // These five samples fit into no subinterval of ten but do raise the base mean: (50 * 0.5 + 50
    // * 10.5 + 5 * 100) / 105 = 1050 / 105 = 10.
    for (int i = 0; i < 5; ++i) levels.push_back(100);
    setSamples(levels);
  }
  static std::unique_ptr<plat::ScriptedRun> open() {
    return std::make_unique<plat::ScriptedRun>([] {
      runStationarityTest(1, task.blockStart, task.blockEnd);
      return 0;
    });
  }
};

TEST_F(StationarityRun, CountsAndRowsOfTenSubintervals) {
  auto run = open();
  ASSERT_FALSE(run->ended());
  // The interval ends at the time of its last sample, 104 / 100 = 1.04 s, while the total length
  // below is the count over the rate, 105 / 100 = 1.05 s.
  EXPECT_TRUE(contains(run->row(6), " Zakladni interval: vzorky c. 0..104 (0..1.04 s.)")) << run->row(6);
  EXPECT_TRUE(contains(run->row(7), " Celkem vzorku: 105 (1.05 s.)"));
  EXPECT_TRUE(contains(run->row(21), "Pocet deleni zakladniho intervalu [ 1..10 ] :  10")) << run->row(21);
  run->type("{Enter}");
  EXPECT_TRUE(contains(run->row(7), "  10 interv. po 10 vzorcich")) << run->row(7);
  EXPECT_TRUE(contains(run->row(12), " 1       0..     9"));
  EXPECT_TRUE(contains(run->row(19), " 8      70..    79"));
  // The tail counts only in the base values: (5 * 0.5 + 5 * 10.5 + 5 * 100) / 105 = 10.
  EXPECT_TRUE(contains(run->row(9), " ( MPa )                  10.000")) << run->row(9);
  // Five means of 10.5 lie above the base mean of 10 and five of 0.5 below it. In the second
  // column the tail raises the base so far that all ten values lie below.
  EXPECT_TRUE(contains(run->row(21), " +/- rozdily proti zakladu:      +  5 / -  5              +  0 / - 10"))
      << run->row(21);
  // Ten means whose signs alternate give nine changes, and the second column, always negative,
  // gives none.
  EXPECT_TRUE(contains(run->row(22), " pocet znamenkovych zmen +-/-+:            9                        0"))
      << run->row(22);
  // Rows 12 to 19 show eight subintervals, so the end of a list of ten starts at number 3.
  run->type("{End}");
  EXPECT_TRUE(contains(run->row(12), " 3      20..    29")) << run->row(12);
  EXPECT_TRUE(contains(run->row(19), "10      90..    99"));
  run->type("{Down}{PgDn}");
  EXPECT_TRUE(contains(run->row(12), " 3      20..    29")) << "the list stops at K - 8";
  run->type("{Up}");
  EXPECT_TRUE(contains(run->row(12), " 2      10..    19"));
  run->type("{Esc}{Esc}");
  EXPECT_TRUE(run->ended());
}

TEST_F(StationarityRun, AlternatingMeansChangeSignAtEveryStep) {
  // Samples 0..99 are exactly the ten subintervals, so the base mean is (0.5 + 10.5) / 2 = 5.5.
  task.blockEnd = 99;  // without the high tail the means alternate round the base mean
  auto run = open();
  run->type("{Enter}");
  EXPECT_TRUE(contains(run->row(9), " ( MPa )                   5.500")) << run->row(9);
  EXPECT_TRUE(contains(run->row(21), "+  5 / -  5")) << run->row(21);
  EXPECT_TRUE(contains(run->row(22), " pocet znamenkovych zmen +-/-+:            9")) << run->row(22);
  run->type("{Esc}{Esc}");
}

TEST_F(StationarityRun, RefusedEntriesAndAStoredNewCount) {
  auto run = open();
  // Refused are a single subinterval, a count above the limit of 10, and text that is no number.
  for (const char* text : {"1", "11", "-"}) {
    SCOPED_TRACE(text);
    run->type(std::string("{Del}{Del}") + text + "{Enter}");
    EXPECT_TRUE(contains(run->screen(), std::string(text) + " - chybne zadani cisla")) << run->screen();
    // The message closes by itself, so the clock is moved just past three seconds before the next
    // entry is typed.
    run->advance(3100);
    EXPECT_FALSE(contains(run->screen(), "chybne zadani"));
  }
  task.taskModified = false;
  run->type("{Del}{Del}5{Enter}");
  // 105 / 5 = 21 samples with no remainder, so the last subinterval printed below ends at 104.
  EXPECT_EQ(task.stationarityDivisions, 5);
  EXPECT_TRUE(task.taskModified);
  EXPECT_TRUE(contains(run->row(7), "  5 interv. po 21 vzorcich")) << run->row(7);
  // The protocol of the list.
  run->type("p{Enter}n");
  run->type("{Esc}{Esc}");
  ASSERT_TRUE(run->ended());
  const std::string text = protocol();
  EXPECT_TRUE(contains(text, "Test stacionarity signalu:\r\n Celkem vzorku: 105 (1.05 s.), 5 interv. po 21 vzorcich\r\n"))
      << text;
  EXPECT_TRUE(contains(text, "\r\n  1       0..    20"));
  EXPECT_TRUE(contains(text, "\r\n  5      84..   104"));
  EXPECT_TRUE(contains(text, " pocet znamenkovych zmen +-/-+:")) << text;
}

TEST_F(StationarityRun, ShortBlocksRefuseEveryCount) {
  task.blockEnd = 18;  // 19 samples: the largest count is 1
  auto run = open();
  // The prompt offers nothing but 1, and a single subinterval is refused as well, so a block this
  // short can only be left with Esc.
  EXPECT_TRUE(contains(run->row(21), "[ 1..1 ] :")) << run->row(21);
  run->type("{Del}{Del}2{Enter}");
  EXPECT_TRUE(contains(run->screen(), "2 - chybne zadani cisla"));
  run->advance(3100);
  run->type("{Esc}");
  EXPECT_TRUE(run->ended());
}

}  // namespace
}  // namespace merak::testing
