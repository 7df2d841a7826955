// The converter settings, channel inputs and measurement parameter dialogs, typed at in
// virtual time.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "acquisition/acquisition_fixture.h"
#include "acquisition/card_dialogs.h"
#include "acquisition/measurement_dialogs.h"
#include "excitation/excitation_output.h"
#include "platform/scripted_run.h"
#include "task/task_settings.h"
#include "ui/screen.h"

namespace merak {
namespace {

// Runs one dialog at a time as a scripted program and checks both the screen it draws and the
// global settings it leaves. Stored values are mostly read after ended() confirms that the dialog
// has closed, because some choices count only on leaving.
class CardDialogsTest : public AcquisitionTest {
 protected:
  // The remembered cursor rows are globals, so they go back to 1 here. Every key sequence below
  // counts its arrows from a known row.
  void SetUp() override {
    AcquisitionTest::SetUp();
    resetScreenState();
    resetExcitationOutputs();
    converterDialogRow = channelInputsRow = measurementDialogRow = 1;
    setVirtualMaxExcitationRate(1e6);
  }
  // The program ends first, while the state its dialog works on is still set up; the base class
  // then clears up last.
  void TearDown() override {
    run_.reset();
    resetExcitationOutputs();
    AcquisitionTest::TearDown();
  }
  // The dialog is captured by value because the program goes on using it after this call returns.
  // The explicit reset matters: make_unique builds the new run before the assignment would destroy
  // the old one, so two would exist at once.
  void open(std::function<void()> dialog) {
    run_.reset();  // one scripted program at a time
    run_ = std::make_unique<plat::ScriptedRun>([dialog] {
      dialog();
      return 0;
    });
  }
  bool onScreen(const std::string& text) const { return run_->screen().find(text) != std::string::npos; }
  std::unique_ptr<plat::ScriptedRun> run_;
};

TEST_F(CardDialogsTest, CardTypeChangesOnlyWithoutSamples) {
  task.sampleCount = 10;
  task.dataValid = 1;
  open(converterSettingsDialog_);
  run_->type("{Right}{Right}{Right}{Right}");
  EXPECT_TRUE(onScreen("Typ AD karty       : PCL_818 "));
  run_->type("{Enter}");
  EXPECT_TRUE(onScreen("Namerene hodnoty musi byt pred zmenou typu vymazany!"));
  // The first key answers the message. The type is then chosen again but left with Esc instead of
  // Enter, so the card stays PCL_812.
  run_->type("{Enter}{Up}{Right}{Right}{Right}{Right}{Esc}");
  ASSERT_TRUE(run_->ended());
  EXPECT_EQ(converter.cardType, PCL_812) << "neither the refused nor the unconfirmed choice counts";

  clearData();
  // The value 77 is a marker: an accepted change of type must overwrite the scope limits with the
  // new card's level range.
  task.channelTable[5].scopeHigh = 77;
  task.taskModified = false;
  open(converterSettingsDialog_);
  run_->type("{Left}{Left}{Left}{Enter}{Esc}");  // wraps back past the sound device to the last cards
  ASSERT_TRUE(run_->ended());
  EXPECT_EQ(converter.cardType, ADAB);
  EXPECT_FALSE(converter.cardValid);
  EXPECT_EQ(task.channelTable[5].scopeLow, converterFacts.adLevelMin);
  EXPECT_EQ(task.channelTable[5].scopeHigh, converterFacts.adLevelMax);
  EXPECT_TRUE(task.taskModified);
}

TEST_F(CardDialogsTest, BaseAddressLettersChooseEmulationOrNoCard) {
  struct Case {
    const char* keys;
    bool cardValid, emulation;
  } cases[] = {{"u", false, false}, {"x", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // Emulation starts opposite to the expected result, so a key that did nothing would fail the
    // case.
    converter.emulation = !c.emulation;
    converterDialogRow = 2;
    open(converterSettingsDialog_);
    run_->type(c.keys);
    EXPECT_TRUE(onScreen(c.emulation ? "220  emulace" : "220  neplatna"));
    run_->type("{Esc}");
    ASSERT_TRUE(run_->ended());
    EXPECT_EQ(converter.cardValid, c.cardValid);
    EXPECT_EQ(converter.emulation, c.emulation);
  }
}

// Each case starts from input 3 and settling 8 and edits one of them, so the other column shows
// that the edit left its neighbour in the control word alone. The template must end up with the
// same word as the channel.
TEST_F(CardDialogsTest, ChannelInputsStoreWhatEachCardMeans) {
  struct Case {
    int card;
    int row;
    const char* keys;
    int input, settling;
  } cases[] = {
      {PCA_1215, 1, "8{Enter}", 9, 8},     // input 8 lies at 9 on this card
      {ADICOM_1216, 1, "1{Enter}", 0, 8},  // counted from 1 on the screen
      {PCL_812, 2, "0{Enter}", 3, 8},      // settling 0 means the default 8
      {PCL_812, 2, "150{Enter}", 3, 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    selectCard(c.card);
    task.channelTable[1].controlWord = withInputNumber(0x0800, 3);
    task.currentChannel = 1;
    channelInputsRow = c.row;
    open(channelInputsDialog_);
    run_->type(std::string(c.keys) + "{Esc}");
    ASSERT_TRUE(run_->ended());
    EXPECT_EQ(inputNumber(task.channelTable[1].controlWord), c.input);
    EXPECT_EQ(settlingConstant(task.channelTable[1].controlWord), c.settling);
    EXPECT_EQ(channelTemplate().controlWord, task.channelTable[1].controlWord);
  }
}

TEST_F(CardDialogsTest, RangeRowOnlyForCardsWithRanges) {
  for (int card : {PCL_812, PCL_812PG}) {
    selectCard(card);
    task.currentChannel = 1;
    channelInputsRow = 2;
    open(channelInputsDialog_);
    run_->type("{Down}");
    // The selected card decides which branch is tested. With ranges, two steps right from range 0
    // must store index 2; without them the label is absent and the index stays 0.
    bool ranges = maxGainIndex > 0;
    EXPECT_EQ(onScreen(std::string(rangeLabel)), ranges) << card;
    if (ranges) run_->type("{Right}{Right}{Down}");  // the range shown when leaving counts
    run_->type("{Esc}");
    ASSERT_TRUE(run_->ended());
    EXPECT_EQ(rangeIndex(task.channelTable[1].controlWord), ranges ? 2 : 0);
  }
}

TEST_F(CardDialogsTest, MeasurementParametersRowsAndOutputModes) {
  task.daChannelCount = 2;
  layoutSampleStore();
  open(measurementParametersDialog_);
  EXPECT_TRUE(onScreen(" DA kanal 1         : Vypnuto"));
  // Since the letter also moves down a row, the 2000 typed next lands in the samples per channel
  // with no arrow key between.
  run_->type("t");  // the hot letter picks and moves on
  run_->type("2000{Enter}");
  run_->type("{End}a");
  EXPECT_TRUE(onScreen(" DA kanal 1         : Automat"));
  // The modes form a ring of three: from Automat (2), left gives 1, then two steps right give 2
  // and 0. Index 1 is the second output, which the screen calls DA kanal 1 because it counts from
  // 0.
  run_->type("{Left}");
  EXPECT_EQ(daOutputMode[1], 1);
  run_->type("{Right}{Right}");
  EXPECT_EQ(daOutputMode[1], 0) << "Automat wraps to Vypnuto";
  run_->type("z{Up}{Enter}{Esc}");
  ASSERT_TRUE(run_->ended());
  EXPECT_EQ(startMode, 1);
  EXPECT_EQ(samplesPerChannel, 2000);
  EXPECT_EQ(daOutputMode[1], 1);
  EXPECT_EQ(daOutputMode[0], 1) << "Enter steps the mode of an output row";
}

}  // namespace
}  // namespace merak
