// merak export csv and wav, and merak plot, read back by tools made for those files.
#include <gtest/gtest.h>

#include "cli_fixture.h"

namespace merak::testing {
namespace {

using PagesAndExports = CliTest;

// Exports samples and plots screens with the merak binary, then opens the files with independent
// readers: Python's csv and wave modules, pdfinfo, pdftoppm and rsvg-convert. Sample exports are
// compared with the levels in the task's own data file, while for plots the checks cover the
// format, the size and the page count. The requests that must be refused follow in each test.
TEST_F(PagesAndExports, CsvAndWavHoldTheTasksSamples) {
  writeTask({.name = "T1", .channels = 2, .samples = 1200, .rate = 400});
  ProcessResult r = merak("export --format csv --out ex T1.CFG");
  ASSERT_EQ(r.status, 0) << r.err;
  // Block 100:299 includes both ends, so the WAV has 200 frames, the slice [100:300] in the
  // snippet. The frames are the stored 16-bit levels, not scaled to MPa, while the CSV holds level
  // times 0.2.
  r = merak("export --format wav --channel 2 --block 100:299 --out ex T1.CFG");
  ASSERT_EQ(r.status, 0) << r.err;
  // The data file holds the levels channel after channel; 0.2 MPa per level.
  EXPECT_EQ(python(R"(
import csv, struct, wave
raw = open('T1.DAT', 'rb').read()
levels = struct.unpack('<%dh' % (len(raw) // 2), raw)
ch1, ch2 = levels[:1200], levels[1200:]
rows = [r for r in csv.reader(open('ex/T1.csv', newline=''))]
data = [r for r in rows if len(r) == 3 and r[0].replace('.', '').isdigit()]
assert len(data) == 1200, len(data)
for i, (t, a, b) in enumerate(data):
    assert float(t) == i / 400 and float(a) == ch1[i] * 0.2 and float(b) == ch2[i] * 0.2, (i, t, a, b)
w = wave.open('ex/T1.wav')
frames = struct.unpack('<200h', w.readframes(w.getnframes()))
print(w.getnchannels(), w.getframerate(), w.getsampwidth(), frames == ch2[100:300])
)"),
            "1 400 2 True\n");
  // Two channels for wav, or csv without --out, can be refused from the arguments alone and give
  // 2. That channel 3 does not exist shows only in the task, which gives 1.
  struct Case {
    const char* args;
    int status;
  } refused[] = {{"export --format wav --channel 1,2 --out ex T1", 2}, {"export --format csv T1", 2},
                 {"export --format csv --channel 3 --out ex T1", 1}};
  for (const Case& c : refused) EXPECT_EQ(merak(c.args).status, c.status) << c.args;
}

TEST_F(PagesAndExports, PlotWritesTheScreensPageInEachFormat) {
  writeTask({.name = "T1", .channels = 2, .samples = 3000});
  struct Case {
    const char* args;
    const char* file;
  } cases[] = {
      {"--screen editor --format png", "ed.png"},
      {"--screen spectrum --channel 2 --format pdf", "sp.pdf"},
      {"--screen histogram --format svg", "hi.svg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    ProcessResult r = merak(std::string("plot ") + c.args + " T1 --out " + c.file);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
  }
  // Bytes 16 to 23 of a PNG are the width and height from its first chunk, each 4 bytes with the
  // high byte first.
  EXPECT_EQ(python(R"(
import struct
png = open('ed.png', 'rb').read()
print(png[:8] == b'\x89PNG\r\n\x1a\n', struct.unpack('>II', png[16:24]))
)"),
            "True (640, 480)\n");
  const std::string info = merakless("pdfinfo sp.pdf");
  ASSERT_NE(info.find("Pages:"), std::string::npos) << info;
  // The 6 is the length of "Pages:", and stoi skips the blanks before the number.
  EXPECT_EQ(std::stoi(info.substr(info.find("Pages:") + 6)), 1);
  // A second page would add another name to the ls output and fail the comparison.
  EXPECT_EQ(merakless("pdftoppm -png -r 30 sp.pdf sp && ls sp*.png"), "sp-1.png\n");
  // The && lets echo run only if the conversion succeeded.
  EXPECT_EQ(merakless("rsvg-convert hi.svg -o hi.png && echo ok"), "ok\n");
  // A screen that does not open for the block writes nothing and says so.
  ProcessResult r = merak("plot --screen spectrum --block 0:10 --format png T1 --out short.png");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "merak plot: T1: the spectrum screen wrote no page (is the block long enough?)\n");
  // A failed plot must not leave an empty or partial file that a script could take for a page.
  EXPECT_FALSE(std::filesystem::exists(dir_ + "short.png"));
  EXPECT_EQ(merak("plot --format gif T1 --out x.gif").status, 2);
}

}  // namespace
}  // namespace merak::testing
