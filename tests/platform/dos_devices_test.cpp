/*
 * Checks how DOS device names are turned into files, serial lines or print commands, and what
 * error codes come back when these fail. A name is first resolved to a device, the device to the
 * target set for it or to its default, and the output then goes through TextFile, BlockFile or the
 * byte-wise printer service. The tests judge the result by the files that appear in a temporary
 * current directory. Targets belong to the device and not to an open file, so they have to be set
 * before the open that is to use them.
 */
#include "platform/dos/devices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/dos_file.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/io_result.h"
#include "platform/dos/printer.h"
#include "platform/dos_temp_dir.h"

namespace plat {
namespace {

using testing_dos::TempDirTest;

// Case, surrounding blanks and one closing colon do not matter, while a path, an extension or a
// second colon makes it an ordinary file name. PRN is another name for LPT1 and AUX for COM1;
// numbers beyond LPT3 and COM2 are no devices.
TEST(DeviceNames, AreRecognisedInAnyCaseWithOrWithoutColon) {
  struct Case {
    const char* name;
    Device device;
  };
  const Case cases[] = {
      {"PRN", Device::lpt1},     {"prn", Device::lpt1},      {"Prn:", Device::lpt1},
      {" PRN ", Device::lpt1},   {"LPT1", Device::lpt1},     {"lpt2:", Device::lpt2},
      {"LPT3", Device::lpt3},    {"COM1", Device::com1},     {"aux", Device::com1},
      {"COM2:", Device::com2},   {"NUL", Device::nul},       {"nul:", Device::nul},
      {"CON", Device::con},      {"LPT4", Device::none},     {"COM3", Device::none},
      {"LPT1.TXT", Device::none}, {"./PRN", Device::none},   {"PRN::", Device::none},
      {"", Device::none},        {":", Device::none},        {"PRNX", Device::none},
  };
  for (const auto& c : cases) EXPECT_EQ(deviceFromName(c.name), c.device) << c.name;
  // Printer indices count from 0, so LPT3 is 2. Other devices give -1, and an index past the last
  // printer gives no device.
  EXPECT_EQ(printerIndex(Device::lpt3), 2);
  EXPECT_EQ(printerIndex(Device::com1), -1);
  EXPECT_EQ(printerDevice(1), Device::lpt2);
  EXPECT_EQ(printerDevice(3), Device::none);
}

// Words are separated by blanks and tabs; quotes and backslashes group or escape characters, but
// nothing is expanded.
TEST(CommandWords, SplitWithoutAShell) {
  using V = std::vector<std::string>;
  struct Case {
    const char* text;
    V words;
  };
  // Signs such as $, ;, | and > stay plain characters of their word. A backslash escapes outside
  // quotes and within double quotes but stands for itself within single quotes, so 'c\d' keeps it.
  // A pair of empty quotes gives one empty word, whereas empty text is an error.
  const Case cases[] = {
      {"lp -o raw", {"lp", "-o", "raw"}},
      {"  lp\t-d  office ", {"lp", "-d", "office"}},
      {"lp -t 'my job' \"x y\"", {"lp", "-t", "my job", "x y"}},
      {"echo $HOME;rm -rf `x` |a >b", {"echo", "$HOME;rm", "-rf", "`x`", "|a", ">b"}},
      {"a\\ b 'c\\d' \"e\\\"f\"", {"a b", "c\\d", "e\"f"}},
      {"''", {""}},
  };
  for (const auto& c : cases) {
    std::string error;
    auto words = splitCommandWords(c.text, &error);
    ASSERT_TRUE(words) << c.text << ": " << error;
    EXPECT_EQ(*words, c.words) << c.text;
  }
  // Refused are text without a word, a quote left open, a backslash with nothing after it, and a
  // line break. Each must also give a message.
  for (const char* bad : {"", "   ", "lp 'open", "lp \"open", "lp \\", "a\nb"}) {
    std::string error;
    EXPECT_FALSE(splitCommandWords(bad, &error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

class DeviceMapTest : public TempDirTest {
 protected:
  // Prints one line as a complete job and reports through code the first step that failed.
  static std::string writeProtocol(std::string_view device, std::string_view text, int* code) {
    TextFile f;
    int c = f.rewrite(device);
    if (c == 0) c = f.writeLine(text);
    // The file is closed even after a failed write, and the result of closing counts as well: a
    // print command may show its failure only when its job ends. After a failed rewrite nothing is
    // open, and closing is skipped.
    int closed = f.isOpen() ? f.close() : 0;
    *code = c ? c : closed;
    return "";
  }
};

// An empty answer means the target was accepted; anything else is the message for the user.
// Refused targets include an unknown printer, NUL as the device to redirect, a pipe without a
// command or with an open quote, and a device name as the destination.
TEST_F(DeviceMapTest, OptionsAreCheckedWhenSet) {
  EXPECT_NE(setDeviceTarget("LPT4", "x"), "");
  EXPECT_NE(setDeviceTarget("NUL", "x"), "");
  EXPECT_NE(setDeviceTarget("LPT1", "|"), "");
  EXPECT_NE(setDeviceTarget("LPT1", "|lp 'x"), "");
  EXPECT_NE(setDeviceTarget("LPT1", ""), "");
  EXPECT_NE(setDeviceTarget("LPT1", "PRN"), "");
  EXPECT_NE(setDeviceTarget("LPT1", "C:\\PRN.TXT"), "");
  EXPECT_EQ(setDeviceTarget("prn", "out/printer.txt"), "");
  DeviceTarget t = deviceTarget(Device::lpt1);
  EXPECT_FALSE(t.pipe);
  EXPECT_EQ(t.path, dir() + "out/printer.txt");  // fixed against the directory of the start
  EXPECT_EQ(setDeviceTarget("LPT2", "|lp -o raw"), "");
  t = deviceTarget(Device::lpt2);
  EXPECT_TRUE(t.pipe);
  // The command is split when it is set, which is why an open quote is already refused there and
  // not at the first print.
  EXPECT_EQ(t.words, (std::vector<std::string>{"lp", "-o", "raw"}));
  // No target was set for COM2 in this test, so this is its default.
  EXPECT_EQ(deviceTarget(Device::com2).path, "/dev/ttyS1");
}

TEST_F(DeviceMapTest, PrintersAppendToAFileInTheCurrentDirectoryByDefault) {
  int code = -1;
  writeProtocol("PRN", "first", &code);
  EXPECT_EQ(code, 0);
  writeProtocol("lpt1:", "second", &code);  // rewrite never erases a printout
  EXPECT_EQ(code, 0);
  writeProtocol("LPT3", "third", &code);
  EXPECT_EQ(code, 0);
  // Both jobs are in the one file because PRN and lpt1: are the same printer, and each line ends
  // in CR LF.
  EXPECT_EQ(readBytes("LPT1.PRN"), "first\r\nsecond\r\n");
  EXPECT_EQ(readBytes("LPT3.PRN"), "third\r\n");
  // A device name is not reported as an existing file, even after something has been printed to
  // it.
  EXPECT_FALSE(fileExists("PRN"));
  EXPECT_TRUE(isDeviceName("PRN"));
}

TEST_F(DeviceMapTest, NulAndConSwallowOutputAndReadEmpty) {
  int code = -1;
  writeProtocol("NUL", "gone", &code);
  EXPECT_EQ(code, 0);
  writeProtocol("con", "gone", &code);
  EXPECT_EQ(code, 0);
  for (const char* name : {"NUL", "CON", "PRN", "LPT2"}) {
    TextFile f;
    ASSERT_EQ(f.openRead(name), 0) << name;  // a device can be opened for reading
    EXPECT_TRUE(f.eof()) << name;
    EXPECT_EQ(f.close(), 0) << name;
  }
  // reading a printer started no job and created no file
  EXPECT_FALSE(std::filesystem::exists("LPT1.PRN"));
  // Opening for reading must bypass the target, or merely looking at a printer would start an
  // empty job.
  EXPECT_FALSE(std::filesystem::exists("LPT2.PRN"));
  BlockFile b;
  ASSERT_EQ(b.rewrite("NUL"), 0);
  EXPECT_EQ(b.write("abc", 3), 0);
  // Seeking on NUL succeeds and moves nothing. The size starts as 1 below, so the 0 must have been
  // stored by the call.
  EXPECT_EQ(b.seek(100), 0);
  uint64_t size = 1;
  EXPECT_EQ(b.size(&size), 0);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(b.close(), 0);
}

TEST_F(DeviceMapTest, ATargetThatCannotBeOpenedIsNotReady) {
  // Setting a target checks its form, not whether it can be reached, so both of these are accepted
  // and the error comes at the open.
  ASSERT_EQ(setDeviceTarget("LPT1", "no/such/dir/out.prn"), "");
  ASSERT_EQ(setDeviceTarget("COM1", dir() + "no-such-tty"), "");
  int code = -1;
  writeProtocol("PRN", "x", &code);
  EXPECT_EQ(code, io::kNotReady);
  writeProtocol("AUX", "x", &code);
  EXPECT_EQ(code, io::kNotReady);
  EXPECT_FALSE(std::filesystem::exists("no-such-tty"));  // serial targets are never created
  // This target opens but takes no data, which is why the code is disk full and not device not
  // ready.
  ASSERT_EQ(setDeviceTarget("LPT2", "/dev/full"), "");
  writeProtocol("LPT2", "x", &code);
  EXPECT_EQ(code, io::kDiskFull);
}

TEST_F(DeviceMapTest, APipeCommandGetsTheJobOnItsInput) {
  ASSERT_EQ(setDeviceTarget("LPT1", "|tee 'job one.txt'"), "");
  int code = -1;
  writeProtocol("PRN", "Protokol", &code);
  EXPECT_EQ(code, 0);
  // The file can be compared right after the close only because closing waits for the command to
  // finish.
  EXPECT_EQ(readBytes("job one.txt"), "Protokol\r\n");
  // every open is a job of its own
  writeProtocol("LPT1", "again", &code);
  EXPECT_EQ(code, 0);
  // tee starts its file afresh on each run, so finding the second line alone proves that a new
  // command was started.
  EXPECT_EQ(readBytes("job one.txt"), "again\r\n");
  // the words are never given to a shell
  ASSERT_EQ(setDeviceTarget("LPT2", "|tee out.txt;$(touch injected)"), "");
  // The target splits at the blank into two file names for tee, "out.txt;$(touch" and "injected)".
  // A shell would have run touch and created a file named injected.
  writeProtocol("LPT2", "x", &code);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(std::filesystem::exists("out.txt;$(touch"));
  EXPECT_TRUE(std::filesystem::exists("injected)"));
  EXPECT_FALSE(std::filesystem::exists("injected"));
}

// A command that starts and then fails gives a write fault, during writing or at the close. One
// that cannot be started makes rewrite itself fail with not ready, and the file stays closed.
TEST_F(DeviceMapTest, AFailingCommandIsAWriteFault) {
  ASSERT_EQ(setDeviceTarget("LPT1", "|false"), "");
  int code = -1;
  writeProtocol("PRN", "x", &code);
  EXPECT_EQ(code, io::kWriteFault);
  ASSERT_EQ(setDeviceTarget("LPT1", "|no-such-print-command-here -x"), "");
  TextFile f;
  EXPECT_EQ(f.rewrite("PRN"), io::kNotReady);
  EXPECT_FALSE(f.isOpen());
}

// sleep never reads its input, so the pipe fills up and a write has to wait. The loop offers up to
// 200 * 64 KiB = 12.5 MiB, far more than a pipe normally holds, and stops at the first error.
TEST_F(DeviceMapTest, ACommandThatStopsTakingInputTimesOut) {
  setDeviceTimeoutMs(300);
  ASSERT_EQ(setDeviceTarget("LPT1", "|sleep 30"), "");
  TextFile f;
  ASSERT_EQ(f.rewrite("PRN"), 0);
  auto start = std::chrono::steady_clock::now();
  std::string block(64 * 1024, 'x');
  int code = 0;
  for (int i = 0; i < 200 && code == 0; ++i) code = f.write(block);
  EXPECT_EQ(code, io::kWriteFault);
  // The close repeats the error and must not wait for the 30 seconds of the command.
  EXPECT_EQ(f.close(), io::kWriteFault);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start)
                .count();
  EXPECT_LT(ms, 5000);  // bounded by the time-out, not by the command
}

// --- the BIOS printer service ---

class PrinterServiceTest : public TempDirTest {
 protected:
  // A port stays open between bytes, so it is closed before the base class clears up the directory
  // its file lies in.
  void TearDown() override {
    closePrinters();
    TempDirTest::TearDown();
  }
};

TEST_F(PrinterServiceTest, BytesReachTheTargetAtOnce) {
  uint8_t st = printerStatus(0);
  EXPECT_TRUE(st & lpt::kSelected);
  EXPECT_FALSE(st & (lpt::kOutOfPaper | lpt::kTimeOut));
  for (uint8_t b : {0x1B, 0x2A, 0x06, 0x80, 0x02}) {
    st = printerPrintByte(0, b);
    EXPECT_FALSE(st & lpt::kTimeOut);
  }
  // Read while the job is still open: each byte has to be in the file by the time printerPrintByte
  // returns.
  EXPECT_EQ(readBytes("LPT1.PRN"), "\x1B\x2A\x06\x80\x02");
  EXPECT_EQ(printerEndJob(0), 0);
  // The byte after an ended job opens the port again without a status call, and the default file
  // is appended to.
  printerPrintByte(0, '\f');
  EXPECT_EQ(readBytes("LPT1.PRN"), "\x1B\x2A\x06\x80\x02\f");
}

TEST_F(PrinterServiceTest, AFullDiskIsATimeOutUntilTheNextStatusCheck) {
  ASSERT_EQ(setDeviceTarget("LPT2", "/dev/full"), "");
  EXPECT_TRUE(printerStatus(1) & lpt::kSelected);
  EXPECT_TRUE(printerPrintByte(1, 'a') & lpt::kTimeOut);
  // The error sticks to the port, so later bytes fail as well until the status is asked for again.
  EXPECT_TRUE(printerPrintByte(1, 'b') & lpt::kTimeOut);
  EXPECT_EQ(printerEndJob(1), io::kWriteFault);
  ASSERT_EQ(setDeviceTarget("LPT2", "paper.prn"), "");
  // The status call comes before the next byte because it clears the time-out and opens the new
  // target.
  EXPECT_TRUE(printerStatus(1) & lpt::kSelected);
  EXPECT_FALSE(printerPrintByte(1, 'c') & lpt::kTimeOut);
  EXPECT_EQ(readBytes("paper.prn"), "c");
}

TEST_F(PrinterServiceTest, AnUnreachablePrinterIsNotSelected) {
  ASSERT_EQ(setDeviceTarget("LPT3", "|no-such-print-command-here"), "");
  EXPECT_FALSE(printerStatus(2) & lpt::kSelected);
  EXPECT_TRUE(printerPrintByte(2, 'x') & lpt::kTimeOut);
  // Port numbers outside 0 to 2 are answered like a printer that is not there, so a caller needs
  // no range check of its own.
  for (int port : {-1, 3, 1000}) {
    EXPECT_FALSE(printerStatus(port) & lpt::kSelected) << port;
    EXPECT_TRUE(printerPrintByte(port, 'x') & lpt::kTimeOut) << port;
  }
}

TEST_F(PrinterServiceTest, APrintCommandThatFailsShowsAsATimeOutOrAFailedJob) {
  ASSERT_EQ(setDeviceTarget("LPT1", "|false"), "");
  EXPECT_TRUE(printerStatus(0) & lpt::kSelected);
  // The status of this byte is not checked, since the command may or may not have ended by then;
  // the end of the job reports the failure in either case.
  printerPrintByte(0, 'x');
  EXPECT_EQ(printerEndJob(0), io::kWriteFault);
  ASSERT_EQ(setDeviceTarget("LPT1", "|dd of=pcl.out status=none"), "");
  EXPECT_TRUE(printerStatus(0) & lpt::kSelected);
  for (char c : std::string("\033E\033*rbC")) printerPrintByte(0, static_cast<uint8_t>(c));
  // Ending the job closes the command's input and waits for it, so dd has written all seven bytes
  // before the file is read.
  EXPECT_EQ(printerEndJob(0), 0);
  EXPECT_EQ(readBytes("pcl.out"), "\033E\033*rbC");
}

}  // namespace
}  // namespace plat
