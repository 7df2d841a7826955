// The main screen row by row. The expected rows are written out from the screen's texts and
// column widths, so a change of any width or text shows here.
#include "shell/task_summary.h"

#include <string>

#include "../ui/toolkit_fixture.h"
#include "shell/services.h"
#include "task/task.h"
#include "ui/screen.h"

namespace merak {
namespace {

// CP437 frame characters.
const std::string kV = "\xB3";
// A row inside the frame: the text cut or padded to the 78 columns between the side lines.
std::string line(const std::string& text) {
  std::string inside = text.substr(0, 78);
  return kV + inside + std::string(78 - inside.size(), ' ') + kV;
}
std::string spaces(int n) { return std::string(static_cast<size_t>(n), ' '); }
const std::string kTop = "\xDA" + std::string(78, '\xC4') + "\xBF";
const std::string kSeparator = "\xC3" + std::string(78, '\xC4') + "\xB4";
const std::string kBottom = "\xC0" + std::string(78, '\xC4') + "\xD9";
const std::string kHeading =
    " ##    Merena velicina                 Rozsah                Analogovy kanal";
const std::string kBlank(80, ' ');

class TaskSummaryTest : public testing::ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    bindIdleAcquisitionServices();  // no card description in the rows
    // 65536 units of 8 samples: one channel holds 524288 samples, ten hold 6553 units each
    ASSERT_TRUE(reserveSamplePool(size_t{1} << 20));
    resetTask();
    task.taskDir = "/data/";
  }
  void TearDown() override {
    resetTask();
    ToolkitTest::TearDown();
  }
  static void expectRows(const std::vector<std::pair<int, std::string>>& rows) {
    for (const auto& [y, text] : rows) EXPECT_EQ(row(y), text) << "row " << y;
  }
};

TEST_F(TaskSummaryTest, InitialTask) {
  drawTaskSummary();
  expectRows({
      {1, kBlank},
      {2, kTop},
      {3, line(" Uloha    : Initial set : /data/BASICKON")},
      {4, kSeparator},
      {5, line(" Poznamka : ")},
      {6, line(" Poznamka : ")},
      {7, line(" Poznamka : ")},
      // the rates as value texts, without trailing zeros
      {8, line(" Fr. vzorkovani 500 Hz, filtrace 100 Hz, trigger nedefinovan")},
      // the spectrum text (44 characters) padded to 50 columns before the axes
      {9, line(" Spektrum: pravouhle vah.ok., bez vyrovnani." + spaces(6) + " Osy: nor-nor")},
      {10, kSeparator},
      {11, line(kHeading)},
      {12, kSeparator},
      // 524288 / 500 = 1048.576 s in 8 columns
      {21, line(" Max 524288 vz./kan = 1048.58 sek., namereno 0 vz./kan. = 0% pameti.")},
      {22, kBottom},  // no block remembered: no " Hlavni " line
      {23, kBlank},
  });
  std::string screenAttributes;
  for (int x = 1; x <= 80; ++x) screenAttributes += "07";
  for (int y = 2; y <= 22; ++y) EXPECT_EQ(plat::textScreen().rowAttributes(y), screenAttributes) << y;
}

TEST_F(TaskSummaryTest, TaskWithRemarksTenChannelsTriggerAndBlock) {
  task.taskName = "Zkouska mostu";
  task.taskRemarks[0] = "Prvni poznamka";
  task.taskRemarks[1] = "Druha";
  task.taskRemarks[2] = std::string(63, 'x');
  for (int i = 0; i < 9; ++i) insertChannel(task.adChannelCount + 1);
  ASSERT_EQ(task.adChannelCount, 10);
  layoutSampleStore();
  task.sampleRate = 1000;
  task.filterFrequency = 250.5;
  task.triggerChannel = 3;
  task.triggerMode = 2;
  task.spectrumWindow = 2;
  task.spectrumEqualize = 1;
  task.frequencyAxisLog = 1;
  task.amplitudeAxis = 2;
  task.weightingFilter = 1;
  task.sampleCount = 13106;
  task.dataValid = 1;
  task.adBlockStart = 100;
  task.adBlockEnd = 1099;
  task.channelTable[1].name = "Sila v lane";
  task.channelTable[1].unit = "[kN]";
  task.channelTable[1].sensitivity = 0.5;
  task.channelTable[3].name = "Zrychleni";
  drawTaskSummary();
  // channel rows: number in 3, the trigger mark or 4 blanks, the name in 32, the range in 21,
  // a blank and the converter's description (none without a card driver)
  const std::string plainRange = "0/4096 [-]" + spaces(11) + " ";
  expectRows({
      {2, kTop},
      {3, line(" Uloha    : Zkouska mostu : /data/BASICKON")},
      {4, kSeparator},
      {5, line(" Poznamka : Prvni poznamka")},
      {6, line(" Poznamka : Druha")},
      {7, line(" Poznamka : " + std::string(63, 'x'))},
      {8, line(" Fr. vzorkovani 1000 Hz, filtrace 250.5 Hz, trigger kan.3, vnejsi pasmo")},
      {9, line(" Spektrum: Hanningovo vah.ok., s vyrovnanim. " + spaces(5) +
               " Osy: log-dB , filtr A")},
      {10, kSeparator},
      {11, line(kHeading)},
      {12, kSeparator},
      {13, line("  1    Sila v lane" + spaces(21) + "0/2048 [kN]" + spaces(10) + " ")},
      {14, line("  2    " + spaces(32) + plainRange)},
      {15, line("  3 Tr Zrychleni" + spaces(23) + plainRange)},
      {20, line("  8    " + spaces(32) + plainRange)},  // the first eight around channel 1
      // 65536 / 10 = 6553 units = 52424 samples, 52.424 s at 1000 Hz; 13106 of them is 25 %
      {21, line(" Max 52424 vz./kan = 52.424 sek., namereno 13106 vz./kan. = 25% pameti.")},
      {22, line(" Hlavni Usek 100 .. 1099 vzorku = 0.1 .. 1.099 sec.")},
      {23, kBottom},
  });
}

TEST_F(TaskSummaryTest, EdgeCasesKeepTheFrame) {
  struct Case {
    const char* what;
    void (*set)();
    int y;
    std::string expected;
  };
  const Case cases[] = {
      {"long path cut at the side line", [] { task.taskDir = "/" + std::string(100, 'd') + "/"; },
       3, line((" Uloha    : Initial set : /" + std::string(100, 'd')).substr(0, 78))},
      {"inner band",
       [] {
         task.triggerMode = 1;
         task.triggerChannel = 12;
       },
       8, line(" Fr. vzorkovani 500 Hz, filtrace 100 Hz, trigger kan.12, vnitrni pasmo")},
      {"unknown trigger mode", [] { task.triggerMode = 7; }, 8,
       line(" Fr. vzorkovani 500 Hz, filtrace 100 Hz, trigger nedefinovan")},
      // 8 + 8 digits of the rates with a trigger run past the frame: the text is cut there
      {"wide rates cut",
       [] {
         task.sampleRate = 12345.678;
         task.filterFrequency = 4321.125;
         task.triggerMode = 1;
         task.triggerChannel = 12;
       },
       8, line(" Fr. vzorkovani 12345.68 Hz, filtrace 4321.125 Hz, trigger kan.12, vnitrni pasmo")},
      {"filter C, unknown axis code",
       [] {
         task.weightingFilter = 3;
         task.amplitudeAxis = 5;
       },
       9,
       line(" Spektrum: pravouhle vah.ok., bez vyrovnani." + spaces(6) + " Osy: nor-nor, filtr C")},
      // a rate of zero from a damaged task file: the time is unknown, nothing divides by zero
      {"zero rate", [] { task.sampleRate = 0; }, 21,
       line(" Max 524288 vz./kan = ******** sek., namereno 0 vz./kan. = 0% pameti.")},
      {"zero rate shown", [] { task.sampleRate = 0; }, 8,
       line(" Fr. vzorkovani 0 Hz, filtrace 100 Hz, trigger nedefinovan")},
      // a pool too small for the channels: no capacity, no percentage to divide by
      {"no capacity",
       [] {
         task.sampleStore.paragraphsPerAdChannel = 0;
         task.maxSamplesPerChannel = 0;
       },
       21, line(" Max 0 vz./kan = 0 sek., namereno 0 vz./kan. = 0% pameti.")},
      // half a percent rounds to even: 1 of 200 is 0.5 %, 3 of 200 is 1.5 %
      {"rounding 0.5",
       [] {
         task.sampleStore.paragraphsPerAdChannel = 25;
         task.sampleCount = 1;
       },
       21, line(" Max 524288 vz./kan = 1048.58 sek., namereno 1 vz./kan. = 0% pameti.")},
      {"rounding 1.5",
       [] {
         task.sampleStore.paragraphsPerAdChannel = 25;
         task.sampleCount = 3;
       },
       21, line(" Max 524288 vz./kan = 1048.58 sek., namereno 3 vz./kan. = 2% pameti.")},
      {"block ending at 5",
       [] {
         task.adBlockStart = 0;
         task.adBlockEnd = 5;
       },
       22, line(" Hlavni Usek 0 .. 5 vzorku = 0 .. 0.01 sec.")},
  };
  for (const Case& c : cases) {
    initialiseTask();
    task.taskDir = "/data/";
    c.set();
    drawTaskSummary();
    EXPECT_EQ(row(c.y), c.expected) << c.what;
    EXPECT_EQ(row(2), kTop) << c.what;
  }
}

}  // namespace
}  // namespace merak
