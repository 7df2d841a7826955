/*
 * Checks how a card named on the command line becomes the one measured. attachSimulatedCard only
 * parses and remembers it, applyCommandLineCard copies it into the settings, and initConverter
 * then finds it on the bus.
 */
#include "acquisition/card_options.h"

#include <gtest/gtest.h>

#include "acquisition_fixture.h"
#include "acquisition/card_driver.h"
#include "platform/io_bus/sim_cards.h"
#include "shell/services.h"

namespace merak {
namespace {

class CardOptionsTest : public AcquisitionTest {
 protected:
  void TearDown() override {
    // The remembered card outlives a test, so it is dropped here; otherwise the next
    // applyCommandLineCard would bring it back.
    forgetCommandLineCard();
    AcquisitionTest::TearDown();
  }
};

TEST_F(CardOptionsTest, TheSimulatedCardOfTheCommandLineIsTheOneMeasured) {
  // The address is read as hexadecimal, hence 0x300 below; the list after the colon gives input 0
  // and input 1 different signals.
  ASSERT_EQ(attachSimulatedCard("PCL_818@300:2100,2000"), "");
  EXPECT_TRUE(converter.emulation);  // settings are untouched until start-up applies them
  applyCommandLineCard();
  EXPECT_EQ(converter.cardType, PCL_818);
  EXPECT_EQ(converter.baseAddress, 0x300);
  EXPECT_FALSE(converter.emulation);
  bindAcquisitionServices();
  initConverter();
  EXPECT_TRUE(converter.cardValid);
  // what the card puts on input 0 in range 0, and on input 1
  auto& card = dynamic_cast<plat::SimCardBus&>(plat::ioBus());
  int32_t input0 = card.levelOf(0, 0), input1 = card.levelOf(1, 0);
  ASSERT_NE(input0, input1);
  EXPECT_EQ(readChannelSample(1), input0);
  task.channelTable[1].controlWord = withInputNumber(task.channelTable[1].controlWord, 1);
  EXPECT_EQ(readChannelSample(1), input1);
  releaseConverter();
}

TEST_F(CardOptionsTest, WithoutACardOnTheCommandLineTheSettingsStay) {
  converter.cardType = ADAB;
  applyCommandLineCard();
  EXPECT_EQ(converter.cardType, ADAB);
  EXPECT_TRUE(converter.emulation);
}

TEST_F(CardOptionsTest, BadSpecificationsAreRefused) {
  for (const char* bad : {"NOCARD", "PCL_812@zz", "PCL_812@50", "PCL_812/broken", "PCL_812:sine:x"})
    EXPECT_NE(attachSimulatedCard(bad), "") << bad;
  // A refused text must leave nothing behind to apply, so emulation stays on.
  applyCommandLineCard();
  EXPECT_TRUE(converter.emulation);
}

}  // namespace
}  // namespace merak
