// The task parameter dialog driven by keys in virtual time: the series name, the pick rows and
// numbers, the printer set-up on leaving, and the System menu item that opens it.
#include <gtest/gtest.h>

#include <string>

#include "acquisition/task_parameters_dialog.h"
#include "graphs/graph_screen_tools.h"
#include "graphs/hardcopy.h"
#include "platform/scripted_run.h"
#include "shell/main_menu.h"
#include "shell/program.h"
#include "task/task.h"
#include "task/task_settings.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/menu_positions.h"

namespace merak {
namespace {

// Inside the window (rows 2..24, framed) window row r is screen row r + 2.
constexpr int screenRow(int row) { return row + 2; }

// Gives each test the same starting state and resets the task and printer globals afterwards, so
// that settings made in a dialog do not reach the next test. Tests that loop over a table call
// SetUp again for each case.
class TaskParametersRun : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::resetPlatformForScript();
    resetScreenState();
    resetKeyState();
    ASSERT_TRUE(reserveSamplePool(std::size_t{1} << 20));
    resetTask();
    resetHardcopy();
    noteText = "";
    // Cleared last, after the resets, so a flag found set later comes from the dialog.
    task.taskModified = false;
  }
  void TearDown() override {
    resetTask();
    resetHardcopy();
  }
};

TEST_F(TaskParametersRun, TitleIsTheTaskPath) {
  task.taskDir = "/data/mereni/";
  task.taskFileName = "ULOHA";
  {
    plat::ScriptedRun run([] {
      taskParameterDialog();
      return 0;
    });
    EXPECT_NE(run.row(2).find(" /data/mereni/ULOHA "), std::string::npos);
    EXPECT_NE(run.row(screenRow(8)).find(" Ser.mereni a ukladani na disk"), std::string::npos);
    EXPECT_NE(run.row(25).find("Lze zadat retezec, pocet znaku max. 31"), std::string::npos);
    run.type("{Esc}");
    EXPECT_TRUE(run.ended());
  }
  // a path wider than the window keeps its end, the file name
  task.taskDir = "/" + std::string(100, 'd') + "/";
  // ULOHA is still set from above, so directory and name make 102 + 5 = 107 characters, too many
  // for the 78 allowed.
  const std::string title = taskDialogTitle();
  EXPECT_LE(title.size(), 78u);
  EXPECT_EQ(title.substr(0, 4), " ...");
  // The eight characters are the last d of the directory, the separator, the five of ULOHA and the
  // closing space: the cut is made at the front.
  EXPECT_EQ(title.substr(title.size() - 8), "d/ULOHA ");
}

TEST_F(TaskParametersRun, EachRowShowsItsHelpLine) {
  // The order is that of the rows as Down walks them, so entry row - 1 belongs to row. The key
  // sequences in the other tests count on the same order.
  const char* const help[] = {
      " Lze zadat retezec, pocet znaku max. 31",
      " Uchovat datum a cas pocatku mereni v poznamce? [A/N]",
      " Lze zadat retezec, pocet znaku max. 63",
      " Lze zadat retezec, pocet znaku max. 63",
      " Lze zadat retezec, pocet znaku max. 63",
      " Rezim serioveho mereni a automatickeho ukladani dat",
      " Nazev souboru pro ukladani -> bude doplnen extenzi .001,.002,...",
      " Pocet automatickych opakovani mereni v serii po startu mereni.",
      " Zadejte pocatecni index pro automaticke ukladani (1..999).",
      " Poznamka bude vytistena za linkou v tisku dat grafeditoru.",
      " Pocet znaku odsazeni grafu zleva...",
      " Pocet radku odsazeni grafu shora...",
      " Mazat kurzor pri prepnuti grafu na jiny kanal nebo zoomu...",
      " Typ tiskarny pro tisk grafiky, nebo soubor PNG, PDF, SVG ...",
      " Tiskarna je pripojena na rozhrani (tisk i v siti LAN)...",
  };
  plat::ScriptedRun run([] {
    taskParameterDialog();
    return 0;
  });
  for (int row = 1; row <= 15; ++row) {
    // rfind with position 0 matches only at the start of the line, so whatever follows the listed
    // text does not matter.
    EXPECT_EQ(run.row(25).rfind(help[row - 1], 0), 0u) << "row " << row << ": " << run.row(25);
    run.type("{Down}");
  }
  run.type("{Esc}");
  EXPECT_TRUE(run.ended());
}

TEST_F(TaskParametersRun, SeriesNameIsStoredWithoutItsExtension) {
  struct Case {
    const char* keys;
    const char* stored;
    // Each case starts from 5. A newly stored base name sets the index to 0, while a kept or
    // refused name leaves it at 5.
    int16_t index;
    const char* refusal;
  };
  // MERENI.DAT loses .DAT and differs from AUTO, so its index becomes 0. AUTO.001 shortens to
  // AUTO, the name already set, so 5 stays. In pokus/b.v2 only the extension goes and the
  // directory part remains.
  const Case cases[] = {
      {"MERENI.DAT{Enter}", "MERENI", 0, nullptr},
      {"AUTO.001{Enter}", "AUTO", 5, nullptr},  // the same base name keeps the index
      {"pokus/b.v2{Enter}", "pokus/b", 0, nullptr},
      {"#ADC{Enter}", "AUTO", 5, "#ADC ... chybne jmeno"},
      {"../x{Enter}", "AUTO", 5, "../x ... chybne jmeno"},
      {"JINY{Down}", "AUTO", 5, nullptr},  // only Enter stores it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // The framework calls SetUp only once per test. It has to come before the two presets below,
    // because it resets the task.
    SetUp();
    task.seriesFileName = "AUTO";
    task.seriesIndex = 5;
    plat::ScriptedRun run([] {
      taskParameterDialog();
      return 0;
    });
    // Six steps lead from row 1 to row 7, the file name; the help line confirms the place before
    // anything is typed.
    run.type("{Down}{Down}{Down}{Down}{Down}{Down}");
    EXPECT_NE(run.row(25).find("Nazev souboru pro ukladani -> bude doplnen extenzi .001,.002,..."),
              std::string::npos);
    run.type(c.keys);
    if (c.refusal) {
      EXPECT_NE(run.screen().find(c.refusal), std::string::npos);
      // Enter removes the refusal box and Down leaves the field; the old name must survive both.
      run.type("{Enter}{Down}");
    }
    run.type("{Esc}");
    ASSERT_TRUE(run.ended());
    EXPECT_EQ(std::string(task.seriesFileName), c.stored);
    EXPECT_EQ(task.seriesIndex, c.index);
  }
}

// One unbroken walk through the dialog: no step resets anything, so each key string relies on the
// row where the one before left the bar.
TEST_F(TaskParametersRun, EveryRowEditsItsSetting) {
  plat::ScriptedRun run([] {
    taskParameterDialog();
    return 0;
  });
  run.type("{Down}a");
  EXPECT_EQ(task.timeStampOption, 1);
  EXPECT_NE(run.row(screenRow(3)).find(" Datum/cas [jen pro AT]: Ano"), std::string::npos);
  run.type("n");
  EXPECT_EQ(task.timeStampOption, 0);
  // A pick leaves the bar on the date row, which is why n could follow a directly. Four steps from
  // row 2 therefore reach the series mode in row 6.
  run.type("y{Down}{Down}{Down}{Down}k");
  EXPECT_EQ(task.timeStampOption, 1);
  EXPECT_EQ(task.seriesMode, 4);
  // Here the pick of k has already moved the bar to the file name, so one Down reaches the
  // repetitions. Each Enter then stores its field and goes on to the next: index, note, left
  // margin.
  run.type("{Down}12{Enter}3{Enter}poznamka{Enter}5{Enter}");
  EXPECT_EQ(task.seriesRepetitions, 12);
  EXPECT_EQ(task.seriesIndex, 3);
  EXPECT_EQ(std::string(noteText), "poznamka");
  EXPECT_EQ(task.graphLeftMargin, 5);
  run.type("-1{Enter}");
  EXPECT_NE(run.screen().find("-1 -> mensi nez povolene"), std::string::npos);
  // Down leaves the refused -1 behind and the margin stays 0. The next row asks whether to clear
  // the cursor, so n sets keepGraphCursor to 1.
  run.type("{Enter}{Down}n");
  EXPECT_EQ(task.graphTopMargin, 0);
  EXPECT_EQ(task.keepGraphCursor, 1);
  run.type("l");
  // the printer type is applied when the dialog is left
  EXPECT_EQ(getPrinterType(), printer::epson9);
  run.type("3");
  // Ports count from 0, so LPT3 is 2. Unlike the printer type, the port changes as soon as it is
  // picked.
  EXPECT_EQ(hardcopyState.printerPort, 2);
  EXPECT_NE(run.row(screenRow(16)).find(" Tiskarna             : HPLaser "), std::string::npos);
  EXPECT_NE(run.row(screenRow(17)).find(" Rozhrani pro tiskarnu: LPT3 "), std::string::npos);
  run.type("{Esc}");
  ASSERT_TRUE(run.ended());
  EXPECT_EQ(getPrinterType(), printer::hpLaser);
  EXPECT_TRUE(task.taskModified);
}

TEST_F(TaskParametersRun, NewPortOrMarginsAskForANewPageSetUp) {
  struct Case {
    const char* keys;
    bool pending;
  };
  // From the last row, four steps up lead from row 15 to row 11, the left margin. Picking LPT1
  // again changes nothing and so asks for no set-up: what counts is a new value, not the key
  // press.
  const Case cases[] = {
      {"{Esc}", false},
      {"{End}{Up}{Up}{Up}{Up}7{Enter}{Esc}", true},  // left margin
      {"{End}2{Esc}", true},                         // LPT2
      {"{End}1{Esc}", false},                        // LPT1 again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    SetUp();
    // Cleared after SetUp, so a true at the end can only come from the dialog.
    hardcopyState.pclResetPending = false;
    plat::ScriptedRun run([] {
      taskParameterDialog();
      return 0;
    });
    run.type(c.keys);
    ASSERT_TRUE(run.ended());
    EXPECT_EQ(hardcopyState.pclResetPending, c.pending);
  }
}

TEST_F(TaskParametersRun, EnterMarksTheTaskModified) {
  struct Case {
    const char* keys;
    bool modified;
  };
  // Moving between rows is no change, but Enter on a field counts as one even when nothing was
  // typed.
  const Case cases[] = {{"{Esc}", false}, {"{Down}{Up}{Esc}", false}, {"{Enter}{Esc}", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    SetUp();
    plat::ScriptedRun run([] {
      taskParameterDialog();
      return 0;
    });
    run.type(c.keys);
    ASSERT_TRUE(run.ended());
    EXPECT_EQ(task.taskModified, c.modified);
  }
}

TEST_F(TaskParametersRun, SystemMenuOpensIt) {
  menuPositions.mainMenu = 1;
  plat::ScriptedRun run([] { return runProgram({}); });
  run.type("{Enter}s{Enter}");
  EXPECT_NE(run.row(screenRow(2)).find(" Nazev     :"), std::string::npos);
  EXPECT_NE(run.row(screenRow(17)).find(" Rozhrani pro tiskarnu: "), std::string::npos);
  run.type("{Esc}");
  // The first Esc closes only the dialog; the menu it was opened from is still on the screen.
  EXPECT_EQ(run.row(screenRow(2)).find(" Nazev     :"), std::string::npos);
  EXPECT_NE(run.screen().find("Systemove udaje"), std::string::npos);
  run.type("{Esc}");
  // The second Esc does not end the program either, so the run finishes with it still going.
  EXPECT_FALSE(run.ended());
}

}  // namespace
}  // namespace merak
