// The rainflow menu driven by keys: the tables on the screen and in the protocols, the
// parameter table, and the fatigue-life menu with its result window and protocol.
#include <gtest/gtest.h>

#include "evaluation/fatigue_life.h"
#include "evaluation/rainflow_screen.h"
#include "evaluation_run_fixture.h"

namespace merak::testing {
namespace {

// Opens the menu on channel 1 with a signal small enough to count by hand. The channel record, the
// counted tables and the last hypothesis are globals that the tests read and change directly.
class RainflowRun : public EvaluationRun {
 protected:
  void SetUp() override {
    EvaluationRun::SetUp();
    // Turning points 5, 1, 4, 2, 6 on a user grid -10..10 of 20 levels (w = 1); a flat tail makes
    // the block long enough for the menu without adding a turn.
    std::vector<int16_t> levels{0, 5, 1, 4, 2, 6, -3, 0};
    // 30 samples exceed the minimum of more than 25 that the menu demands.
    levels.resize(30, 0);
    setSamples(levels);
    ChannelRecord& r = task.channelTable[1];
    // The level width is (10 - (-10)) / 20 = 1, so whole sample values fall on levels and the
    // tables show round numbers.
    r.rainflowLevelCount = 20;
    r.rainflowLowLevel = -10;
    r.rainflowHighLevel = 10;
    r.ignoredRange = 0;
    // The hypothesis menu opens on the one used last, so the number of {Down} keys needed depends
    // on this.
    lastHypothesis = 1;
  }
  // The block runs from sample 0 to `end` inclusive: 29 means 30 samples.
  static std::unique_ptr<plat::ScriptedRun> open(int32_t end = 29) {
    return std::make_unique<plat::ScriptedRun>([end] {
      rainflowMenu(1, 0, end);
      return 0;
    });
  }
  // The lines of the protocol after `heading`.
  std::string after(const std::string& heading) const {
    std::string text = protocol();
    std::size_t at = text.find(heading);
    return at == std::string::npos ? std::string() : text.substr(at + heading.size());
  }
};

TEST_F(RainflowRun, MenuOpensOnlyForBlocksOfMoreThan25Samples) {
  auto shortRun = open(24);  // 25 samples
  EXPECT_TRUE(shortRun->ended());
  // The first run is destroyed before the next one is created.
  shortRun.reset();
  auto run = open(25);
  ASSERT_FALSE(run->ended());
  EXPECT_TRUE(contains(run->row(1), " Metoda stekajiciho deste se stredni hodnotou (Rainflow)"));
  EXPECT_TRUE(contains(run->row(25), "Zvol funkci z nabidky ..."));
  EXPECT_TRUE(contains(run->row(14), " Odhady zivotnosti: tah"));
  EXPECT_TRUE(contains(run->row(15), " Ignorovany rozkmit signalu:      0.000 MPa"));
  EXPECT_TRUE(contains(run->row(22), " Hladin (10-100, 0=automat):         20"));
  EXPECT_TRUE(contains(run->row(3), " Rainflow - vysledky dvoupar. "));
  EXPECT_TRUE(contains(run->row(9), " Parametry materialu a rainfl."));
  run->type("{Esc}");
  EXPECT_TRUE(run->ended());
}

TEST_F(RainflowRun, MaximaMinimaScreenAndProtocol) {
  auto run = open();
  // The tables are counted when one is first asked for, not when the menu opens.
  run->type("m");
  EXPECT_TRUE(rainflowTables.countsValid);
  EXPECT_TRUE(contains(run->screen(), " Kanal c. 1 - tah "));
  EXPECT_TRUE(contains(run->screen(), "    Hladina   Cetnost:  maxim / minim v hladine"));
  // The first view shows the highest levels, empty ones too.
  EXPECT_TRUE(contains(run->row(6), "  10.000000 MPa              0       0"));
  // Levels descend by one per row from 10 on row 6, so row 10 shows 10 - 4 = 6, the highest
  // maximum of the signal.
  EXPECT_TRUE(contains(run->row(10), "  6.0000000 MPa              1       0"));
  run->type("{End}");  // down to level 0
  EXPECT_TRUE(contains(run->row(21), " -10.000000 MPa              0       0"));
  // In the table "p" starts the protocol, Enter accepts the offered device and "n" declines the
  // header.
  run->type("p{Enter}n");
  // The protocol leaves out levels where both counts are zero, while the screen shows them.
  EXPECT_EQ(after("    Hladina   Cetnost:  maxim / minim v hladine\r\n"),
            "  6.0000000 MPa              1       0\r\n"
            "  5.0000000 MPa              1       0\r\n"
            "  4.0000000 MPa              1       0\r\n"
            "  2.0000000 MPa              0       1\r\n"
            "  1.0000000 MPa              0       1\r\n");
  EXPECT_TRUE(contains(protocol(), "\r\nTabulka cetnosti maxim a minim signalu pro 2-par rainflow:\r\n"
                                   " Hladina zahrnuje i okoli +/- 0.5 MPa\r\n"));
  // The task line belongs to the header that was declined.
  EXPECT_FALSE(contains(protocol(), "Uloha:"));
  run->type("{Esc}{Esc}");
  EXPECT_TRUE(run->ended());
}

TEST_F(RainflowRun, AmplitudeAndTwoParameterProtocolsWithTheHeader) {
  auto run = open();
  // The same path as for the maxima, but "a" accepts the header this time.
  run->type("ap{Enter}a");
  // The second number adds up the counts from the largest amplitude down: 2 cycles of amplitude 2,
  // then 2 + 1 = 3 with the one of amplitude 1.
  EXPECT_EQ(after("  Amplituda           Cetnost\r\n"),
            "  2.0000000 MPa              2       2\r\n"
            "  1.0000000 MPa              1       3\r\n");
  EXPECT_TRUE(contains(protocol(), "Kanal c. 1  >  tah\r\n"));
  // 30 samples at 100 Hz last 0.3 s.
  EXPECT_TRUE(contains(protocol(), "Vyhodnocovany usek  :  vzorky c. 0 .. 29 = 0.3 sec.\r\n"));
  EXPECT_TRUE(contains(protocol(), "Frekvence vzorkovani     : 100 Hz \r\n"));
  EXPECT_TRUE(contains(protocol(), "Ignorovany amplitudy pod : 0 MPa\r\n"));
  // Start a new protocol, so that the next check sees only what the two-parameter table writes.
  std::filesystem::remove(dir_ + "PROT.TXT");
  run->type("{Esc}r");
  EXPECT_TRUE(contains(run->screen(), " Cetnosti parametru - dvouparametricka Rainflow "));
  EXPECT_TRUE(contains(run->screen(), " Amplitudy a str. hodnoty: MPa "));
  run->type("p{Enter}n");
  // Sorted by mean value downwards. The pair 4 and 2 gives mean 3 and amplitude 1, the pair 5 and
  // 1 gives mean 3 and amplitude 2.
  EXPECT_EQ(after(" Str.hodnota   Amplituda           Cetnost\r\n"),
            "  8.0000000    2.0000000MPa              1\r\n"
            "  3.0000000    1.0000000MPa              1\r\n"
            "  3.0000000    2.0000000MPa              1\r\n");
  // Esc at the header question cancels the protocol.
  std::filesystem::remove(dir_ + "PROT.TXT");
  run->type("p{Enter}{Esc}");
  // The file was deleted just before, so an empty text means that not even a heading was written
  // before the cancel.
  EXPECT_EQ(protocol(), "");
  run->type("{Esc}{Esc}");
  EXPECT_TRUE(run->ended());
}

TEST_F(RainflowRun, EqualUserLimitsSayWhyTheTablesStayEmpty) {
  // Equal limits make the level width (4 - 4) / 20 = 0, so no sample can be assigned to a level.
  task.channelTable[1].rainflowLowLevel = task.channelTable[1].rainflowHighLevel = 4;
  auto run = open();
  for (const char* key : {"r", "a", "m"}) {
    run->type(key);
    EXPECT_TRUE(contains(run->screen(), "Hladiny nemaji platnou stupnici - opravte je v tabulce parametru!"))
        << key;
    // The message comes instead of the table window, not on top of it.
    EXPECT_FALSE(contains(run->screen(), " Kanal c. 1 - tah ")) << key;
    run->type("{Enter}");
    EXPECT_TRUE(contains(run->row(25), "Zvol funkci z nabidky ...")) << key;
  }
  // The fatigue window gives its own reason.
  run->type("o{Enter}");
  EXPECT_TRUE(contains(run->screen(), " Tabulka amplitud nema platnou stupnici."));
  run->type("{Enter}{Esc}{Esc}");
  EXPECT_TRUE(run->ended());
}

TEST_F(RainflowRun, ParameterTableStoresCheckedValuesAndNewIgnoredRangeRecounts) {
  task.taskModified = false;
  auto run = open();
  run->type("a{Esc}");
  ASSERT_TRUE(rainflowTables.countsValid);
  run->type("p");
  // Opening the parameter table already drops the counts, before any value is edited, so the next
  // table is counted anew.
  EXPECT_FALSE(rainflowTables.countsValid);
  EXPECT_TRUE(contains(run->row(25), "\x18 \x19 - pohyb v tabulce, Enter = potvrzeni zmeny") ||
              contains(run->row(25), "\u2191 \u2193 - pohyb v tabulce, Enter = potvrzeni zmeny"));
  // Enter stores the value and moves down one row, so the next number goes to the fatigue limit.
  run->type("-3{Enter}");  // a negative ignored range becomes 0
  EXPECT_EQ(task.channelTable[1].ignoredRange, 0);
  EXPECT_TRUE(task.taskModified);
  run->type("0{Enter}");  // the fatigue limit must be positive
  EXPECT_TRUE(contains(run->screen(), "0 - chybne zadane cislo"));
  run->type("{Enter}");
  // The refused zero leaves the old value in place and the cursor on the same row, where 150 is
  // typed next.
  EXPECT_EQ(task.channelTable[1].fatigueLimit, 200);
  run->type("150{Enter}");
  EXPECT_EQ(task.channelTable[1].fatigueLimit, 150);
  // The cursor is on row 3 after the last Enter; three steps up go over 2 and 1 to row 8.
  run->type("{Up}{Up}{Up}200{Enter}");  // row 8 over the wrap: above 128 is 128
  EXPECT_EQ(task.channelTable[1].rainflowLevelCount, 128);
  // Enter on row 8 wrapped to row 1, so one step up returns to the level count. A number below 10
  // is stored as 0, which means automatic.
  run->type("{Up}5{Enter}");
  EXPECT_EQ(task.channelTable[1].rainflowLevelCount, 0);
  EXPECT_TRUE(contains(run->row(22), " Hladin (10-100, 0=automat):    automat "));
  // Eight steps over eight rows come back to row 1, the ignored range.
  run->type("{Up}{Up}{Up}{Up}{Up}{Up}{Up}{Up}");
  run->type("9{Esc}");  // Esc first undoes the typing, then leaves
  EXPECT_EQ(task.channelTable[1].ignoredRange, 0);
  run->type("{Esc}");
  EXPECT_TRUE(contains(run->row(25), "Zvol funkci z nabidky ..."));
  run->type("{Esc}");
  EXPECT_TRUE(run->ended());
}

TEST_F(RainflowRun, LifeEstimateWarnsRefusesAndWritesTheProtocol) {
  auto run = open();
  run->type("o");
  EXPECT_TRUE(contains(run->row(25), " Vyber hypotezu z nabidky ..."));
  EXPECT_TRUE(contains(run->screen(), " Palmgren-Miner  "));
  // Every counted amplitude lies far below the fatigue limit of 200.
  run->type("{Enter}");
  // The amplitudes are 1 and 2 against a limit of 200, so the share below the limit is 100 %.
  EXPECT_TRUE(contains(run->screen(), " 100% amplitud pod mezi unavy."));
  EXPECT_TRUE(contains(run->screen(), " Predpokladana zivotnost dilce je neomezena."));
  EXPECT_TRUE(contains(run->row(25), " P = protokol odhadu zivotnosti "));
  run->type("p{Enter}n");
  EXPECT_TRUE(contains(protocol(), " Hypoteza Palmgren-Miner:  dilci unavove poskozeni = "));
  EXPECT_TRUE(contains(protocol(), " Predpokladana zivotnost dilce je neomezena.\r\n"));
  run->type("{Esc}");
  // CSN 736205 works with its own exponent; the channel keeps its own.
  task.channelTable[1].woehlerExponent = 5;
  // With the limit at 1 the two cycles of amplitude 2 lie above it, so this estimate has damage to
  // add up.
  task.channelTable[1].fatigueLimit = 1;
  std::filesystem::remove(dir_ + "PROT.TXT");
  // Three steps down from hypothesis 1 select number 4.
  run->type("{Down}{Down}{Down}{Enter}p{Enter}n{Esc}");
  // The protocol shows the exponent of the hypothesis, not the 5 set in the channel, and the
  // channel's value must survive the calculation.
  EXPECT_TRUE(contains(protocol(), " Exponent Wohlerovy krivky :      3.450\r\n"));
  EXPECT_TRUE(contains(protocol(), " Hypoteza CSN 736205:  dilci unavove poskozeni = "));
  EXPECT_EQ(task.channelTable[1].woehlerExponent, 5);
  // The choice is remembered, which is why the next "o{Enter}" reaches the same hypothesis without
  // moving the cursor.
  EXPECT_EQ(lastHypothesis, 4);
  run->type("{Esc}");
  // Its exponent needs nothing from the channel: even none is no refusal.
  task.channelTable[1].woehlerExponent = -1;
  std::filesystem::remove(dir_ + "PROT.TXT");
  run->type("o{Enter}p{Enter}n{Esc}");
  EXPECT_TRUE(contains(protocol(), " Hypoteza CSN 736205:  dilci unavove poskozeni = "));
  EXPECT_EQ(task.channelTable[1].woehlerExponent, -1);
  run->type("{Esc}");
  // An ignored range above every cycle leaves nothing to estimate.
  task.channelTable[1].ignoredRange = 50;
  // The range was changed directly, not through the parameter table that drops the counts, so they
  // have to be dropped here or the old cycles would be used again. The whole signal spans only 6 -
  // (-3) = 9, well under 50.
  rainflowTables.countsValid = false;
  run->type("o{Enter}");
  EXPECT_TRUE(contains(run->screen(), " V souboru existuji pouze amplitudy pod"));
  EXPECT_TRUE(contains(run->screen(), "Hypoteza je pro tato data nepouzitelna!"));
  // Enter closes the message; the two Esc leave the hypothesis menu and then the rainflow menu.
  run->type("{Enter}{Esc}{Esc}");
  EXPECT_TRUE(run->ended());
}

}  // namespace
}  // namespace merak::testing
