// The histogram screen and its parameter dialog, driven by keys: the outline on the graphics
// screen, the cursor and zoom through what the "T" key prints, smoothing, the protocol menu's
// listings, hardcopy and form feed.
#include <gtest/gtest.h>

#include <filesystem>

#include "evaluation/histogram.h"
#include "evaluation/histogram_screen.h"
#include "evaluation_run_fixture.h"
#include "platform/language.h"
#include "support/merak_run.h"
#include "support/shown_text.h"

namespace merak::testing {
namespace {

class HistogramRun : public EvaluationRun {
 protected:
  void SetUp() override {
    EvaluationRun::SetUp();
    // Classes 0..10 centred on 0..10; class k holds k + 1 samples of value k.
    histogramSettings.histAxesUser = 1;
    histogramSettings.histBarCount = 10;
    histogramSettings.histLowerLimit = 0;
    histogramSettings.histUpperLimit = 10;
    std::vector<int16_t> levels;
    for (int k = 0; k <= 10; ++k)
      for (int i = 0; i <= k; ++i) levels.push_back(static_cast<int16_t>(k));
    setSamples(levels);
    task.channelTable[1].colour = 12;
  }
  static std::unique_ptr<plat::ScriptedRun> open() {
    return std::make_unique<plat::ScriptedRun>([] {
      runHistogram(task.blockStart, task.blockEnd);
      return 0;
    });
  }
  // The value of the last "Hist:" line's class centre and count.
  std::pair<double, double> lastPrinted() const {
    std::string text = protocol();
    std::size_t at = text.rfind("Hist: ");
    if (at == std::string::npos) return {-1, -1};
    std::string line = text.substr(at + 6, text.find("\r\n", at) - at - 6);
    double centre = std::stod(line.substr(0, 10));
    double count = std::stod(line.substr(22, 10));
    return {centre, count};
  }
};

TEST_F(HistogramRun, DrawsTheOutlineInTheChannelColourAndEscLeavesToTextMode) {
  auto run = open();
  ASSERT_FALSE(run->ended());
  EXPECT_EQ(plat::video().mode, plat::VideoMode::graphics);
  const int maxX = plat::getMaxX(), maxY = plat::getMaxY();
  // The outline lies inside the plot, nowhere else.
  EXPECT_GT(pixelsOf(12, 60, 24, maxX - 5, maxY - 55), 200);
  EXPECT_EQ(pixelsOf(12, 0, 0, 59, maxY), 0);
  // The menu line on row 0 and the status lines above the help line.
  EXPECT_EQ(merak_test::graphTextOnRow(0), "Zoom reDraw Norm vYhlazeni Tisk");
  EXPECT_EQ(merak_test::graphTextOnRow(maxY - 36), "# 1: tah  Usek 0 .. 65 vzorku = 0 .. 0.65 sec.");
  EXPECT_EQ(merak_test::graphTextOnRow(maxY - 24),
            "Histogram 10 car, oblast: vzorky  # 0 az 65, vyhlazeno 0x");
  EXPECT_GT(pixelsOf(7, 0, maxY - 9, maxX, maxY), 1000);
  // Nothing of the frame may reach the status line, or it is no longer read as text.
  EXPECT_EQ(merak_test::graphTextOnRow(maxY - 9),
            "← → kurzor   [^H] Hardcopy  [^P] Protokol [^F] FormFeed ESC=konec");
  run->type("{Esc}");
  EXPECT_TRUE(run->ended());
  EXPECT_EQ(plat::video().mode, plat::VideoMode::text);
}

TEST_F(HistogramRun, StatusLineReadsWholeInBothLanguages) {
  const std::string locale = merak_test::builtLocaleDir();
  const struct {
    plat::Language language;
    const char* status;
  } cases[] = {
      {plat::Language::cs, "← → kurzor   [^H] Hardcopy  [^P] Protokol [^F] FormFeed ESC=konec"},
      {plat::Language::en, "← → cursor   [^H] Hardcopy  [^P] Protocol [^F] FormFeed ESC=end"},
  };
  struct BackToCzech {
    ~BackToCzech() { plat::setLanguage(plat::Language::cs); }
  } backToCzech;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    ASSERT_TRUE(plat::setLanguage(c.language, locale));
    auto run = open();
    ASSERT_FALSE(run->ended());
    EXPECT_EQ(merak_test::graphTextOnRow(plat::getMaxY() - 9), c.status);
    run->type("{Esc}");
    EXPECT_TRUE(run->ended());
  }
}

TEST_F(HistogramRun, TooShortOrEmptyChannelsShowNothing) {
  for (int32_t end : {1, 0}) {
    SCOPED_TRACE(end);
    plat::ScriptedRun run([end] {
      runHistogram(0, end);
      return 0;
    });
    EXPECT_TRUE(run.ended());
    EXPECT_EQ(plat::video().mode, plat::VideoMode::text);
  }
  task.sampleCount = 0;
  task.dataValid = 0;
  auto run = open();
  EXPECT_TRUE(run->ended());
}

TEST_F(HistogramRun, CursorMovesByClassesAndTPrintsItsClassWithTheNote) {
  auto run = open();
  struct Case {
    const char* keys;
    double centre;
  } cases[] = {
      {"t{Esc}", 5},                // the cursor starts at n div 2
      {"{Right}t{Esc}", 6},
      {"{Left}{Left}t{Esc}", 3},    // a reversal starts at one class, a repeat doubles the step
      {"{Right}t{Esc}", 4},
      {"{Left}{Left}{Left}{Left}{Left}{Left}{Left}t{Esc}", 0},  // kept at class 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    run->type(c.keys);
    EXPECT_EQ(lastPrinted().first, c.centre);
    EXPECT_EQ(lastPrinted().second, c.centre + 1);
  }
  run->type("tpozn{Enter}");
  EXPECT_TRUE(contains(protocol(), "Hist:          0 MPa                 1pozn\r\n"));
  // The note is kept for the next line; Esc writes the line without it.
  run->type("t{Esc}");
  EXPECT_EQ(countOf(protocol(), "pozn"), 1);
  run->type("{Esc}");
  EXPECT_TRUE(run->ended());
}

TEST_F(HistogramRun, SmoothingKeyAddsPassesThatTheHeaderReports) {
  auto run = open();
  // Y twice, then the header only ("jen Hlavicka") to the standard device.
  run->type("yy{Ctrl-P}h{Enter}{Esc}");
  ASSERT_FALSE(run->ended());
  EXPECT_TRUE(contains(protocol(), "Histogram 10 car, oblast: vzorky  # 0 az 65, vyhlazeno 2x\r\n"));
  EXPECT_TRUE(contains(protocol(), "Uloha:  "));
  EXPECT_TRUE(contains(protocol(), "Kanal   # 1: tah  "));
  EXPECT_EQ(plat::video().mode, plat::VideoMode::graphics);  // back on the redrawn screen
  EXPECT_EQ(histogram.histPasses, 2);
  run->type("{Esc}");
}

TEST_F(HistogramRun, FixedListingHasEveryClassAndSelectedListingFilters) {
  auto run = open();
  run->type("{Ctrl-P}p{Enter}");
  std::string text = protocol();
  ASSERT_TRUE(contains(text, "Cislo,Hodnota,Cetnost\r\n\r\n0,0.0000000,1.00000000\r\n")) << text;
  EXPECT_TRUE(contains(text, "\r\n9,9.0000000,10.0000000\r\n10,10.000000,11.0000000\r\n\r\n"));
  EXPECT_EQ(countOf(text, ","), 2 + 2 + 2 * 11);  // description, heading, classes
  // "Vyber hodnot": from 3 to 6, counts over 5: classes 4, 5, 6.
  std::filesystem::remove(dir_ + "PROT.TXT");
  run->type("v3{Enter}6{Enter}5{Enter}{Esc}{Enter}");
  text = protocol();
  EXPECT_EQ(text, "         4,         5\r\n         5,         6\r\n         6,         7\r\n");
  // A threshold above every counter writes nothing.
  std::filesystem::remove(dir_ + "PROT.TXT");
  run->type("v{Down}{Down}100{Enter}{Esc}{Enter}");
  EXPECT_EQ(protocol(), "");
  run->type("{Esc}{Esc}");
  EXPECT_TRUE(run->ended());
}

TEST_F(HistogramRun, ZoomKeepsTheCursorAmongTheVisibleClassesAndReDrawRestores) {
  auto run = open();
  // Both corners right of the cursor (class 5, where the first starts; the second starts at the
  // plot centre, near it): the cursor is brought to the first class the view shows.
  std::string rights;
  for (int i = 0; i < 12; ++i) rights += "{Right}";
  run->type("z" + rights + "{Enter}" + rights + rights + "{Enter}t{Esc}");
  double zoomed = lastPrinted().first;
  EXPECT_GT(zoomed, 5);
  EXPECT_LE(zoomed, 10);
  // reDraw shows the whole interval again; the cursor stays where it was.
  run->type("dt{Esc}");
  EXPECT_EQ(lastPrinted().first, zoomed);
  // Esc in the zoom leaves the view alone.
  run->type("z{Left}{Enter}{Esc}{Left}t{Esc}");
  EXPECT_EQ(lastPrinted().first, zoomed - 1);
  run->type("{Esc}");
}

TEST_F(HistogramRun, HardcopyWritesTheTaskLineAndRestoresTheMenu) {
  task.taskName = "zkouska";
  int calls = 0, topPixels = 0;
  std::string printedTop;
  hardcopyService = [&] {
    ++calls;
    // The task line replaces the menu: background colour behind it, no menu grey.
    printedTop = merak_test::graphTextOnRow(0);
    topPixels = pixelsOf(7, 0, 0, plat::getMaxX(), 9);
  };
  auto run = open();
  run->type("{Backspace}");
  EXPECT_EQ(calls, 1);
  EXPECT_NE(printedTop.find("zkouska"), std::string::npos) << printedTop;
  EXPECT_EQ(printedTop.find("reDraw"), std::string::npos) << printedTop;
  EXPECT_EQ(topPixels, 0);
  EXPECT_EQ(merak_test::graphTextOnRow(0), "Zoom reDraw Norm vYhlazeni Tisk");
  run->type("{Esc}");
}

TEST_F(HistogramRun, EndSendsOneFormFeedToThePrinter) {
  auto run = open();
  run->type("{End}{Esc}");
  EXPECT_TRUE(run->ended());
  EXPECT_EQ(fileText(dir_ + "LPT1.PRN"), "\f");
}

TEST_F(HistogramRun, ParameterDialogStoresOnlyEditsEndedWithEnter) {
  histogramSettings = HistogramSettings{};
  task.taskModified = false;
  plat::ScriptedRun run([] {
    histogramParameterDialog();
    return 0;
  });
  EXPECT_TRUE(contains(run.screen(), " Parametry histogramu "));
  EXPECT_TRUE(contains(run.screen(), " Osy histogramu          : Automat Uzivatel"));
  EXPECT_TRUE(contains(run.screen(), " Vyhlazeni histogramu    : 0 krat vyhlazeno"));
  run.type("u");  // hot letter: stored, next row
  EXPECT_EQ(histogramSettings.histAxesUser, 1);
  run.type("5{Enter}");
  EXPECT_EQ(histogramSettings.histSmoothing, 5);
  run.type("20{Down}");  // not stored
  EXPECT_EQ(histogramSettings.histBarCount, 100);
  run.type("-50{Enter}");
  EXPECT_EQ(histogramSettings.histLowerLimit, -50);
  run.type("{Down}{Up}7{Enter}");  // row 5 wraps to row 1 and back

  EXPECT_EQ(histogramSettings.histUpperLimit, 7);
  EXPECT_TRUE(contains(run.screen(), " Horni mez               :            7"));
  run.type("{Esc}");
  EXPECT_TRUE(run.ended());
  EXPECT_TRUE(task.taskModified);
}

}  // namespace
}  // namespace merak::testing
