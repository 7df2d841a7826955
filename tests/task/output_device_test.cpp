/*
 * Checks where the protocol goes: to a device or a file opened directly by name, to one picked in
 * the dialog, or to a standard that a task file brought along and the user must confirm. Direct
 * calls use chooseOutputDevice and closeOutputDevice around the writing, while dialogs run as a
 * scripted program that is fed keys and whose screen is read between them. The last tests check
 * the text of the configuration protocol, alone and written through the dialog. What was written
 * is read back from a temporary directory, printer output included.
 */
#include "task/output_device.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/dos/devices.h"
#include "platform/dos/dos_path.h"
#include "platform/scripted_run.h"
#include "shell/services.h"
#include "task/task.h"
#include "../ui/toolkit_fixture.h"

namespace merak {
namespace {

namespace fs = std::filesystem;
using plat::ScriptedRun;

// LPT1 is bound to printer.out in a temporary directory, so what a test prints on PRN can be read
// as a file. That directory is also the current one, which is where bare names such as "out.txt"
// end up.
class OutputDeviceTest : public testing::ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    old_ = fs::current_path();
    char tmpl[] = "/tmp/merak-protocol-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    fs::current_path(dir_);
    plat::resetDeviceMap();
    ASSERT_EQ(plat::setDeviceTarget("LPT1", dir() + "printer.out"), "");
    resetOutputDevice();
    bindIdleAcquisitionServices();
    ASSERT_TRUE(reserveSamplePool(1 << 20));
    resetTask();
    // Set after resetTask(), which gives the task its starting values again.
    task.protocolDevice = "PRN";
  }
  void TearDown() override {
    plat::resetDeviceMap();
    bindIdleAcquisitionServices();
    // The directory is left before it is removed. The error_code form of remove_all keeps a failed
    // removal from throwing in the middle of the teardown.
    fs::current_path(old_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
    ToolkitTest::TearDown();
  }
  std::string dir() const { return dir_.string() + "/"; }
  // Binary, so CR LF pairs reach the comparison unchanged. A file that cannot be opened reads as
  // an empty string, so tests that need its absence ask fs::exists.
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // Runs the dialog on standard; writes "ok" to whatever it opened and closes it.
  struct DialogRun {
    std::string standard;
    // 99 is neither success (0) nor cancelled (-1), so a call that never set the code is noticed.
    int error = 99;
    int closeError = 99;
  };
  // The program keeps a reference to d, so d must outlive the ScriptedRun; the tests declare it
  // first for that reason.
  static ScriptedRun::Program dialog(DialogRun& d) {
    return [&d] {
      plat::TextFile f;
      chooseOutputDevice(f, d.standard, outputMode::dialog, d.error);
      if (d.error == 0) {
        f.writeLine("ok");
        closeOutputDevice(f, d.closeError);
      }
      return 0;
    };
  }

  fs::path old_;
  fs::path dir_;
};

TEST(DeviceName, TrimmedAndUpperCasedOnlyForDevices) {
  // Blanks around a name go in either case, but only a device name is put in capitals. "prn.txt"
  // is a file despite its first three letters, "lpt1:" keeps its colon, and a name of blanks
  // becomes empty.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{" prn ", "PRN"},          {"lpt1:", "LPT1:"},       {"  Nul", "NUL"},
               {"com2", "COM2"},          {" /tmp/Out.txt ", "/tmp/Out.txt"},
               {"Report.Txt", "Report.Txt"}, {"prn.txt", "prn.txt"}, {"   ", ""}};
  for (const auto& c : cases) EXPECT_EQ(normaliseDeviceName(c.in), c.out) << c.in;
}

TEST_F(OutputDeviceTest, OpeningWithoutDialogAppendsOrRewrites) {
  const std::string name = dir() + "Log.txt";
  // The name comes back trimmed in dev itself, so the later calls already pass the clean one.
  std::string dev = "  " + name + " ";
  plat::TextFile f;
  int error = 99;
  chooseOutputDevice(f, dev, outputMode::append, error);  // not there yet: created
  ASSERT_EQ(error, 0);
  EXPECT_EQ(dev, name);  // case kept
  f.writeLine("one");
  closeOutputDevice(f, error);
  EXPECT_EQ(error, 0);
  chooseOutputDevice(f, dev, outputMode::append, error);
  f.writeLine("two");
  closeOutputDevice(f, error);
  EXPECT_EQ(read(name), "one\r\ntwo\r\n");
  chooseOutputDevice(f, dev, outputMode::rewrite, error);
  f.writeLine("three");
  closeOutputDevice(f, error);
  EXPECT_EQ(read(name), "three\r\n");
  EXPECT_EQ(lastOutputDeviceName(), name);

  // " prn " is used as PRN; an empty name too
  for (std::string printer : {" prn ", ""}) {
    // The loop variable is a copy, since the call replaces the name in it by "PRN". Both rounds
    // append to the same printer.out, hence two lines there.
    chooseOutputDevice(f, printer, outputMode::append, error);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(printer, "PRN");
    f.writeLine("p");
    closeOutputDevice(f, error);
  }
  EXPECT_EQ(read(dir() + "printer.out"), "p\r\np\r\n");

  // a directory cannot be opened: the code comes back and nothing is open
  std::string d = dir();
  chooseOutputDevice(f, d, outputMode::append, error);
  EXPECT_GT(error, 0);
  EXPECT_FALSE(f.isOpen());
}

TEST_F(OutputDeviceTest, StandardFromATaskFileIsConfirmedAndNeverFollowsALink) {
  const std::string name = dir() + "auto.log";
  task.protocolDevice = name;
  // Marks the standard as taken from a task file, which makes its first use ask.
  protocolDeviceFromFile();
  int error = 99;
  // Three appends in one program: the first is declined with "n" and creates nothing, the second
  // is allowed with "a", and the third goes through without a question because the answer holds.
  // The file therefore gets "x" twice.
  ScriptedRun run([&] {
    for (int i = 0; i < 3; ++i) {
      plat::TextFile f;
      std::string dev = task.protocolDevice;
      chooseOutputDevice(f, dev, outputMode::append, error);
      if (error == 0) {
        f.writeLine("x");
        closeOutputDevice(f, error);
      }
    }
    return 0;
  });
  EXPECT_NE(screenText().find("Protokol zapsat do " + name + "? [a/n]"), std::string::npos);
  run.type("n");
  EXPECT_FALSE(fs::exists(name));
  run.type("a");  // the second append asks, the third does not
  ASSERT_TRUE(run.ended());
  EXPECT_EQ(read(name), "x\r\nx\r\n");
  EXPECT_FALSE(protocolDeviceNeedsConfirmation());

  // a link planted where the protocol goes is refused
  write(dir() + "victim", "keep");
  ASSERT_EQ(::symlink((dir() + "victim").c_str(), (dir() + "link.log").c_str()), 0);
  plat::TextFile f;
  std::string dev = dir() + "link.log";
  // Appending through the link would change the file it points to, so the open must fail and
  // "victim" must keep its text.
  chooseOutputDevice(f, dev, outputMode::append, error);
  EXPECT_GT(error, 0);
  EXPECT_EQ(read(dir() + "victim"), "keep");
}

TEST_F(OutputDeviceTest, DialogShowsPrnWithBlanksAsPrnAndUsesIt) {
  DialogRun d{" prn "};
  ScriptedRun run(dialog(d));
  EXPECT_NE(row(6).find("Standard= PRN "), std::string::npos);
  EXPECT_NE(row(25).find("Vyber vystupniho zarizeni pro protokol."), std::string::npos);
  EXPECT_NE(row(4).find(" Vystupni zarizeni: "), std::string::npos);
  // Rows count from 1 but positions inside a row from 0: the entry takes 16 characters from
  // position 31.
  EXPECT_EQ(row(8).substr(31, 16), " Pripoj ke stan.");
  EXPECT_EQ(row(12).substr(31, 16), " Zmena standard.");
  // Enter takes the first entry, which appends to the standard shown above the menu.
  run.type("{Enter}");
  ASSERT_TRUE(run.ended());
  EXPECT_EQ(d.error, 0);
  EXPECT_EQ(d.standard, "PRN");
  EXPECT_EQ(read(dir() + "printer.out"), "ok\r\n");
}

TEST_F(OutputDeviceTest, AppendToAMissingFileOpensTheBrowserOnItsName) {
  write(dir() + "report.txt", "old\r\n");
  DialogRun d{"PRN"};
  ScriptedRun run(dialog(d));
  // "d" opens the menu for disk files and "p" in it chooses appending, which asks for a mask
  // instead of opening the name at once.
  run.type("d");
  EXPECT_EQ(row(12).substr(36, 18), " Zapis do souboru ");
  run.type("p");
  EXPECT_NE(screenText().find(" Maska jmena souboru: "), std::string::npos);
  EXPECT_NE(screenText().find(dir() + "*.*"), std::string::npos);
  // nothing matches: the browser does not open and the choice is cancelled
  run.type("nothere.txt{Enter}");
  ASSERT_FALSE(run.ended());
  EXPECT_EQ(row(8).substr(31, 16), " Pripoj ke stan.");
  EXPECT_FALSE(fs::exists(dir() + "nothere.txt"));
  // a mask that matches opens the list; the file chosen is appended to
  run.type("dp");
  run.type("rep*{Enter}");
  EXPECT_NE(screenText().find(" report.txt"), std::string::npos);
  // The title shows the mask completed to "rep*.*", while the mask remembered at the end is "rep*"
  // as typed.
  EXPECT_NE(row(1).find(" Dir " + dir() + "rep*.* :"), std::string::npos);
  run.type("{Enter}");
  ASSERT_TRUE(run.ended());
  EXPECT_EQ(d.error, 0);
  EXPECT_EQ(read(dir() + "report.txt"), "old\r\nok\r\n");
  EXPECT_EQ(outputDeviceMask(), "rep*");  // remembered for the run
}

TEST_F(OutputDeviceTest, ChangedStandardIsUsedByTheNextAppend) {
  DialogRun d{"PRN"};
  ScriptedRun run(dialog(d));
  run.type("z");
  EXPECT_NE(screenText().find(" Standard= "), std::string::npos);
  // The blanks around the name are typed on purpose: the standard must come out as "newstd.log".
  run.type(" newstd.log {Enter}");
  ASSERT_FALSE(run.ended());
  EXPECT_EQ(std::string(task.protocolDevice), "newstd.log");
  EXPECT_NE(row(6).find("Standard= newstd.log "), std::string::npos);
  EXPECT_FALSE(fs::exists(dir() + "newstd.log"));  // nothing opened
  // Unlike appending through the disk file menu, appending to the standard creates a missing file.
  run.type("p");
  ASSERT_TRUE(run.ended());
  EXPECT_EQ(d.error, 0);
  EXPECT_EQ(d.standard, "newstd.log");
  EXPECT_EQ(read(dir() + "newstd.log"), "ok\r\n");  // created
}

TEST_F(OutputDeviceTest, RewritingAnExistingFileAsksFirst) {
  write(dir() + "out.txt", "old\r\n");
  for (const char* menu : {"dz", "j"}) {  // disk file, and the other-device choice
    SCOPED_TRACE(menu);
    DialogRun d{"PRN"};
    ScriptedRun run(dialog(d));
    run.type(menu);
    run.type("out.txt{Enter}");
    EXPECT_NE(screenText().find("Soubor existuje. Prepsat? [a/n]"), std::string::npos);
    run.type("n");
    EXPECT_EQ(read(dir() + "out.txt"), "old\r\n");
    // After "n" the dialog is back at its main menu, so the same run goes through the whole choice
    // again and answers "a" this time.
    run.type(menu);
    run.type("out.txt{Enter}a");
    ASSERT_TRUE(run.ended());
    EXPECT_EQ(d.error, 0);
    EXPECT_EQ(read(dir() + "out.txt"), "ok\r\n");
    // Puts the old text back for the second way of reaching the question.
    write(dir() + "out.txt", "old\r\n");
  }
}

TEST_F(OutputDeviceTest, OtherDeviceThatCannotBeOpenedIsReportedAndCancelled) {
  DialogRun d{"PRN"};
  ScriptedRun run(dialog(d));
  run.type("j");
  EXPECT_NE(screenText().find(" [ AUX, COM1, COM2, LPT1, LPT2, LPT3, NUL, filename ]"),
            std::string::npos);
  run.type("missing.txt{Enter}");
  EXPECT_NE(screenText().find("IO Error 2"), std::string::npos);
  // Any key closes the error message; the dialog then goes on, and a device that does open ends
  // it.
  run.type("x");
  ASSERT_FALSE(run.ended());
  run.type("j");
  run.type(" nul {Enter}");
  ASSERT_TRUE(run.ended());
  EXPECT_EQ(d.error, 0);
  EXPECT_EQ(lastOutputDeviceName(), "NUL");
}

TEST_F(OutputDeviceTest, EscCancels) {
  DialogRun d{"PRN"};
  ScriptedRun run(dialog(d));
  run.type("{Esc}");
  ASSERT_TRUE(run.ended());
  // Cancelling gives -1, and the program in dialog() then neither writes nor closes.
  EXPECT_EQ(d.error, -1);
}

// A small known task for the configuration protocol.
void knownTask() {
  task.taskName = "Zkouska";
  task.taskDir = "/data/";
  task.taskFileName = "ULOHA1";
  // The middle remark is empty to show that the head leaves out empty remarks instead of printing
  // a blank line.
  task.taskRemarks = {"Prvni", "", "Treti"};
  task.sampleRate = 1000;
  task.filterFrequency = 250.5;
  task.spectrumWindow = 0;
  task.spectrumEqualize = 1;
  task.triggerMode = 1;
  task.triggerChannel = 2;
}

TEST_F(OutputDeviceTest, ProtocolHeadText) {
  knownTask();
  // The head has bare line feeds; once written to a file its lines end in CR LF, as the test
  // through the dialog expects.
  std::string want =
      "Protokol nastaveni parametru systemu :  \n\n\n"
      "Uloha: Zkouska : /data/ULOHA1\n"
      "Prvni\n"
      "Treti\n"
      "Frekvence vzorkovani 1000 Hz     Frekv. cislic. filtru 250.5 Hz\n"
      "pravouhle       vahove okenko, vyrovnani spektra po analyze.\n"
      "Trigger: kanal c. 2, vnitrni pasmo\n";
  EXPECT_EQ(configurationProtocolHead(), want);

  // Trigger mode 1 printed "vnitrni pasmo"; mode 2 gives "vnejsi pasmo" and mode 0 "nedefinovan".
  // Without equalizing, the window line ends after "okenko".
  task.triggerMode = 2;
  task.spectrumEqualize = 0;
  task.daChannelCount = 1;
  task.excitationRate = 50;
  // Excitation channel 0 of the table is printed as DA 1.
  task.channelTable[0].bufferCapacity = 2048;
  task.channelTable[0].definedCount = 100;
  std::string head = configurationProtocolHead();
  EXPECT_NE(head.find("pravouhle       vahove okenko\nTrigger: kanal c. 2, vnejsi pasmo\n"),
            std::string::npos);
  EXPECT_NE(head.find(" Parametry budicich kanalu:\n Frekvence buzeni: 50 Hz\n"
                      " DA 1: Buffer 2048 vz., definovano 100 vz.\n"),
            std::string::npos);
  task.triggerMode = 0;
  EXPECT_NE(configurationProtocolHead().find("Trigger: nedefinovan\n"), std::string::npos);
}

TEST_F(OutputDeviceTest, ConfigurationProtocolThroughTheDialog) {
  knownTask();
  // Both services are replaced by ones with known texts, so the protocol does not depend on a
  // converter. TearDown binds the idle services again, which keeps these out of later tests.
  acquisitionServices().describeChannel = [](std::string& text, int kind, int ch) {
    text = "AD vstup " + std::to_string(ch) + " druh " + std::to_string(kind);
  };
  acquisitionServices().converterConfigSection = [](ConfigText& t, int op) {
    if (op == 3 && t.out) *t.out << "Karta: simulace\n";
    return 0;
  };
  ChannelRecord& c = task.channelTable[1];
  c.name = "Sila";
  c.remark2 = "druha";
  // Zero level 0 and sensitivity 1 make each physical value equal its level, so 2048 prints as
  // 2048 kN.
  c.zeroLevel = 0;
  c.cal1Level = 2048;
  c.cal2Level = 4096;
  c.sensitivity = 1;
  c.trigger0Level = 100;
  c.trigger1Level = 200;
  c.unit = "kN";

  ScriptedRun run([] {
    writeConfigurationProtocol();
    return 0;
  });
  run.type("dz");
  run.type("konfig.txt{Enter}");
  ASSERT_TRUE(run.ended());
  const std::string got = read(dir() + "konfig.txt");
  // s must not be longer than n: the difference is unsigned and would wrap to a huge length.
  auto pad = [](std::string s, size_t n) { return s + std::string(n - s.size(), ' '); };
  // Empty channel remarks are printed as blank lines of 64 columns, unlike the empty remark of the
  // task, which is left out.
  std::string channel = "  1:   AD vstup 1 druh 2\r\n" + pad(" Nazev    : Sila", 64) + "\r\n" +
                        pad("", 64) + "\r\n" + pad("druha", 64) + "\r\n" + pad("", 64) + "\r\n";
  // Searching backwards from position 0 finds the text only at the very start, so this checks how
  // the file begins.
  EXPECT_EQ(got.rfind("Protokol nastaveni parametru systemu :  \r\n\r\n\r\nUloha: Zkouska", 0), 0u);
  EXPECT_NE(got.find("Trigger: kanal c. 2, vnitrni pasmo\r\nKarta: simulace\r\n\r\n" + channel),
            std::string::npos);
  EXPECT_NE(got.find(" Rozsah   : "), std::string::npos);
  EXPECT_NE(got.find(pad(" Citlivost:  1.000000000 kN na 1 hladinu AD prevodniku", 64) + "\r\n"),
            std::string::npos);
  EXPECT_NE(got.find(pad(" Reference:  0.000000000 dB =  1.000000000 kN", 64) + "\r\n"),
            std::string::npos);
  EXPECT_NE(got.find(pad(" Cejch 0  :      0 =          0 kN", 64) + "\r\n" +
                     pad(" Cejch 1  :   2048 =       2048 kN", 64) + "\r\n" +
                     pad(" Cejch 2  :   4096 =       4096 kN", 64) + "\r\n" +
                     pad(" Trigger 0:    100 =        100 kN", 64) + "\r\n" +
                     pad(" Trigger 1:    200 =        200 kN", 64) + "\r\n\r\n"),
            std::string::npos);
  // The file chosen in the dialog becomes the new standard of the task.
  EXPECT_EQ(std::string(task.protocolDevice), "konfig.txt");
}

TEST_F(OutputDeviceTest, ZeroEqualToFirstCalibrationLeavesOutItsLine) {
  task.channelTable[1].zeroLevel = task.channelTable[1].cal1Level;
  EXPECT_EQ(configurationProtocolChannel(1).find(" Cejch 0  : "), std::string::npos);
  task.channelTable[1].zeroLevel = 0;
  EXPECT_NE(configurationProtocolChannel(1).find(" Cejch 0  : "), std::string::npos);
}

}  // namespace
}  // namespace merak
