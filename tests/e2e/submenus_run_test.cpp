// The four submenus of the main menu, driven by keys through the whole program: what each item
// reaches, the acquisition services around them, and the data the measure menu guards.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "platform/scripted_run.h"
#include "platform/text_screen.h"
#include "shell/analysis_menu.h"
#include "shell/main_menu.h"
#include "shell/program.h"
#include "shell/services.h"
#include "task/task.h"
#include "task/task_settings.h"

namespace merak {
namespace {

using plat::ScriptedRun;

// Runs the whole program and steers it by keys from the main menu into the disk, system, measure
// and analysis submenus. Recording functions stand in for the acquisition services, and calls()
// joins what they noted into a string such as "release init 7", so a test can check the order of
// the calls. The measurement function also changes the sample count, which lets tests follow the
// data through start, append, discard and reset. Tests with several cases call SetUp and TearDown
// themselves to get a fresh program for each case.
int program() { return runProgram({}); }

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Attribute letters of columns from..to of a row.
std::string attrs(const ScriptedRun& run, int y, int from, int to) {
  // An attribute takes two characters and columns count from 1, so columns 3 to 15 are 26
  // characters from offset 4.
  return run.rowAttributes(y).substr(static_cast<size_t>(from - 1) * 2,
                                     static_cast<size_t>(to - from + 1) * 2);
}
// Columns from..from + n - 1 of a row as their CP437 bytes.
std::string cells(int y, int from, int n) {
  std::string out;
  // The raw bytes are collected, so a frame character is compared as one byte such as \xB3 and not
  // as UTF-8.
  for (int x = from; x < from + n; ++x) out += static_cast<char>(plat::textScreen().get(x, y).ch);
  return out;
}
// The attribute text of n highlighted cells, to compare with attrs(), where one cell gives two
// characters.
std::string selected(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "0F";
  return s;
}

// The program at its main menu, with the acquisition services writing what they are asked.
class SubmenuRun : public ::testing::Test {
 protected:
  void SetUp() override {
    mainMenuPosition = 1;
    analysisMenuPosition = 1;
    // The notes of an earlier case are dropped, because tests with loops call SetUp more than once
    // on the same object.
    calls_.clear();
    run_.reset();  // one program at a time: the loops below start it again
    run_ = std::make_unique<ScriptedRun>(program);
    run_->type("{Enter}");
    // The recorders are installed once the program stands at its main menu, so the strings the
    // tests expect start with the first menu action.
    AcquisitionServices& s = acquisitionServices();
    s.initConverter = [this] { calls_.push_back("init"); };
    s.releaseConverter = [this] { calls_.push_back("release"); };
    s.runMeasurement = [this] {
      calls_.push_back("run");
      // A value of 0 discards the held samples before measuring, and any other value appends to
      // them.
      if (task.resetBeforeStart == 0) task.sampleCount = 0;
      // The mark goes to the first free place, so it must be written before the count grows. The
      // extremes scanned later find it as their maximum.
      if (measuredSamples_ > 0) channelSamples(1)[static_cast<size_t>(task.sampleCount)] = 1234;
      task.sampleCount += measuredSamples_;
    };
    // The numbers in the expected strings are the kinds passed here.
    s.converterAction = [this](int kind) { calls_.push_back(std::to_string(kind)); };
  }
  void TearDown() override {
    // The program ends first, while the services it may call still exist. Their functions hold
    // this fixture's pointer, so they are unbound before it is destroyed.
    run_.reset();
    plat::keyboard().setKeyPressHook(nullptr);
    bindIdleAcquisitionServices();
    // Some tests switch to discarding, and the setting would otherwise carry over into the next
    // test.
    task.resetBeforeStart = 1;
  }
  std::string calls() const {
    std::string out;
    for (const auto& c : calls_) out += (out.empty() ? "" : " ") + c;
    return out;
  }
  ScriptedRun& run() { return *run_; }

  std::unique_ptr<ScriptedRun> run_;
  std::vector<std::string> calls_;
  // The number of samples a simulated run adds. Zero plays a run that was cancelled before it
  // measured anything.
  int32_t measuredSamples_ = 0;
};

TEST_F(SubmenuRun, DiskMenuStopsTheAcquisitionAroundItsWork) {
  run().type("d");
  // The converter is released on entry and stays so while the menu is open. It is set up again
  // when the menu is left, as the calls after Esc show.
  EXPECT_EQ(calls(), "release");
  EXPECT_EQ(cells(3, 3, 13), "Cti ulohu    ");
  EXPECT_EQ(cells(13, 3, 13), "Formaty exp. ");
  EXPECT_EQ(cells(14, 3, 13), "foRmaty imp. ");
  EXPECT_EQ(cells(15, 3, 13), "Konec        ");
  EXPECT_EQ(attrs(run(), 3, 3, 15), selected(13));
  EXPECT_TRUE(contains(run().row(25), " Sluzby obsluhy diskovych souboru - vyber z nabidky ..."));
  run().type("{Up}");  // wraps to the last item
  EXPECT_EQ(attrs(run(), 15, 3, 15), selected(13));
  run().type("{Down}");  // and back to the first
  EXPECT_EQ(attrs(run(), 3, 3, 15), selected(13));
  run().type("{Esc}");
  EXPECT_EQ(calls(), "release init 7");
  EXPECT_FALSE(run().ended());
  EXPECT_TRUE(contains(run().row(25), "Konfigurace: vyber cinnost z nabidky ..."));
  EXPECT_EQ(cells(3, 1, 12), "\xB3 Uloha    :");
}

TEST_F(SubmenuRun, DiskMenuUSavesAtOnce) {
  run().type("d");
  run().type("u");  // the first capital U: "Uloz ulohu", acting without Enter
  EXPECT_TRUE(contains(run().screen(), " Adresar a jmeno konfigurace pro ulozeni do souboru "));
  EXPECT_EQ(calls(), "release");  // still inside the menu
  run().type("{Esc}");             // leaves the save dialog: back in the list on its item
  // Row 4 is the item that U selected, so the highlight stays there after the dialog closes.
  EXPECT_EQ(attrs(run(), 4, 3, 15), selected(13));
  run().type("{Esc}");
  EXPECT_EQ(calls(), "release init 7");
}

TEST_F(SubmenuRun, ItemsOpenTheirOwnersScreens) {
  const struct {
    const char* keys;
    const char* status;  // the owner's status line
  } cases[] = {
      {"dc", "Cteni konfigurace a dat z diskoveho souboru ..."},
      {"du", "Zapisuje soucasnou konfiguraci a data do diskoveho souboru ..."},
      {"da", "Prohlizeni adresare disku ..."},
      {"dz", "Vybrane soubory lze zrusit pomoci Enter"},
      {"sp", "Vyber vystupniho zarizeni pro protokol."},
      {"st", "Vyber triggerovany kanal ze seznamu ..."},
  };
  for (const auto& c : cases) {
    // The test framework has already called SetUp once and will call TearDown again at the end, so
    // both must bear being repeated.
    SetUp();
    run().type(c.keys);
    EXPECT_TRUE(contains(run().row(25), c.status)) << c.keys << ": " << run().row(25);
    TearDown();
  }
}

TEST_F(SubmenuRun, DiskMenuKonecQuitsTheProgram) {
  // Up wraps from the first item to the last, Konec, and Enter then ends the program.
  run().type("d{Up}{Enter}");
  EXPECT_TRUE(run().ended());
  EXPECT_EQ(run().exitCode(), 0);
}

TEST_F(SubmenuRun, NewTaskAsksToSaveAModifiedTask) {
  struct Case {
    const char* answer;
    bool replaced;
  };
  // a: the save dialog opens; leaving it with Esc saves nothing, which cancels too
  for (Case c : {Case{"{Esc}", false}, Case{"n", true}, Case{"a{Esc}", false}}) {
    SetUp();
    task.taskName = "Mereni mostu";
    task.taskModified = true;
    run().type("dn");
    EXPECT_TRUE(contains(run().row(17), "Soucasna uloha neni ulozena. Ulozit? [a/n]")) << c.answer;
    run().type(c.answer);
    // "Initial set" is the name of a new task, so it shows whether the old one was replaced.
    EXPECT_EQ(std::string(task.taskName), c.replaced ? "Initial set" : "Mereni mostu") << c.answer;
    // a new task leaves the menu; a cancelled one stays in it
    EXPECT_EQ(contains(run().row(25), "Konfigurace:"), c.replaced) << c.answer;
    TearDown();
  }
}

TEST_F(SubmenuRun, SystemMenuConverterItemRestartsTheAcquisition) {
  run().type("s");
  EXPECT_EQ(cells(3, 8, 19), "Systemove udaje    ");
  EXPECT_EQ(cells(11, 8, 19), "Kompletni tisk gr. ");
  EXPECT_TRUE(contains(run().row(25), " Sluzby obsluhy systemovych parametru ..."));
  run().type("a");  // "Ad prevodnik"
  // The converter is released before action 1 and set up again after it, followed by action 7. The
  // item of the same name in the measure menu gives the same sequence.
  EXPECT_EQ(calls(), "release 1 init 7");
  EXPECT_TRUE(contains(run().row(25), "Sluzby obsluhy systemovych parametru"));  // repeated
  EXPECT_EQ(attrs(run(), 9, 8, 26), selected(19));
  run().type("{Esc}");
  EXPECT_TRUE(contains(run().row(25), "Konfigurace:"));
}

TEST_F(SubmenuRun, MeasureMenuStartsAMeasurementAndPreparesItsData) {
  measuredSamples_ = 100;
  run().type("m");
  // Entering the measure menu calls actions 8 and 5, and leaving it calls 9. The converter is not
  // released here, unlike in the disk menu.
  EXPECT_EQ(calls(), "8 5");
  EXPECT_EQ(cells(3, 25, 14), "Start         ");
  EXPECT_EQ(cells(8, 25, 14), "Cislicovy m.  ");
  run().type("s");
  EXPECT_EQ(calls(), "8 5 run");
  EXPECT_EQ(task.sampleCount, 100);
  EXPECT_EQ(task.dataValid, 1);
  EXPECT_TRUE(task.taskModified);
  EXPECT_EQ(task.blockStart, 0);
  // The block is set to the whole new record, and its end is inclusive: 100 samples give 0..99.
  EXPECT_EQ(task.blockEnd, 99);
  EXPECT_TRUE(contains(run().row(21), "namereno 100 vz./kan."));  // the main screen redrawn
  // The extremes are not scanned while the menu is open, so the maximum keeps its old value until
  // Esc.
  EXPECT_EQ(task.channelTable[1].dataMax, 4096);
  run().type("{Esc}");
  EXPECT_EQ(calls(), "8 5 run 9");
  // leaving after a measurement scans the extremes of the new samples
  EXPECT_EQ(task.channelTable[1].dataMax, 1234);
  // The simulated run writes the single value 1234, and the other 99 samples read as 0.
  EXPECT_EQ(task.channelTable[1].dataMin, 0);
}

TEST_F(SubmenuRun, MeasureMenuItemsReachTheConverterDialogs) {
  const struct {
    const char* keys;
    const char* calls;
  } cases[] = {
      {"n{Esc}", "8 5 6 9"},                    // Nastaveni
      {"a{Esc}", "8 5 release 1 init 7 9"},     // Ad prevodnik
      {"{Down}{Down}{Down}{Enter}{Esc}", "8 5 6 9"},
      {"{Esc}", "8 5 9"},                       // no measurement: no extremes scanned
  };
  for (const auto& c : cases) {
    SetUp();
    // The samples would never give 777, so finding it again after Esc proves that no scan took
    // place.
    task.channelTable[1].dataMax = 777;
    run().type(std::string("m") + c.keys);
    EXPECT_EQ(calls(), c.calls) << c.keys;
    EXPECT_EQ(task.channelTable[1].dataMax, 777) << c.keys;
    EXPECT_TRUE(contains(run().row(25), "Konfigurace:")) << c.keys;
    TearDown();
  }
}

TEST_F(SubmenuRun, ACancelledRunAfterDiscardingLeavesNoValidData) {
  task.sampleCount = 500;
  task.dataValid = 1;
  // Without this the run would append and the 500 held samples would survive. With it the count
  // falls to 0, and the data must lose their valid mark although nothing was measured.
  task.resetBeforeStart = 0;  // the run discards the held samples, then measures none
  run().type("ms");
  EXPECT_EQ(calls(), "8 5 run");
  EXPECT_EQ(task.sampleCount, 0);
  EXPECT_EQ(task.dataValid, 0);
  EXPECT_TRUE(task.taskModified);
}

TEST_F(SubmenuRun, StartWithAnotherRateRestartsTheAcquisitionFirst) {
  // The rate no longer matches the one the acquisition was started with, so it is released and set
  // up again before the run.
  task.excitationRate = 1000;
  run().type("ms");
  EXPECT_EQ(calls(), "8 5 release init 7 run");
}

TEST_F(SubmenuRun, StartWithFullChannelsAppendingRefuses) {
  // A paragraph is 16 bytes and so holds eight 16-bit samples. This count therefore fills the
  // channel to its last place.
  task.sampleCount = static_cast<int32_t>(8 * task.sampleStore.paragraphsPerAdChannel);
  task.dataValid = 1;
  run().type("ms");
  EXPECT_TRUE(contains(run().row(17), "   Pamet zaplnena!!! "));
  // Any key closes the message, and the program is back in the measure menu, so the later start
  // needs just "s" without "m".
  run().type("x");
  EXPECT_EQ(calls(), "8 5");  // nothing measured
  // A refused start changes no data and must not mark the task as modified.
  EXPECT_FALSE(task.taskModified);
  // discarding the old samples first makes room again
  task.resetBeforeStart = 0;
  run().type("s");
  EXPECT_EQ(calls(), "8 5 run");
}

TEST_F(SubmenuRun, AMeasurementThatFillsTheMemorySaysSo) {
  // One run fills the channel exactly. The message then follows the measurement instead of
  // preventing it, and the samples are kept, as the block end shows.
  measuredSamples_ = static_cast<int32_t>(8 * task.sampleStore.paragraphsPerAdChannel);
  run().type("ms");
  EXPECT_TRUE(contains(run().row(17), "   Pamet zaplnena!!! "));
  run().advance(3100);  // the box closes by itself after 3 s
  EXPECT_FALSE(contains(run().row(17), "Pamet zaplnena"));
  EXPECT_EQ(task.blockEnd, measuredSamples_ - 1);
}

TEST_F(SubmenuRun, ResetDataAsksOnlyWhenSamplesAreHeld) {
  run().type("mr");  // no samples: no question, still in the menu
  EXPECT_FALSE(contains(run().screen(), "Opravdu zrusit data?"));
  EXPECT_EQ(attrs(run(), 5, 25, 38), selected(14));
  EXPECT_EQ(task.sampleCount, 0);
  task.sampleCount = 500;
  task.dataValid = 1;
  run().type("r");
  EXPECT_TRUE(contains(run().row(17), "Opravdu zrusit data? [a/n]"));
  // Answering n keeps the samples. The menu stays open, so r can be typed again at once.
  run().type("n");
  EXPECT_EQ(task.sampleCount, 500);
  run().type("r");
  run().type("a");
  // The count and the valid mark must be cleared together, since other code may look at either.
  EXPECT_EQ(task.sampleCount, 0);
  EXPECT_EQ(task.dataValid, 0);
}

TEST_F(SubmenuRun, AnalysisMenuBarStartsAtAValidPosition) {
  const std::string bar =
      " Filtr Spektrum sTatistika staCionarita Data Graf Hranice Zrusit Rainflow hIsto";
  // Positions run from 1 to 10, so 0 and 11 lie just outside and fall back to 1, while 4 is kept.
  for (int start : {0, 11, 4}) {
    SetUp();
    // This must follow SetUp, which sets the position to 1.
    analysisMenuPosition = start;
    run().type("a");
    EXPECT_EQ(run().row(1), bar + " ");
    if (start == 4) {
      EXPECT_EQ(attrs(run(), 1, 28, 39), selected(12)) << start;  // staCionarita
    } else {
      EXPECT_EQ(attrs(run(), 1, 2, 6), selected(5)) << start;  // Filtr
      EXPECT_EQ(analysisMenuPosition, 1);
    }
    EXPECT_EQ(run().row(25), " Analyza: \u2191\u2193  volba kanalu   Enter" + std::string(36, ' ') +
                                 " Esc=konec");
    TearDown();
  }
}

TEST_F(SubmenuRun, AnalysisMenuArrowsMoveTheBarAndWrap) {
  run().type("a{Left}");  // from 1 to 10
  EXPECT_EQ(attrs(run(), 1, 75, 79), selected(5));
  // From position 10 the first Right wraps to 1, and the next two lead to 2 and 3.
  run().type("{Right}{Right}{Right}");
  EXPECT_EQ(analysisMenuPosition, 3);
  EXPECT_EQ(attrs(run(), 1, 17, 26), selected(10));  // sTatistika
  run().type("{Esc}");
  EXPECT_TRUE(contains(run().row(25), "Konfigurace:"));
  EXPECT_EQ(analysisMenuPosition, 3);  // kept for the next visit
}

TEST_F(SubmenuRun, AnalysisHotLetterOpensTheBlockDialog) {
  task.sampleCount = 1000;
  task.dataValid = 1;
  run().type("a");
  run().type("h");  // acts as Enter
  EXPECT_TRUE(contains(run().screen(), " Hranice bloku signalu "));
  // The hot letter also moves the bar, to the seventh item, so the position is right once the
  // dialog closes.
  EXPECT_EQ(analysisMenuPosition, 7);
  run().type("{Esc}");
  EXPECT_FALSE(contains(run().screen(), " Hranice bloku signalu "));
  EXPECT_TRUE(contains(run().row(25), "Analyza:"));
}

TEST_F(SubmenuRun, BlockDialogCountsTimeAtTheChannelsRate) {
  // 1000 samples last 1000 / 500 = 2 s at the first rate and 1000 / 250 = 4 s at the second.
  for (double rate : {500.0, 250.0}) {
    SetUp();
    task.sampleCount = 1000;
    task.dataValid = 1;
    task.sampleRate = rate;
    run().type("ah");
    // The row is found by its label, so the test does not depend on where the dialog stands on the
    // screen.
    std::string total;
    for (int y = 1; y <= 25; ++y)
      if (contains(run().row(y), "Celkova delka:")) total = run().row(y);
    // 1000 samples, 1 / rate seconds apart
    const std::string seconds = rate == 500.0 ? " 2" : " 4";
    EXPECT_TRUE(contains(total, seconds + " ")) << total;
    EXPECT_TRUE(contains(total, " sec.")) << total;
    EXPECT_TRUE(contains(total, "1000")) << total;
    TearDown();
  }
}

TEST_F(SubmenuRun, BlockDialogWithoutDataOnlySaysSo) {
  run().type("ah");
  EXPECT_TRUE(contains(run().screen(), "Nejsou data v pameti, nelze stanovit hranice."));
  // The message goes away after about three seconds without a key, and the analysis menu is active
  // again.
  run().advance(3100);
  EXPECT_TRUE(contains(run().row(25), "Analyza:"));
}

}  // namespace
}  // namespace merak
