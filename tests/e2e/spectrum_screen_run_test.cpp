// The spectrum screen driven by keys: the curve, the menu bar with and without the phase, the
// cursor steps, the value axes, the print line, the protocol menu, and the parameter dialog.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "evaluation_run_fixture.h"
#include "processing/channel_spectrum.h"
#include "processing/fft_spectrum.h"
#include "processing/spectrum_listing.h"
#include "processing/spectrum_parameters.h"
#include "processing/spectrum_screen.h"
#include "platform/language.h"
#include "support/merak_run.h"
#include "support/shown_text.h"
#include "ui/menu_positions.h"

namespace merak::testing {
namespace {

class SpectrumRun : public EvaluationRun {
 protected:
  void SetUp() override {
    EvaluationRun::SetUp();
    initSpectrumSettings();
    initSpectrumScreenSettings();
    menuPositions.spectrumDialogRow = 1;  // remembered for the run
    // With the rate equal to N = 1024 the lines lie 1024 / 1024 = 1 Hz apart, so a line's number
    // is also its frequency in Hz in the tests below.
    task.sampleRate = task.viewRate = 1024;
    // 1024 samples: a sine of 1000 levels at line 64 (64 Hz with N = 1024).
    std::vector<int16_t> levels;
    // The record holds 64 whole periods, which puts the tone exactly on a line. Rounding to whole
    // levels is one reason the peak is later compared with a tolerance.
    for (int i = 0; i < 1024; ++i)
      levels.push_back(static_cast<int16_t>(std::lround(1000 * std::sin(2 * M_PI * 64 * i / 1024.0))));
    setSamples(levels);
    task.channelTable[1].colour = 12;
    spectrumSettings.segmentLengthChoice = 4;  // N = 1024
    // Without averaging there is a single segment, which the phase plot and its E key depend on.
    spectrumSettings.averaged = 0;
  }
  // The block limits are read from task when the screen starts, so a test must change them before
  // calling open(). The pointer lets a test destroy one run before starting another.
  static std::unique_ptr<plat::ScriptedRun> open() {
    return std::make_unique<plat::ScriptedRun>([] {
      openSpectrum(task.blockStart, task.blockEnd);
      return 0;
    });
  }
  // A held left arrow moves 1, 2, 4, 8, 16, 32, 32, 32, 32, 32 lines (256 - 191 = 65); after a
  // pause the step starts again at 1.
  static void homeOnTheTone(plat::ScriptedRun& run) {
    std::string keys;
    for (int i = 0; i < 10; ++i) keys += "{Left}";
    run.type(keys);
    run.type("t{Enter}");
    run.type("{Wait-500}{Left}");
  }
  // The frequency and value of the last "Spec:" line.
  std::pair<double, double> lastPrinted() const {
    std::string text = protocol();
    // The protocol gathers all prints of a test, so the search runs from the end. After the six
    // characters of "Spec: " come ten columns of frequency, one separator, and the value from
    // offset 17. A missing line gives -1, which no test expects.
    std::size_t at = text.rfind("Spec: ");
    if (at == std::string::npos) return {-1, -1};
    return {std::stod(text.substr(at + 6, 10)), std::stod(text.substr(at + 17, 10))};
  }
};

TEST_F(SpectrumRun, DrawsTheCurveAndTheTonePeakIsPrintedAtItsLine) {
  auto run = open();
  ASSERT_FALSE(run->ended());
  EXPECT_EQ(plat::video().mode, plat::VideoMode::graphics);
  const int maxX = plat::getMaxX(), maxY = plat::getMaxY();
  // Colour 12 is the channel's colour from SetUp. Pixels of it must appear inside the plot area
  // and none in the 60 columns left of it, where the axis labels stand.
  EXPECT_GT(pixelsOf(12, 60, 24, maxX - 5, maxY - 55), 200);
  EXPECT_EQ(pixelsOf(12, 0, 0, 59, maxY), 0);
  ASSERT_EQ(spectrumResult.segmentCount, 1);
  // The cursor starts on line M / 2 = 256; "T" prints it.
  run->type("t{Enter}");
  auto [f, v] = lastPrinted();
  EXPECT_DOUBLE_EQ(f, 256);
  EXPECT_DOUBLE_EQ(v, 0);
  run->type("{Left}{Left}{Left}{Left}{Left}{Left}{Left}{Left}{Left}{Left}t{Enter}");
  EXPECT_DOUBLE_EQ(lastPrinted().first, 65) << "256 - (1+2+4+8+16+32+32+32+32+32)";
  run->type("{Right}{Right}t{Enter}");
  EXPECT_DOUBLE_EQ(lastPrinted().first, 68) << "a reversal starts again at 1";
  // From 68 the two Lefts move 1 and 2 lines to 65. The pause resets the step, and the third Left
  // moves 1 to reach 64.
  run->type("{Wait-500}{Left}{Left}{Wait-500}{Left}t{Enter}");
  std::tie(f, v) = lastPrinted();
  EXPECT_DOUBLE_EQ(f, 64);
  EXPECT_NEAR(v, 1000, 1);
  run->type("{Esc}");
  EXPECT_TRUE(run->ended());
  EXPECT_EQ(plat::video().mode, plat::VideoMode::text);
}

// The status line's end and the axis labels at the plots' lower left corners stay readable, in
// both languages: nothing is cut at the screen's edge or overlapped by a neighbouring label.
TEST_F(SpectrumRun, StatusLineAndCornerLabelsReadWholeInBothLanguages) {
  const std::string locale = merak_test::builtLocaleDir();
  const struct {
    plat::Language language;
    const char* status;
  } cases[] = {
      {plat::Language::cs, "← → kurzor   [^H] tisk  [^P] Protokol  [^R] Ref.dB  [^F] FormFeed ESC=konec"},
      {plat::Language::en, "← → cursor   [^H] print [^P] Protocol  [^R] Ref.dB  [^F] FormFeed ESC=end"},
  };
  // The destructor restores Czech even when an ASSERT leaves the test early. Other tests compare
  // Czech texts and would fail if English stayed set.
  struct BackToCzech {
    ~BackToCzech() { plat::setLanguage(plat::Language::cs); }
  } backToCzech;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    ASSERT_TRUE(plat::setLanguage(c.language, locale));
    auto run = open();
    ASSERT_FALSE(run->ended());
    EXPECT_EQ(merak_test::graphTextOnRow(plat::getMaxY() - 9), c.status);
    std::vector<int> frequencyRows, phaseBottom;
    // "500" is the last frequency label below either plot, as the range ends at 512. "-180" marks
    // the bottom of the phase axis and so must occur once.
    for (const plat::ShownText& t : plat::framebufferTexts()) {
      if (t.text == "500") frequencyRows.push_back(t.y);
      if (t.text == "-180") phaseBottom.push_back(t.y);
    }
    EXPECT_EQ(phaseBottom.size(), 1u);
    ASSERT_EQ(frequencyRows.size(), 2u) << "amplitude and phase plot";
    // Comparing the whole row also catches a corner label that runs into the frequency labels,
    // which a search for single labels would miss.
    for (int y : frequencyRows) EXPECT_EQ(merak_test::graphTextOnRow(y), "0 100 200 300 400 500") << y;
    run->type("{Esc}");
    EXPECT_TRUE(run->ended());
    run.reset();
  }
}

TEST_F(SpectrumRun, ThePhaseItemOnlyForASingleSpectrum) {
  auto run = open();
  std::string text;
  // The rectangle covers just the lower plot. With a getMaxY() of 479, for example, it spans rows
  // 24 + 200 + 14 = 238 to 424.
  EXPECT_GT(pixelsOf(12, 60, 24 + (plat::getMaxY() - 79) / 2 + 14, plat::getMaxX() - 5, plat::getMaxY() - 55), 50)
      << "the phase curve";
  run->type("e");  // phase off: one tall plot
  EXPECT_FALSE(spectrumSettings.showPhase);
  run->type("e{Esc}");
  EXPECT_TRUE(spectrumSettings.showPhase);

  // With N = 256 and a step of 256 the 1024 samples hold four whole segments, so the result is an
  // average and has no single phase to show.
  spectrumSettings.averaged = 1;
  spectrumSettings.segmentLengthChoice = 2;  // N = 256
  spectrumSettings.segmentStep = 256;
  run.reset();  // one scripted run at a time
  run = open();
  ASSERT_GT(spectrumResult.segmentCount, 1);
  const uint8_t before = spectrumSettings.showPhase;
  run->type("e");
  EXPECT_EQ(spectrumSettings.showPhase, before) << "E does nothing with averaging";
  run->type("{Esc}");
}

TEST_F(SpectrumRun, OCyclesTheValueAxisAndTheSpectrumKindKeys) {
  auto run = open();
  // The axis starts at 0, so three presses give 1, 2 and 0 again. Ending on the linear axis
  // matters for the range checks that follow.
  const int16_t axes[] = {1, 2, 0};
  for (int16_t axis : axes) {
    run->type("o");
    EXPECT_EQ(task.amplitudeAxis, axis);
    EXPECT_LT(spectrumListing.spectrumRange.valueFrom, spectrumListing.spectrumRange.valueTo);
  }
  run->type("v");
  // For an amplitude of about 1000 the largest power is about 500000, so the axis runs from about
  // -100000 to 1000000.
  EXPECT_EQ(spectrumSettings.spectrumKind, 1);
  // Norm on the linear axis: -0.2 .. 2 times the largest value (power a^2 / 2).
  const double top = spectrumResult.maxAmplitude * spectrumResult.maxAmplitude * 0.5;
  EXPECT_NEAR(spectrumListing.spectrumRange.valueTo, 2 * top, 1e-6 * top);
  EXPECT_NEAR(spectrumListing.spectrumRange.valueFrom, -0.2 * top, 1e-6 * top);
  run->type("a{Esc}");
  EXPECT_EQ(spectrumSettings.spectrumKind, 0);
}

TEST_F(SpectrumRun, CtrlRTakesTheCursorLineAsTheDecibelReference) {
  auto run = open();
  task.taskModified = false;
  // A zero amplitude cannot serve as a decibel reference, so the key must leave both the reference
  // and the modified flag as they were.
  run->type("{Ctrl-R}");  // line 256 has no amplitude
  EXPECT_DOUBLE_EQ(task.channelTable[1].dbReference, 1);
  EXPECT_FALSE(task.taskModified);
  homeOnTheTone(*run);
  run->type("{Ctrl-R}");
  EXPECT_DOUBLE_EQ(task.channelTable[1].dbReference, spectrumResult.lineAmplitude[64]);
  EXPECT_TRUE(task.taskModified);
  run->type("{Esc}");
}

TEST_F(SpectrumRun, FixedListingHasEveryLineAndSelectedListingOnlyThePeak) {
  auto run = open();
  run->type("{Ctrl-P}");
  EXPECT_EQ(plat::video().mode, plat::VideoMode::text);
  EXPECT_TRUE(contains(run->row(1), " Protokol "));
  run->type("p{Enter}");  // fixed form to the standard device
  std::string text = protocol();
  EXPECT_TRUE(contains(text, "Cislo,Frekvence[Hz],Hodnota[MPa]\r\n\r\n0,0.0000000,0.00000000\r\n1,1.0000000,")) << text.substr(0, 600);
  // M is N / 2 = 512, so the numbering ends at 511.
  EXPECT_TRUE(contains(text, "\r\n511,511.00000,")) << "every line 0..M-1";
  EXPECT_FALSE(contains(text, "\r\n512,"));
  EXPECT_TRUE(contains(text, "\r\n64,64.000000,1000"));
  // The time is the last sample's index over the rate, 1023 / 1024 = 0.999, not the sample count
  // over the rate.
  EXPECT_TRUE(contains(text, "Oblast: vzorky  # 0 az 1023 = 0.999 sec.\r\n")) << text.substr(0, 600);
  // Removing the file leaves the selected listing alone in the next protocol() text, so the count
  // of its rows is not mixed with the fixed listing.
  std::filesystem::remove(dir_ + "PROT.TXT");
  // Selected values above 500: only the tone's line.
  run->type("v{Down}{Down}500{Enter}{Esc}{Enter}");
  text = protocol();
  EXPECT_EQ(countOf(text, ",[hz],"), 1) << text;
  EXPECT_TRUE(contains(text, "        64,[hz],")) << text;
  run->type("{Esc}");
  EXPECT_EQ(plat::video().mode, plat::VideoMode::graphics);
  run->type("{Esc}");
  EXPECT_TRUE(run->ended());
}

TEST_F(SpectrumRun, SelectedListingThresholdIsRaisedToTheFloorOfTheDecibelAxis) {
  task.amplitudeAxis = 2;
  auto run = open();
  // On the decibel axis a zero amplitude has a finite floor, spectrumValue(0). A limit far below
  // it is lifted to the floor, so lines without amplitude stay out of the list.
  spectrumListing.listAbove = -1e9;
  normaliseListLimits();
  EXPECT_DOUBLE_EQ(spectrumListing.listAbove, spectrumValue(0));
  for (const std::string& line : spectrumSelectedListing()) {
    const double v = std::stod(line.substr(16, 10));
    EXPECT_GT(v, spectrumValue(0)) << line;
  }
  run->type("{Esc}");
}

TEST_F(SpectrumRun, ZoomNarrowsTheFrequencyRangeAndReDrawRestoresIt) {
  auto run = open();
  const double fullTo = spectrumListing.spectrumRange.frequencyTo;
  EXPECT_DOUBLE_EQ(fullTo, 512);
  // The first Enter fixes one edge of the new range at the cursor, the Rights move away from it,
  // and the second Enter fixes the other.
  run->type("z{Enter}{Right}{Right}{Right}{Right}{Right}{Right}{Enter}");
  EXPECT_LT(spectrumListing.spectrumRange.frequencyTo, fullTo);
  EXPECT_GT(spectrumListing.spectrumRange.frequencyFrom, 0);
  run->type("d");
  EXPECT_DOUBLE_EQ(spectrumListing.spectrumRange.frequencyFrom, 0);
  EXPECT_DOUBLE_EQ(spectrumListing.spectrumRange.frequencyTo, fullTo);
  run->type("f");
  EXPECT_DOUBLE_EQ(spectrumListing.spectrumRange.frequencyFrom, 1)
      << "the log axis starts at line 1";
  run->type("{Esc}");
}

TEST_F(SpectrumRun, ShortBlocksAndEmptyChannelsOpenNothing) {
  // The block end is inclusive, so 0..19 is 20 samples, still too few for the screen to open.
  task.blockEnd = 19;
  auto run = open();
  EXPECT_TRUE(run->ended());
  EXPECT_EQ(plat::video().mode, plat::VideoMode::text);
  task.sampleCount = 0;
  task.blockEnd = 0;
  run.reset();  // one scripted run at a time
  run = open();
  EXPECT_TRUE(run->ended());
}

TEST_F(SpectrumRun, ParameterDialogTakesOnlyEditsEndedWithEnter) {
  plat::ScriptedRun run([] {
    editSpectrumSettings();
    return 0;
  });
  EXPECT_TRUE(contains(run.screen(), " Parametry frekvencni analyzy "));
  EXPECT_TRUE(contains(run.row(25), "Zvolte typ zobrazovaneho spektra"));
  run.type("v");  // hot letter of row 1
  EXPECT_EQ(spectrumSettings.spectrumKind, 1);
  run.type("p");  // row 2: averaged, so row 4 becomes editable
  EXPECT_EQ(spectrumSettings.averaged, 1);
  run.type("{Enter}");  // row 3 kept
  // Down leaves the row and drops the typed 100, so the step keeps its 512. Going back Up and
  // ending 300 with Enter stores it.
  run.type("100{Down}");  // row 4 not taken without Enter
  EXPECT_EQ(spectrumSettings.segmentStep, 512);
  run.type("{Up}300{Enter}");
  EXPECT_EQ(spectrumSettings.segmentStep, 300);
  run.type("{Right}{Right}{Enter}");  // row 5: the window
  EXPECT_EQ(task.spectrumWindow, 2);
  run.type("{Up}{Left}{Up}");
  EXPECT_EQ(task.spectrumWindow, 2) << "Up leaves without taking the window";
  run.type("{Esc}");
  EXPECT_TRUE(run.ended());
  // The last Up moved from row 5 to row 4, and Esc stores that row for the next opening.
  EXPECT_EQ(menuPositions.spectrumDialogRow, 4);
}

}  // namespace
}  // namespace merak::testing
