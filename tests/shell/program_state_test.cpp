// The program-wide reset reaches the remembered state of the hardcopy, the digital meter, the
// statistics log and the spectrum listing.
#include <gtest/gtest.h>

#include "acquisition/digital_meter.h"
#include "graphs/hardcopy.h"
#include "processing/spectrum_listing.h"
#include "processing/statistics_log.h"
#include "shell/program_state.h"

namespace merak {
namespace {

// Values are set in four separate globals, and each differs from its starting value, so a field
// that the reset passes over shows up as a failure.
TEST(ProgramState, ResetGivesTheStartingHardcopyMeterLogAndListingState) {
  setPrinterType(printer::hpLaser);
  hardcopyState.printerPort = 2;
  hardcopyState.printerReady = false;
  hardcopyState.pclTopMargin = 7;
  hardcopyState.lastPageFile = "OLD.PNG";
  meterState.meterPhysical = false;
  meterState.meterItem = 4;
  // One element stands for the whole array; a reset that cleared just the flags would leave 1.5
  // behind.
  meterState.meterValues[3] = 1.5;
  meterState.meterAverageReady = true;
  statLogSettings.statLogMode = kLogAfterImport;
  statLogSettings.statLogWidth = 20;
  spectrumListing.spectrumRange.valueTo = 99;
  spectrumListing.listTo = 5;
  spectrumListing.protocolChoice = 3;

  // A single call must reach the state of all four modules.
  resetProgramState();

  EXPECT_EQ(getPrinterType(), printer::epson9);
  EXPECT_EQ(hardcopyState.printerPort, 0);
  EXPECT_TRUE(hardcopyState.printerReady);
  // Not assigned above: the flag has to be set after the reset, whatever it was before.
  EXPECT_TRUE(hardcopyState.pclResetPending);
  EXPECT_EQ(hardcopyState.pclTopMargin, 1);
  // Read through the accessor, so the file name must be gone for its callers too.
  EXPECT_EQ(lastHardcopyFile(), "");
  EXPECT_TRUE(meterState.meterPhysical);
  EXPECT_EQ(meterState.meterItem, 1);
  EXPECT_EQ(meterState.meterValues[3], 0.0);
  EXPECT_FALSE(meterState.meterAverageReady);
  EXPECT_EQ(statLogSettings.statLogMode, kLogNever);
  EXPECT_EQ(statLogSettings.statLogWidth, 8);
  EXPECT_EQ(spectrumListing.spectrumRange.valueTo, 1.0);
  EXPECT_EQ(spectrumListing.listTo, 20000.0);
  EXPECT_EQ(spectrumListing.protocolChoice, 1);
}

}  // namespace
}  // namespace merak
