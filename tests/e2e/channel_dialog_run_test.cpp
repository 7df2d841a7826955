// The channel parameter dialog driven by keys in virtual time: calibration by two points, the
// trigger fields, colour and presentation, text fields, the keys that leave it and Ctrl T.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "acquisition/channel_dialog.h"
#include "platform/scripted_run.h"
#include "shell/channel_table.h"
#include "shell/main_menu.h"
#include "shell/program.h"
#include "task/task.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace merak {
namespace {

// Inside the window (rows 2..24, framed) field row r is screen row r + 2.
constexpr int screenRow(int fieldRow) { return fieldRow + 2; }

// Drives the channel parameter dialog by typed keys and checks what it shows, which key it returns
// and what it leaves in the global task. A test prepares the task, starts the dialog inside a
// scripted run, types, and reads the screen while the dialog is still waiting for input. The
// returned key is filled in only when the dialog ends, so run.ended() is asserted before it is
// compared. Tests with a table of cases call SetUp again for each case, so SetUp has to be
// repeatable and must reset whatever an earlier case changed.
class ChannelDialogRun : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::resetPlatformForScript();
    resetScreenState();
    resetKeyState();
    ASSERT_TRUE(reserveSamplePool(std::size_t{1} << 20));
    resetTask();
    task.adChannelCount = 3;
    // With mode 0 no channel has trigger fields, so a test that needs them sets the mode itself
    // before it opens the dialog.
    task.triggerMode = 0;
    task.triggerChannel = 1;
    // Cleared last among the task settings, so a true value after the run comes from the dialog
    // and not from the preparation.
    task.taskModified = false;
    // This global remembers the field between dialogs; without the reset a test would start where
    // the previous one stopped.
    channelDialogField = 1;
  }
  void TearDown() override {
    resetTask();
  }

  // C1 at level 1000 = 0, C2 at level 3000 = 5.
  static void calibrate(int ch) {
    ChannelRecord& r = task.channelTable[ch];
    r.cal1Level = 1000;
    r.cal2Level = 3000;
    r.zeroLevel = 1000;
    // Fits the levels above: (1000 - 1000) * 0.0025 = 0 and (3000 - 1000) * 0.0025 = 5. Change one
    // of the four values and the others must follow, since the trigger and Ctrl T tests count on 0
    // and 5.
    r.sensitivity = 0.0025;
  }

  // Runs the dialog on ch from field; the keys are typed, then the test looks.
  struct Dialog {
    // The dialog moves this number as the cursor moves, so a test can read the current field from
    // it even after the dialog has ended.
    int field;
    uint8_t result = 0;
    // Must stay the last member: its function writes to field and result through this, so both
    // have to be initialised before the run is built and must outlive it.
    plat::ScriptedRun run;
    Dialog(int ch, int startField)
        : field(startField), run([this, ch] {
            result = channelParameterDialog(ch, field, kChannelDialogExitKeys);
            return 0;
          }) {}
  };
};

// Fields 9 and 10 take the levels of C1 and C2, 11 and 12 their physical values. The sensitivity
// is the difference of values over the difference of levels: in the second case (5 - 0) / (3000 -
// 1000) = 0.0025 with the zero at 1000. Equal levels or equal values give no solution. The 4076 of
// the last case is what C1 is worth at the start, (2048 - 10) * 2.
TEST_F(ChannelDialogRun, CalibrationIsSolvedAfterEachPoint) {
  struct Case {
    int startField;
    double startSensitivity;
    int32_t startZero;
    const char* keys;
    double sensitivity;
    int32_t zero;
    const char* message;
  };
  const Case cases[] = {
      {9, 1.0, 5, "0{Enter}4096{Enter}0{Enter}10{Enter}", 10.0 / 4096, 0, nullptr},
      {9, 1.0, 5, "1000{Enter}3000{Enter}0{Enter}5{Enter}", 0.0025, 1000, nullptr},
      // C2 moved onto C1 (level 2048): the calibration stays as it was
      {10, 2.0, 10, "2048{Enter}", 2.0, 10, "Hodnoty cejchu 1 a 2 jsou totozne - nelze resit meritko "},
      // C2 given the physical value of C1 (4076): the neutral calibration
      {12, 2.0, 10, "4076{Enter}", 1.0, 0, "Fyzikalni hodn. cejchu 1 a 2 totozne - nelze resit meritko"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // The fixture's own SetUp ran only once for the whole test, so each case asks for a fresh task
    // before it sets its starting calibration.
    SetUp();
    task.channelTable[1].sensitivity = c.startSensitivity;
    task.channelTable[1].zeroLevel = c.startZero;
    Dialog d(1, c.startField);
    d.run.type(c.keys);
    if (c.message) {
      EXPECT_NE(d.run.screen().find(c.message), std::string::npos);
      // The message waits for a key of its own; only after this Enter do further keys reach the
      // dialog.
      d.run.type("{Enter}");
      EXPECT_EQ(d.run.screen().find(c.message), std::string::npos);
    } else {
      EXPECT_EQ(d.run.screen().find("nelze resit meritko"), std::string::npos);
    }
    d.run.type("{Esc}");
    ASSERT_TRUE(d.run.ended());
    EXPECT_EQ(d.result, key::esc);
    EXPECT_DOUBLE_EQ(task.channelTable[1].sensitivity, c.sensitivity);
    EXPECT_EQ(task.channelTable[1].zeroLevel, c.zero);
    // Holds for the refused points too: the task counts as modified even where the calibration
    // stayed as it was.
    EXPECT_TRUE(task.taskModified);
  }
}

TEST_F(ChannelDialogRun, SensitivityKeepsTheZeroAndZeroIsRefused) {
  Dialog d(1, 7);
  d.run.type("2{Enter}");
  EXPECT_EQ(task.channelTable[1].sensitivity, 2.0);
  // A new sensitivity turns the line about the zero level, so the physical values of both points
  // are recalculated while their levels stay at 2048 and 4096.
  EXPECT_EQ(task.channelTable[1].zeroLevel, 0);
  // C1 at level 2048 is now worth 4096, C2 at 4096 is worth 8192
  EXPECT_NE(d.run.row(screenRow(9)).find("hl. = 4096 "), std::string::npos);
  EXPECT_NE(d.run.row(screenRow(10)).find("hl. = 8192 "), std::string::npos);
  // A sensitivity of 0 would make all levels worth the same, so it is refused with a message and
  // the 2.0 entered before survives.
  d.run.type("{Up}0{Enter}");
  EXPECT_NE(d.run.screen().find("0 -> chybne zadane cislo"), std::string::npos);
  d.run.type("{Enter}{Down}{Esc}");
  ASSERT_TRUE(d.run.ended());
  EXPECT_EQ(task.channelTable[1].sensitivity, 2.0);
}

// Both conditions are needed: the dialog's channel is the trigger channel and the mode is not 0.
// The last two cases break one condition each.
TEST_F(ChannelDialogRun, TriggerFieldsAppearOnlyOnTheTriggerChannelWithABand) {
  struct Case {
    int ch, triggerChannel, triggerMode;
    bool fields;
  };
  const Case cases[] = {{2, 2, 1, true}, {2, 2, 2, true}, {2, 2, 0, false}, {1, 2, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.ch << " " << c.triggerChannel << " " << c.triggerMode);
    SetUp();
    task.triggerChannel = static_cast<int16_t>(c.triggerChannel);
    task.triggerMode = static_cast<int16_t>(c.triggerMode);
    Dialog d(c.ch, 1);
    EXPECT_EQ(d.run.row(screenRow(14)).find(" Trigger T0:") != std::string::npos, c.fields);
    EXPECT_EQ(d.run.row(screenRow(15)).find(" Trigger T1:") != std::string::npos, c.fields);
    // Up from the first field wraps to the last one
    d.run.type("{Up}");
    // Fields 17 to 20 exist only with the trigger rows, so the wrap from field 1 ends on 20 with
    // them and on 16 without.
    EXPECT_EQ(d.field, c.fields ? 20 : 16);
    d.run.type("{Down}{PgDn}");
    ASSERT_TRUE(d.run.ended());
    EXPECT_EQ(d.field, 1);
  }
}

// Fields 17 and 18 take the levels of T0 and T1, 19 and 20 the same limits as physical values. A
// value is turned into a level through the calibration: 1 becomes 1000 + 1 / 0.0025 = 1400, and 5
// becomes 3000. Either way of entry is held to the level range, so 20 is refused as a value and
// 4097 as a level.
TEST_F(ChannelDialogRun, TriggerLevelsByLevelOrByPhysicalValue) {
  task.triggerChannel = 1;
  task.triggerMode = 1;
  calibrate(1);
  Dialog d(1, 19);
  d.run.type("1{Enter}");
  EXPECT_EQ(task.channelTable[1].trigger0Level, 1400);
  d.run.type("5{Enter}");
  EXPECT_EQ(task.channelTable[1].trigger1Level, 3000);
  // levels 0..4096 are worth -2.5..7.74
  d.run.type("{Up}{Up}20{Enter}");
  EXPECT_NE(d.run.screen().find("20 -> vetsi nez povolene"), std::string::npos);
  d.run.type("{Enter}{Up}{Up}4097{Enter}");
  EXPECT_NE(d.run.screen().find("4097 -> vetsi nez povolene"), std::string::npos);
  // After the refusal the cursor leaves the field and comes back, so 1500 is typed into a fresh
  // entry.
  d.run.type("{Enter}{Down}{Up}1500{Enter}{Esc}");
  ASSERT_TRUE(d.run.ended());
  EXPECT_EQ(task.channelTable[1].trigger0Level, 1500);
  EXPECT_EQ(task.channelTable[1].trigger1Level, 3000);
}

TEST_F(ChannelDialogRun, ColourAndPresentationChangeWithTheArrows) {
  Dialog d(1, 15);
  d.run.type("{Right}");
  EXPECT_EQ(task.channelTable[1].colour, 9);
  EXPECT_NE(d.run.row(screenRow(12)).find(" Barva     : Modra "), std::string::npos);
  // Two steps back from 9 arrive at 14, which shows that the colours form a ring.
  d.run.type("{Left}{Left}");
  EXPECT_EQ(task.channelTable[1].colour, 14);
  EXPECT_NE(d.run.row(screenRow(12)).find(" Barva     : Zluta "), std::string::npos);
  EXPECT_NE(d.run.screen().find("Sipka vlevo / vpravo meni barvu grafiky"), std::string::npos);
  d.run.type("{Down}{Right}");
  EXPECT_EQ(task.channelTable[1].decibels, 1);
  EXPECT_NE(d.run.row(screenRow(13)).find(" Decibely  : Ano"), std::string::npos);
  // Row 6 belongs to another field, yet it has to follow the switch to decibels at once.
  EXPECT_NE(d.run.row(screenRow(6)).find(" dB"), std::string::npos);
  EXPECT_NE(d.run.screen().find("Sipka vlevo / vpravo meni prezentaci"), std::string::npos);
  d.run.type("{Esc}");
  ASSERT_TRUE(d.run.ended());
  EXPECT_TRUE(task.taskModified);
}

// The name is dropped when the field is left with Down, while a remark left the same way is kept.
// Up drops a remark as well, so the direction matters.
TEST_F(ChannelDialogRun, TextsAreKeptOnEnterAndRemarksAlsoOnDown) {
  struct Case {
    int field;
    const char* keys;
    const char* expected;
  };
  const Case cases[] = {
      {1, "Sila{Enter}", "Sila"},
      {1, "Sila{Down}", ""},
      {2, "prvni{Down}", "prvni"},
      {4, "treti{Up}", ""},
      {5, "kN{Enter}", "kN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    SetUp();
    Dialog d(1, c.field);
    // The hint on the bottom row states the length limit of the field under the cursor: 31 for the
    // name, 63 for a remark, 9 for the unit.
    EXPECT_NE(d.run.row(25).find(c.field == 5 ? "pocet znaku max. 9" : c.field == 1 ? "pocet znaku max. 31"
                                                                                    : "pocet znaku max. 63"),
              std::string::npos);
    d.run.type(c.keys);
    if (c.field == 5) {
      // The new unit is already used on the sensitivity's row while the dialog is still open.
      EXPECT_NE(d.run.row(screenRow(7)).find(" kN "), std::string::npos);
    }
    d.run.type("{Esc}");
    ASSERT_TRUE(d.run.ended());
    const ChannelRecord& r = task.channelTable[1];
    const std::string got = c.field == 1   ? std::string(r.name)
                            : c.field == 2 ? std::string(r.remark1)
                            : c.field == 4 ? std::string(r.remark3)
                                           : std::string(r.unit);
    EXPECT_EQ(got, c.expected);
  }
}

TEST_F(ChannelDialogRun, LeavingKeysAreReturnedAndTheFieldSurvives) {
  struct Case {
    const char* key;
    uint8_t code;
  };
  const Case cases[] = {{"{PgDn}", key::pgDn}, {"{PgUp}", key::pgUp}, {"{Ctrl-T}", kTakeLevelKey},
                        {"{Esc}", key::esc}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    SetUp();
    Dialog d(1, 1);
    d.run.type("{Down}{Down}");
    d.run.type(c.key);
    ASSERT_TRUE(d.run.ended());
    EXPECT_EQ(d.result, c.code);
    // Two steps down from field 1 give 3, and leaving by any of these keys must not move it, so
    // that the next dialog can open on the same field.
    EXPECT_EQ(d.field, 3);
  }
}

// The signal view is replaced by a function that notes the channel and returns a level. On field
// 10 or 12 that level becomes C2's, stored as a whole number, and the sensitivity is solved again:
// 5 / (3500 - 1000) = 0.002. A hugely negative level stands for a view left without a choice and
// changes nothing.
TEST_F(ChannelDialogRun, CtrlTTakesTheLevelChosenInTheSignalView) {
  struct Case {
    int ch, field;
    double level;
    bool viewOpened;
    int32_t cal2;
  };
  const Case cases[] = {
      {1, 10, 3500.2, true, 3500},
      {1, 12, 3500.2, true, 3500},
      {1, 10, -1e10, true, 3000},  // left with Esc
      {1, 7, 3500.0, false, 3000},  // the sensitivity takes no level
      {0, 10, 3500.0, false, 3000},  // an excitation channel is not measured
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "channel " << c.ch << " field " << c.field);
    SetUp();
    task.daChannelCount = 1;
    calibrate(c.ch);
    channelDialogField = c.field;
    std::vector<int> opened;
    uint8_t result = 0;
    plat::ScriptedRun run([&] {
      result = runChannelParameterDialog(c.ch, [&](int ch) {
        opened.push_back(ch);
        return c.level;
      });
      return 0;
    });
    run.type("{Ctrl-T}");
    ASSERT_TRUE(run.ended());
    EXPECT_EQ(result, kTakeLevelKey);
    // An empty list proves that the view was not called at all, which an unchanged level alone
    // would not show.
    EXPECT_EQ(opened, c.viewOpened ? std::vector<int>{c.ch} : std::vector<int>{});
    const ChannelRecord& r = task.channelTable[c.ch];
    EXPECT_EQ(r.cal2Level, c.cal2);
    // C1 and C2 keep their physical values 0 and 5
    EXPECT_NEAR(linearPhysical(r, r.cal1Level), 0.0, 1e-9);
    EXPECT_NEAR(linearPhysical(r, r.cal2Level), 5.0, 1e-9);
    EXPECT_EQ(channelDialogField, c.field);
  }
}

TEST_F(ChannelDialogRun, ChannelTableParametryOpensTheDialog) {
  mainMenuPosition = 1;
  channelMenuPosition = 1;
  plat::ScriptedRun run([] { return runProgram({}); });
  run.type("{Enter}kp");
  // The channel number is read from the task because the program's start-up decides which channel
  // is current.
  EXPECT_NE(run.row(2).find(" Vstupni kanal AD " + std::to_string(task.currentChannel) + " "),
            std::string::npos);
  EXPECT_NE(run.row(1).find(" [Ctrl T] testuje cejchovni a triggerove hodnoty merenim"),
            std::string::npos);
  EXPECT_NE(run.row(4).find(" Nazev     :"), std::string::npos);
  // Ctrl T on the name field opens nothing and shows the dialog again
  run.type("{Ctrl-T}");
  EXPECT_NE(run.row(2).find(" Vstupni kanal AD "), std::string::npos);
  run.type("{PgDn}");
  EXPECT_EQ(run.row(2).find(" Vstupni kanal AD "), std::string::npos);
  EXPECT_NE(run.row(1).find(" Parametry Analog "), std::string::npos);
  run.type("{Esc}");
  // Esc leaves only the channel table; the program itself goes on running.
  EXPECT_FALSE(run.ended());
}

}  // namespace
}  // namespace merak
